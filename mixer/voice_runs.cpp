// The chunk half of voice mixing: follow loops and ends, cut the chunk into
// runs that cross none of them, and hand each run to a kernel.
#include <cmath>

#include "mixer/flags.h"
#include "mixer/mix_kernel.h"
#include "mixer/qdriver_mixer.h"
#include "mixer/run_steps.h"
#include "mixer/sample_reader.h"

namespace {

// trunc and floor without a library call for every run (the x86-64
// baseline has no rounding instruction): exact for the magnitudes that
// positions and run lengths have, the library's for anything larger.
double Truncate(double x) {
  if (!(std::fabs(x) < kAllWholeAbove)) return std::trunc(x);
  return static_cast<double>(static_cast<int64_t>(x));
}

double Floor(double x) {
  const double whole = Truncate(x);
  return whole > x ? whole - 1.0 : whole;
}

// Length and active loop of a voice, limited to the slot it reads: the
// engines pass what the file says, the slot holds what was loaded.
struct PLAY_BOUNDS {
  double length;
  double loopStart;
  double loopEnd;
  bool looping;  // a loop is active and encloses at least one frame
};

PLAY_BOUNDS BoundsFor(const MIXER_VOICE& voice, uint32_t slotLength) {
  auto limit = [slotLength](uint32_t value) { return value < slotLength ? value : slotLength; };
  PLAY_BOUNDS bounds;
  bounds.length = limit(voice.length);
  bounds.loopStart = limit(voice.activeLoopStart);
  bounds.loopEnd = limit(voice.activeLoopEnd);
  // A loop that ends at or before its start cannot be followed (files do
  // carry such loops); the sample plays on to its end as if it had none.
  bounds.looping = voice.looping && bounds.loopEnd > bounds.loopStart;
  return bounds;
}

void Silence(MIXER_VOICE& voice) {
  voice.position = 0.0;
  voice.active = 0;
}

void MatchStepToDirection(MIXER_VOICE& voice) {
  if ((voice.step < 0.0) != (voice.backwards != 0)) voice.step = -voice.step;
}

// Brings a position that lies further outside the loop than one pass back
// into it, as if it had been wrapped (or turned) step by step.
double FoldIntoLoop(MIXER_VOICE& voice, double position, const PLAY_BOUNDS& bounds) {
  const double length = bounds.loopEnd - bounds.loopStart;
  const double offset = position - bounds.loopStart;
  if (!voice.pingPong) {
    double inside = std::fmod(offset, length);
    if (inside < 0.0) inside += length;
    return bounds.loopStart + inside;
  }
  // Unfold the ping-pong into one forward cycle of twice the loop length.
  const double cycle = 2.0 * length;
  double phase = std::fmod(voice.backwards ? cycle - offset : offset, cycle);
  if (phase < 0.0) phase += cycle;
  voice.backwards = phase > length ? 1 : 0;
  MatchStepToDirection(voice);
  return bounds.loopStart + (voice.backwards ? cycle - phase : phase);
}

// One turn or wrap at a loop point that has been passed, or a stop at the
// end of an unlooped sample. False once the voice has stopped.
bool FollowLoop(MIXER_VOICE& voice, const PLAY_BOUNDS& bounds) {
  double position = voice.position;
  const double ls = bounds.loopStart;
  const double le = bounds.loopEnd;
  if (bounds.looping) {
    if (!voice.backwards) {
      if (voice.pingPong) {
        // The turn mirrors the position about the point turnBefore / 2
        // before the loop end.
        const double turn = le - voice.turnBefore;
        if (position > turn) {
          voice.backwards = 1;
          voice.step = -voice.step;
          position = 2.0 * turn + voice.turnBefore - position;
        }
      } else if (position > le) {
        position = ls + (position - le);
      }
    } else if (position < ls) {
      if (voice.pingPong) {
        voice.backwards = 0;
        voice.step = -voice.step;
        position = 2.0 * ls - position;
      } else {
        position = le - (ls - position);
      }
    }
  } else if (!voice.backwards ? position >= bounds.length
                              : (position <= 0.0 || position > bounds.length)) {
    Silence(voice);
    return false;
  }
  voice.position = position;
  return true;
}

// Whether a forward pass has reached the end where a queued sample takes
// over: the loop's end, or the sample's without a loop.
bool PassEnded(const MIXER_VOICE& voice, const PLAY_BOUNDS& bounds) {
  if (voice.backwards) return false;
  return bounds.looping ? voice.position > bounds.loopEnd : voice.position >= bounds.length;
}

// The queued sample goes on from its loop start by as far as the position
// has passed the end; one without a loop has ended the sound.
void TakeQueuedSample(MIXER_VOICE& voice, const PLAY_BOUNDS& bounds) {
  const double past = voice.position - (bounds.looping ? bounds.loopEnd : bounds.length);
  voice.swapPending = 0;
  if (voice.swapHandle < 0) {
    Silence(voice);
    return;
  }
  voice.sampleHandle = voice.swapHandle;
  voice.length = voice.swapLength;
  voice.loopStart = voice.swapLoopStart;
  voice.loopEnd = voice.swapLoopEnd;
  voice.flags = voice.swapFlags;
  voice.mixFlags = voice.swapFlags;
  voice.looping = 1;
  voice.pingPong = 0;
  voice.activeLoopStart = voice.swapLoopStart;
  voice.activeLoopEnd = voice.swapLoopEnd;
  voice.position = voice.swapLoopStart + past;
}

// Well above any rounding of the product it scales.
constexpr double kReachMargin = 1.0 + 1e-9;

// trunc((target - position) / step) + 1: the frames up to and including
// the loop point or end ahead, at most frames + 1; 0 or less once the
// position is past it. When that point lies clearly beyond the frames asked
// for, the quotient can only be larger than they are, and frames + 1 stands
// for it: the quotient is the slowest step of a run, and most runs end where
// the chunk does. The count stays an integer from here on: converting it
// back and forth would lengthen every run's chain of dependent steps.
int64_t RunFrames(const MIXER_VOICE& voice, const PLAY_BOUNDS& bounds, uint32_t frames) {
  double target;
  if (!voice.backwards) {
    target = !bounds.looping  ? bounds.length
             : voice.pingPong ? bounds.loopEnd - voice.turnBefore
                              : bounds.loopEnd;
  } else {
    target = bounds.looping ? bounds.loopStart : 0.0;
  }
  const double distance = target - voice.position;
  const int64_t beyond = static_cast<int64_t>(frames) + 1;
  const double reach = static_cast<double>(beyond) * voice.step * kReachMargin;
  if (voice.step > 0.0 ? distance > reach : distance < reach) return beyond;
  int64_t steps;
  if (WholeSteps(distance, voice.step, steps)) return steps + 1;
  // Past 2^52 (or NaN) the point lies far behind: a quotient that large
  // ahead was caught above.
  return distance / voice.step > 0.0 ? beyond : 0;
}

// Frames the voice may play from here, or 0 when it has to stop. A looping
// voice still outside its loop after one wrap (a loop shorter than the step,
// a voice started beyond its loop, a key-off into an earlier loop) or outside
// the block is wrapped into the loop, so a looped sound never just stops.
uint32_t RunLength(MIXER_VOICE& voice, const PLAY_BOUNDS& bounds, int64_t lastIndex,
                   uint32_t frames) {
  if (voice.step == 0.0) return frames;
  int64_t count = RunFrames(voice, bounds, frames);
  const bool readable = voice.position >= 0.0 && Floor(voice.position) <= lastIndex;
  if (count < 1 || !readable) {
    if (!bounds.looping) return 0;
    voice.position = FoldIntoLoop(voice, voice.position, bounds);
    count = RunFrames(voice, bounds, frames);
    if (count < 1) return 0;
  }
  return count < frames ? static_cast<uint32_t>(count) : frames;
}

}  // namespace

void QDRIVER_MIXER::MixVoice(MIXER_VOICE& voice, float* output, uint32_t frames) {
  RUN_PASS pass{KERNEL_WHOLE, nullptr, nullptr, 0, 0};
  MixRuns(voice, output, frames, pass);
}

void QDRIVER_MIXER::MixRuns(MIXER_VOICE& voice, float* output, uint32_t frames, RUN_PASS& pass) {
  // Frames left before the chunk's run break.
  uint32_t toBreak = runBreak_;
  const uint32_t channels = (modeFlags & MODE_STEREO) ? 2 : 1;
  while (frames > 0) {
    const uint32_t left = MixSampleRuns(voice, output, frames, pass, toBreak);
    if (left == 0 || !voice.active) return;
    output += (frames - left) * channels;
    frames = left;
  }
}

uint32_t QDRIVER_MIXER::MixSampleRuns(MIXER_VOICE& voice, float* output, uint32_t frames,
                                      RUN_PASS& pass, uint32_t& toBreak) {
  const SAMPLE_SLOT* slot = SlotFor(voice);
  if (!slot) {
    Silence(voice);
    return 0;
  }
  const PLAY_BOUNDS bounds = BoundsFor(voice, slot->length);
  const bool stereo = (modeFlags & MODE_STEREO) != 0;
  const bool noclick = (modeFlags & MODE_NOCLICK) != 0;
  unsigned variant = 0;
  if (slot->is16Bit) variant |= KERNEL_16BIT;
  if (modeFlags & MODE_INTERPOLATE) variant |= KERNEL_INTERPOLATE;
  if (voice.filterOn) variant |= KERNEL_FILTER;
  if (stereo) variant |= KERNEL_STEREO;
  const uint32_t channels = stereo ? 2 : 1;
  // Interpolation reads one frame ahead; the guard samples end the block.
  const int64_t lastIndex = static_cast<int64_t>(slot->length) + kGuardSamples - 2;
  const auto* data = static_cast<const uint8_t*>(slot->data);
  const int64_t width = slot->is16Bit ? 2 : 1;

  const auto part = static_cast<KERNEL_PART>(pass.part);
  const MixKernel plain = SelectMixKernel(variant, part);
  // Only noclick mixing ramps.
  const MixKernel ramped = noclick ? SelectMixKernel(variant | KERNEL_RAMP, part) : nullptr;

  MatchStepToDirection(voice);
  while (frames > 0) {
    if (voice.swapPending && PassEnded(voice, bounds)) {
      TakeQueuedSample(voice, bounds);
      return frames;
    }
    if (!FollowLoop(voice, bounds)) return 0;
    uint32_t k = RunLength(voice, bounds, lastIndex, frames);
    if (k == 0) {
      Silence(voice);
      return 0;
    }
    if (toBreak != 0 && k > toBreak) k = toBreak;
    const bool ramp = noclick && voice.rampCount != 0;
    if (ramp && k > voice.rampCount) k = voice.rampCount;

    // 18.14 fixed point from the double position, once per run.
    const double whole = Floor(voice.position);
    const auto index = static_cast<int64_t>(whole);
    const auto fraction = static_cast<uint32_t>((voice.position - whole) * 16384.0);
    const auto step = static_cast<int64_t>(voice.step * 16384.0);
    if (index > lastIndex) {
      Silence(voice);
      return 0;
    }
    // Rounding in the run length must never carry a read outside the block.
    // The division that finds the most frames the block allows is only
    // needed when the run's last frame is outside it, which is rare.
    const int64_t first = index * 16384 + fraction;
    const int64_t last = first + static_cast<int64_t>(k - 1) * step;
    if (step > 0 && last >= (lastIndex + 1) * 16384) {
      const int64_t most = (((lastIndex + 1) * 16384) - 1 - first) / step + 1;
      if (k > most) k = static_cast<uint32_t>(most);
    } else if (step < 0 && last < 0) {
      const int64_t most = first / -step + 1;
      if (k > most) k = static_cast<uint32_t>(most);
    }

    if (ramp || voice.volume != 0) {
      float* values = pass.values ? pass.values + pass.used : scratch_;
      const MIX_RUN run{data + index * width, fraction, step, k, values, output};
      (ramp ? ramped : plain)(run, voice);
      pass.used += k;
      if (pass.runEnds) pass.runEnds[pass.runs++] = static_cast<uint16_t>(pass.used);
    }
    if (ramp) {
      voice.rampCount = static_cast<uint16_t>(voice.rampCount - k);
      if (voice.rampCount == 0) {
        voice.currentLeft = voice.targetLeft;
        voice.currentRight = voice.targetRight;
        voice.gainStepLeft = 0.0f;
        voice.gainStepRight = 0.0f;
      }
    }
    voice.position += voice.step * k;
    if (toBreak != 0) toBreak -= k;
    frames -= k;
    output += k * channels;
  }
  return 0;
}
