// Voices whose resonant filter clips, as Impulse Tracker's did: the filter's
// output and history stay within twice the 16-bit range, so a resonance
// that rings on a note's own harmonic saturates instead of growing tenfold.
// Such a voice goes through the two halves of the kernels, fetch and add,
// with its own recursion in between; every other voice keeps the kernels'
// unclipped filter untouched.
#include <algorithm>

#include "mixer/flags.h"
#include "mixer/mix_kernel.h"
#include "mixer/qdriver_mixer.h"

namespace {

constexpr double kFilterLimit = 65536.0;

// The recursion of FilterRun, clipped, with the history rounded to float
// where each run ends as the whole kernels keep it.
void ClipFilterStage(FILTER_STAGE& stage, const MIXER_VOICE& voice) {
  const double a = voice.a;
  const double b = voice.b;
  const double c = voice.c;
  double y1 = voice.y1;
  double y2 = voice.y2;
  uint32_t j = 0;
  for (uint32_t run = 0; run < stage.runs; ++run) {
    const uint32_t end = stage.runEnds[run];
    for (; j < end; ++j) {
      const double y =
          std::clamp(a * stage.values[j] + b * y1 + c * y2, -kFilterLimit, kFilterLimit);
      stage.values[j] = static_cast<float>(y);
      y2 = y1;
      y1 = y;
    }
    y1 = static_cast<float>(y1);
    y2 = static_cast<float>(y2);
  }
  stage.y1 = static_cast<float>(y1);
  stage.y2 = static_cast<float>(y2);
}

}  // namespace

void QDRIVER_MIXER::MixClippedFilterVoice(MIXER_VOICE& voice, uint32_t frames) {
  const uint32_t channels = (modeFlags & MODE_STEREO) ? 2 : 1;
  const uint32_t chunkBreak = runBreak_;
  FILTER_STAGE& stage = stages_[0];
  for (uint32_t done = 0; done < frames && voice.active;) {
    const uint32_t part = std::min(frames - done, kStagedFrames);
    float* output = mixBuffer_ + done * channels;
    runBreak_ = chunkBreak > done ? chunkBreak - done : 0;
    const MIXER_VOICE before = voice;
    RUN_PASS fetch{KERNEL_FETCH, stage.values, stage.runEnds, 0, 0};
    MixRuns(voice, output, part, fetch);
    stage.runs = fetch.runs;
    ClipFilterStage(stage, before);
    voice = before;
    RUN_PASS add{KERNEL_ADD, stage.values, nullptr, 0, 0};
    MixRuns(voice, output, part, add);
    voice.y1 = stage.y1;
    voice.y2 = stage.y2;
    done += part;
  }
  runBreak_ = chunkBreak;
}
