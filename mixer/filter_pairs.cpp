// Filtered voices two at a time. The resonant filter's recursion waits on
// its last output at every frame, so one voice's filter leaves most of the
// CPU's arithmetic idle, and two voices' filters side by side take about
// the time of one. Each voice of a pair is fetched run by run into a stage,
// the two filters run in step (each history rounded to float where one of
// its runs ends, as it is between the whole kernel's runs), and each voice
// then follows the same runs again to add its filtered values at its own
// place in the mixing order, so the sums come out as they would one by one.
#include "mixer/mix_kernel.h"
#include "mixer/qdriver_mixer.h"

namespace {

// The history as the whole kernel keeps it between runs, in float. Through
// memory on purpose: GCC 12's SLP vectoriser drops the plain round trip
// from double to float and back in this loop.
double KeptAsFloat(double value) {
  volatile float kept = static_cast<float>(value);
  return kept;
}

// One stage's recursion, in the whole kernels' arithmetic.
struct FILTER_CHAIN {
  float* values;
  const uint16_t* runEnds;
  uint32_t runs;
  uint32_t run;
  double a;
  double b;
  double c;
  double y1;
  double y2;

  explicit FILTER_CHAIN(FILTER_STAGE& stage)
      : values(stage.values),
        runEnds(stage.runEnds),
        runs(stage.runs),
        run(0),
        a(stage.voice.a),
        b(stage.voice.b),
        c(stage.voice.c),
        y1(stage.voice.y1),
        y2(stage.voice.y2) {}

  // Where the current run ends; only asked while values are left.
  uint32_t RunEnd() const { return runEnds[run]; }

  void Filter(uint32_t j) {
    const double y = a * values[j] + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    values[j] = static_cast<float>(y);
  }

  void PassRunEnd(uint32_t j) {
    if (run < runs && runEnds[run] == j) {
      y1 = KeptAsFloat(y1);
      y2 = KeptAsFloat(y2);
      ++run;
    }
  }

  void FilterRest(uint32_t j, uint32_t count) {
    while (j < count) {
      const uint32_t end = RunEnd();
      for (; j < end; ++j) Filter(j);
      PassRunEnd(end);
    }
  }
};

void FilterSideBySide(FILTER_STAGE& first, FILTER_STAGE& second) {
  FILTER_CHAIN one(first);
  FILTER_CHAIN two(second);
  const uint32_t both = first.count < second.count ? first.count : second.count;
  uint32_t j = 0;
  while (j < both) {
    const uint32_t endOne = one.RunEnd();
    const uint32_t endTwo = two.RunEnd();
    const uint32_t end = endOne < endTwo ? endOne : endTwo;
    for (; j < end; ++j) {
      one.Filter(j);
      two.Filter(j);
    }
    one.PassRunEnd(end);
    two.PassRunEnd(end);
  }
  one.FilterRest(j, first.count);
  two.FilterRest(j, second.count);
  first.y1 = static_cast<float>(one.y1);
  first.y2 = static_cast<float>(one.y2);
  second.y1 = static_cast<float>(two.y1);
  second.y2 = static_cast<float>(two.y2);
}

}  // namespace

void QDRIVER_MIXER::StageFilteredVoice(MIXER_VOICE& voice, uint32_t frames,
                                       FILTER_STAGE& stage) {
  stage.voice = voice;
  // The fetch writes no mix; the buffer only stands for the runs' places.
  RUN_PASS pass{KERNEL_FETCH, stage.values, stage.runEnds, 0, 0};
  MixRuns(voice, mixBuffer_, frames, pass);
  stage.count = pass.used;
  stage.runs = pass.runs;
  voice = stage.voice;
}

void QDRIVER_MIXER::AddStagedVoice(MIXER_VOICE& voice, uint32_t frames, FILTER_STAGE& stage) {
  RUN_PASS pass{KERNEL_ADD, stage.values, nullptr, 0, 0};
  MixRuns(voice, mixBuffer_, frames, pass);
  voice.y1 = stage.y1;
  voice.y2 = stage.y2;
}

void QDRIVER_MIXER::MixVoices(MIXER_VOICE* const* playing, unsigned count, uint32_t frames) {
  const bool pairs = pairFilters_ && frames <= kStagedFrames;
  const MIXER_VOICE* waiting = nullptr;  // the second of a pair, filtered already
  for (unsigned i = 0; i < count; ++i) {
    MIXER_VOICE& voice = *playing[i];
    if (&voice == waiting) {
      AddStagedVoice(voice, frames, stages_[1]);
      waiting = nullptr;
      continue;
    }
    if (pairs && voice.filterOn && !waiting) {
      unsigned next = i + 1;
      while (next < count && !playing[next]->filterOn) ++next;
      if (next < count) {
        StageFilteredVoice(voice, frames, stages_[0]);
        StageFilteredVoice(*playing[next], frames, stages_[1]);
        FilterSideBySide(stages_[0], stages_[1]);
        AddStagedVoice(voice, frames, stages_[0]);
        waiting = playing[next];
        continue;
      }
    }
    MixVoice(voice, mixBuffer_, frames);
  }
}
