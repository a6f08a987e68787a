// A sound for the device tests: a looped ramp on the driver's first voice,
// panned off centre so stereo channels differ, at a pitch that makes every
// frame differ from its neighbours. The driver must be Init'ed and started.
#pragma once

#include <cstdint>
#include <vector>

#include "mixer/flags.h"
#include "tests/mixer/mixer_fixture.h"

// A looped 16-bit sound on the driver's first voice, at the pitch and pan
// below, for as long as it lives.
class LoopedVoice {
 public:
  LoopedVoice(QDRIVER_MIXER& driver, const std::vector<int16_t>& period) : driver_(driver) {
    const auto length = static_cast<unsigned>(period.size());
    sample_ = mixer_fixture::Load16(driver, period, SF_LOOP, 0, length);
    mixer_fixture::VoiceStart start;
    start.sample = sample_;
    start.length = start.loopEnd = length;
    start.flags = SF_16BIT | SF_LOOP;
    start.frequency = 31000;
    start.panning = 64;
    driver.SetTempo(125);
    mixer_fixture::Play(driver, driver.AllocateVoice(), start);
  }
  ~LoopedVoice() { driver_.SampleUnload(sample_); }
  LoopedVoice(const LoopedVoice&) = delete;
  LoopedVoice& operator=(const LoopedVoice&) = delete;

 private:
  QDRIVER_MIXER& driver_;
  int sample_;
};

class RampVoice : public LoopedVoice {
 public:
  explicit RampVoice(QDRIVER_MIXER& driver) : LoopedVoice(driver, mixer_fixture::Ramp(200)) {}
};
