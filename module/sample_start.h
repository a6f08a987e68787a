// Starting a channel's sample on its driver voice, as the MOD, S3M and XM
// engines do it: a start offset inside the sample, or inside its loop when
// it loops, starts the voice with the sample's stored loop and flags (plus
// SF_BALANCE, so panning keeps the centre at full volume on both sides);
// an offset past both leaves the voice playing whatever it played. An
// engine may ask for another pan law in place of SF_BALANCE.
#pragma once

#include <cstdint>

#include "mixer/flags.h"
#include "mixer/qdriver.h"

// Sample is any record with handle, length, loopStart, loopEnd and flags.
// Returns whether the voice was started.
template <class Sample>
bool StartSampleVoice(QDRIVER& driver, int voice, const Sample& sample, uint32_t start,
                      unsigned panLaw = SF_BALANCE) {
  if (sample.handle < 0) return false;
  const bool startsInLoop = (sample.flags & SF_LOOP) != 0 && start < sample.loopEnd;
  if (!startsInLoop && start >= sample.length) return false;
  driver.StartVoice(voice, sample.handle, start, sample.length, sample.loopStart, sample.loopEnd, 0,
                    0, sample.flags | panLaw);
  return true;
}
