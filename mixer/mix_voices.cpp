// The voices of one chunk, in mixing order. Most are mixed one by one; a
// filtered voice with more filtered voices after it is staged together with
// them so that their filters run side by side (filter_groups.h), and each
// adds its filtered values when its turn in the order comes.
#include "mixer/filter_groups.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"

void QDRIVER_MIXER::MixVoices(MIXER_VOICE* const* playing, unsigned count, uint32_t frames) {
  const bool grouped = groupFilters_ && frames <= kStagedFrames;
  // The later voices of a group, filtered already, in mixing order.
  MIXER_VOICE* waiting[kFilterGroup - 1];
  unsigned waitingCount = 0;
  unsigned nextWaiting = 0;
  for (unsigned i = 0; i < count; ++i) {
    MIXER_VOICE& voice = *playing[i];
    if (nextWaiting < waitingCount && &voice == waiting[nextWaiting]) {
      ++nextWaiting;
      AddStagedVoice(voice, frames, stages_[nextWaiting]);
      continue;
    }
    if (voice.filterOn && (voice.mixFlags & SF_TRACKER_FILTER)) {
      MixClippedFilterVoice(voice, frames);
      continue;
    }
    if (grouped && voice.filterOn && nextWaiting == waitingCount) {
      waitingCount = 0;
      nextWaiting = 0;
      for (unsigned next = i + 1; next < count && waitingCount < kLargestGroup - 1; ++next) {
        const MIXER_VOICE& later = *playing[next];
        if (later.filterOn && !(later.mixFlags & SF_TRACKER_FILTER))
          waiting[waitingCount++] = playing[next];
      }
      // Three make a pair, and the third starts the next group.
      if (waitingCount == 2) waitingCount = 1;
      if (waitingCount > 0) {
        StageFilteredVoice(voice, frames, stages_[0]);
        for (unsigned k = 0; k < waitingCount; ++k) {
          StageFilteredVoice(*waiting[k], frames, stages_[k + 1]);
        }
        FilterStages(stages_, waitingCount + 1);
        AddStagedVoice(voice, frames, stages_[0]);
        continue;
      }
    }
    MixVoice(voice, mixBuffer_, frames);
  }
}
