// The volume change of each multi-retrigger type, 0..15, as the S3M and XM
// trackers both apply it: v := v * multiply / divide + add, then limited to
// the format's volume range.
#pragma once

#include <cstdint>

struct MultiRetriggerVolume {
  uint8_t multiply;
  uint8_t divide;
  int8_t add;
};
extern const MultiRetriggerVolume MultiRetriggerVolumeTable[16];

inline int MultiRetriggerVolumeChange(int type, int volume) {
  const MultiRetriggerVolume& change = MultiRetriggerVolumeTable[type & 15];
  return volume * change.multiply / change.divide + change.add;
}
