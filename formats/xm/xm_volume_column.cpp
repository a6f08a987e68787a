// The XM volume column, for one channel on one tick: 10h..50h set the
// volume, 6x..Fx are commands by their high digit with x as the value.
// Unlike effect A, the slides 6x and 7x also act on tick 0; the vibrato Bx
// leaves its output period in place after the tick.
#include "formats/xm/xm_effects_shared.h"
#include "formats/xm/xm_module.h"

namespace {

using VolumeCommand = void (*)(const QMODULE_XM& song, XM_CHANNEL& channel, int x);

void NoCommand(const QMODULE_XM&, XM_CHANNEL&, int) {}

// 6x, 7x: on every tick of the row; from the second with the tracker's rules.
void VolumeSlideDown(const QMODULE_XM& song, XM_CHANNEL& channel, int x) {
  if (channel.tick != 0 || !song.rules.volumeColumnSlidesWait)
    XmSetVolume(channel, channel.volume - x);
}
void VolumeSlideUp(const QMODULE_XM& song, XM_CHANNEL& channel, int x) {
  if (channel.tick != 0 || !song.rules.volumeColumnSlidesWait)
    XmSetVolume(channel, channel.volume + x);
}

// 8x, 9x
void FineVolumeSlideDown(const QMODULE_XM&, XM_CHANNEL& channel, int x) {
  if (channel.tick == 0) XmSetVolume(channel, channel.volume - x);
}

void FineVolumeSlideUp(const QMODULE_XM&, XM_CHANNEL& channel, int x) {
  if (channel.tick == 0) XmSetVolume(channel, channel.volume + x);
}

// Ax: on every tick, and shared with effect 4.
void SetVibratoSpeed(const QMODULE_XM&, XM_CHANNEL& channel, int x) {
  if (x != 0) channel.vibratoSpeed = static_cast<uint8_t>(x);
}

// Bx: without the restore flag, the output period stays where this left it;
// the tracker's took its depth on tick 0 too and set the flag.
void Vibrato(const QMODULE_XM& song, XM_CHANNEL& channel, int x) {
  const bool asEffect = song.rules.volumeColumnVibratoAsEffect;
  if ((channel.tick != 0 || asEffect) && x != 0) channel.vibratoDepth = static_cast<uint8_t>(x);
  XmVibratoStep(channel);
  if (asEffect) channel.restore = 1;
}

// Cx
void SetPanning(const QMODULE_XM&, XM_CHANNEL& channel, int x) {
  if (channel.tick == 0) channel.panning = static_cast<uint8_t>(x * 16);
}

// Dx: D0 pans hard left on every later tick, where E0 does nothing.
void PanningSlideLeft(const QMODULE_XM&, XM_CHANNEL& channel, int x) {
  if (channel.tick == 0) return;
  if (x == 0)
    channel.panning = 0;
  else
    XmPanningSlideLeft(channel, x);
}

// Ex
void PanningSlideRight(const QMODULE_XM&, XM_CHANNEL& channel, int x) {
  if (channel.tick != 0 && x != 0) XmPanningSlideRight(channel, x);
}

// Fx: shares effect 3's speed, in steps of 16.
void TonePortamento(const QMODULE_XM& song, XM_CHANNEL& channel, int x) {
  XmTonePortamento(song, channel, x * 16);
}

constexpr VolumeCommand kVolumeCommands[16] = {
    NoCommand,            // 0x
    NoCommand,            // 1x: set volume, 10h..4Fh
    NoCommand,            // 2x
    NoCommand,            // 3x
    NoCommand,            // 4x
    NoCommand,            // 5x: 50h sets volume 64, 51h..5Fh do nothing
    VolumeSlideDown,      // 6x
    VolumeSlideUp,        // 7x
    FineVolumeSlideDown,  // 8x
    FineVolumeSlideUp,    // 9x
    SetVibratoSpeed,      // Ax
    Vibrato,              // Bx
    SetPanning,           // Cx
    PanningSlideLeft,     // Dx
    PanningSlideRight,    // Ex
    TonePortamento,       // Fx
};

}  // namespace

void QMODULE_XM::HandleVolumeColumn(XM_CHANNEL& channel, int volume) {
  // Set volume is a range of byte values rather than a command digit.
  if (volume >= 0x10 && volume <= 0x50) {
    if (channel.tick == 0) XmSetVolume(channel, volume - 0x10);
    return;
  }
  kVolumeCommands[(volume >> 4) & 15](*this, channel, volume & 15);
}
