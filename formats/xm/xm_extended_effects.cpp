// The XM E subcommands E0y..EFy, for one channel on one tick. E5y (finetune)
// and EDy (note delay) act through the note part of the row in the replay.
#include "formats/xm/xm_effects_shared.h"
#include "formats/xm/xm_module.h"

namespace {

using ExtendedEffect = void (*)(QMODULE_XM& song, XM_CHANNEL& channel, int y);

void NoEffect(QMODULE_XM&, XM_CHANNEL&, int) {}

// E1y, E2y
void FinePortamentoUp(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  if (channel.tick == 0)
    XmSetPeriod(channel, channel.period - 4 * Remember(channel.finePortamentoUpMemory, y));
}

void FinePortamentoDown(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  if (channel.tick == 0)
    XmSetPeriod(channel, channel.period + 4 * Remember(channel.finePortamentoDownMemory, y));
}

// E4y, E7y: on every tick.
void SetVibratoWaveform(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  channel.vibratoWaveform = static_cast<uint8_t>(y);
}

void SetTremoloWaveform(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  channel.tremoloWaveform = static_cast<uint8_t>(y);
}

// E3y: glissando, for the tracker's rules alone.
void SetGlissando(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  if (channel.tick == 0) channel.glissando = static_cast<uint8_t>(y);
}

// E6y: the loop start row and count are the song's, shared by all channels
// (each channel's own with the tracker's rules), and the loop plays y + 1
// times.
void PatternLoop(QMODULE_XM& song, XM_CHANNEL& channel, int y) {
  if (channel.tick != 0) return;
  const bool own = song.rules.patternLoopPerChannel;
  uint16_t& loopStartRow = own ? channel.loopStartRow : song.loopStartRow;
  uint16_t& loopCount = own ? channel.loopCount : song.loopCount;
  if (y == 0) {
    loopStartRow = static_cast<uint16_t>(song.row);
    return;
  }
  if (loopCount != 0) {
    if (--loopCount == 0) return;
  } else {
    loopCount = static_cast<uint16_t>(y);
  }
  song.requests.row = static_cast<uint16_t>(loopStartRow + 1);
  if (!song.requests.position) song.requests.position = static_cast<uint16_t>(song.position + 1);
}

// E9y: E90 restarts on tick 0 only; otherwise every y ticks after it, with a
// re-initialisation from the sample that keeps the volume (and, with the
// tracker's rules, a released note's release).
void Retrigger(QMODULE_XM& song, XM_CHANNEL& channel, int y) {
  if (channel.tick == 0) {
    if (y == 0) channel.trigger = 1;
  } else if (y != 0 && channel.tick % y == 0) {
    const int volume = channel.volume;
    const uint8_t keyOn = channel.keyOn;
    const uint16_t fadeout = channel.fadeoutVolume;
    channel.trigger = 1;
    song.ResetFromSample(channel);
    XmSetVolume(channel, volume);
    if (song.rules.retriggerKeepsRelease && !keyOn) {
      channel.keyOn = 0;
      channel.fadeoutVolume = fadeout;
      channel.sustainAfterRelease = 1;
    }
  }
}

// EAy, EBy
void FineVolumeSlideUp(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  if (channel.tick == 0)
    XmSetVolume(channel, channel.volume + Remember(channel.fineVolumeSlideUpMemory, y));
}

void FineVolumeSlideDown(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  if (channel.tick == 0)
    XmSetVolume(channel, channel.volume - Remember(channel.fineVolumeSlideDownMemory, y));
}

// ECy: from tick y on; at or past the speed it never cuts.
void NoteCut(QMODULE_XM&, XM_CHANNEL& channel, int y) {
  if (channel.tick >= y) channel.volume = channel.outputVolume = 0;
}

// EEy: set again on every tick of the row and of its repeats.
void PatternDelay(QMODULE_XM& song, XM_CHANNEL&, int y) {
  song.patternDelay = static_cast<uint8_t>(y);
}

constexpr ExtendedEffect kExtendedEffects[16] = {
    NoEffect,             // E0
    FinePortamentoUp,     // E1
    FinePortamentoDown,   // E2
    SetGlissando,         // E3
    SetVibratoWaveform,   // E4
    NoEffect,             // E5: finetune, read with the note
    PatternLoop,          // E6
    SetTremoloWaveform,   // E7
    NoEffect,             // E8
    Retrigger,            // E9
    FineVolumeSlideUp,    // EA
    FineVolumeSlideDown,  // EB
    NoteCut,              // EC
    NoEffect,             // ED: note delay, read with the note
    PatternDelay,         // EE
    NoEffect,             // EF
};

}  // namespace

void QMODULE_XM::HandleExtendedEffect(XM_CHANNEL& channel, int x, int y) {
  kExtendedEffects[x & 15](*this, channel, y);
}
