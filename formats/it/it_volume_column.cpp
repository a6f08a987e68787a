// The volume column's effects: volume and pitch slides, portamento, vibrato.
// Each kind names a digit a (0..9); volume kinds share one memory, the two
// pitch slides another, and the portamento works through G's memory.
#include <algorithm>

#include "formats/it/it_effects_shared.h"
#include "formats/it/it_module.h"
#include "formats/it/it_tables.h"

namespace {

// Fine slides act once, on tick 0; slides on every later tick.
void VolumeSlide(IT_CHANNEL& channel, int a, int direction, bool fine) {
  RememberOnFirstTick(channel.tick, channel.volumeColumnVolumeSlideMemory, a);
  if (fine != (channel.tick == 0)) return;
  const int change = direction * channel.volumeColumnVolumeSlideMemory;
  channel.volume = static_cast<uint8_t>(std::clamp(channel.volume + change, 0, 64));
}

void PitchSlide(const QMODULE_IT& song, IT_CHANNEL& channel, int a, bool up) {
  RememberOnFirstTick(channel.tick, channel.volumeColumnPitchSlideMemory, a);
  if (channel.tick == 0) return;
  const int m = 4 * channel.volumeColumnPitchSlideMemory;
  channel.frequency =
      up ? ItSlideUp(song, channel.frequency, m) : ItSlideDown(song, channel.frequency, m);
}

}  // namespace

void QMODULE_IT::VolumeColumnEffect(IT_CHANNEL& channel) {
  const int v = channel.cell.volume;
  if (v >= 65 && v <= 74) {
    VolumeSlide(channel, v - 65, 1, true);
  } else if (v >= 75 && v <= 84) {
    VolumeSlide(channel, v - 75, -1, true);
  } else if (v >= 85 && v <= 94) {
    VolumeSlide(channel, v - 85, 1, false);
  } else if (v >= 95 && v <= 104) {
    VolumeSlide(channel, v - 95, -1, false);
  } else if (v >= 105 && v <= 114) {
    PitchSlide(*this, channel, v - 105, false);
  } else if (v >= 115 && v <= 124) {
    PitchSlide(*this, channel, v - 115, true);
  } else if (v >= 193 && v <= 202) {
    ItTonePortamento(*this, channel, VolumePortaTable[v - 193]);
  } else if (v >= 203 && v <= 212) {
    if (channel.tick == 0 && v != 203) channel.vibratoDepth = static_cast<uint8_t>(4 * (v - 203));
    ItVibrato(*this, channel);
  }
}
