// A sound for the device tests: a looped ramp on the driver's first voice,
// panned off centre so stereo channels differ, at a pitch that makes every
// frame differ from its neighbours. The driver must be Init'ed and started.
#pragma once

#include "mixer/flags.h"
#include "tests/mixer/mixer_fixture.h"

class RampVoice {
 public:
  explicit RampVoice(QDRIVER_MIXER& driver) : driver_(driver) {
    constexpr unsigned kLength = 200;
    sample_ = mixer_fixture::Load16(driver, mixer_fixture::Ramp(kLength), SF_LOOP, 0, kLength);
    mixer_fixture::VoiceStart start;
    start.sample = sample_;
    start.length = start.loopEnd = kLength;
    start.flags = SF_16BIT | SF_LOOP;
    start.frequency = 31000;
    start.panning = 64;
    driver.SetTempo(125);
    mixer_fixture::Play(driver, driver.AllocateVoice(), start);
  }
  ~RampVoice() { driver_.SampleUnload(sample_); }
  RampVoice(const RampVoice&) = delete;
  RampVoice& operator=(const RampVoice&) = delete;

 private:
  QDRIVER_MIXER& driver_;
  int sample_;
};
