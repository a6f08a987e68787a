// The XM effects 0..9 and A..Z, for one channel on one tick, after the
// volume column. Tick 0 is the first tick of a row; the handlers only
// change channel and song state, and the voice update turns it into driver
// calls at the end of the tick.
#include <algorithm>

#include "formats/xm/xm_effects_shared.h"
#include "formats/xm/xm_module.h"
#include "module/retrigger_volume.h"
#include "module/waveforms.h"

namespace {

// The volume column byte is for R alone.
using EffectHandler = void (*)(QMODULE_XM& song, XM_CHANNEL& channel, int parameter,
                               int volumeColumn);

constexpr int kEffectCount = 36;  // 0..9, A..Z

void NoEffect(QMODULE_XM&, XM_CHANNEL&, int, int) {}

// The rule of A, 5 and 6: up wins when both halves are set.
void VolumeSlideStep(XM_CHANNEL& channel, int parameter) {
  if (parameter & 0xF0) parameter &= 0xF0;
  XmSetVolume(channel, channel.volume + (parameter >> 4) - (parameter & 15));
}

// The tracker's arpeggio note (0, x, y) comes from the ticks left in the
// row: the first 16 entries of its table count 0, 2, 1 down, the 17th is 0
// and the table's neighbour past it reads as y.
int TrackerArpeggioStep(int ticksLeft) {
  if (ticksLeft > 16) return 2;
  return ticksLeft == 16 ? 0 : ticksLeft % 3;
}

// With the tracker's rules the period is the slid one, rounded to its
// semitone, and tick 0 plays it as it is.
void TrackerArpeggio(QMODULE_XM& song, XM_CHANNEL& channel, int parameter) {
  const int t = channel.tick == 0 ? 0 : TrackerArpeggioStep(song.speed - channel.tick);
  channel.restore = 1;
  if (t == 0) {
    channel.outputPeriod = channel.period;
    return;
  }
  const int add = t == 1 ? parameter >> 4 : parameter & 15;
  const int note = song.NearestNote(channel.period, channel.finetune) + add;
  channel.outputPeriod = ClampXmPeriod(
      song.GetPeriod(note < kXmHighestNote ? note : kXmHighestNote, channel.finetune));
}

// 0: from the note, so the period itself stays.
void Arpeggio(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (parameter == 0) return;
  if (song.rules.arpeggioAsTracker) {
    TrackerArpeggio(song, channel, parameter);
    return;
  }
  const int t = channel.tick % 3;
  const int add = t == 1 ? parameter >> 4 : t == 2 ? parameter & 15 : 0;
  const int note = channel.note + add + channel.sample->relativeNote;
  channel.outputPeriod = ClampXmPeriod(song.GetPeriod(note, channel.finetune));
  channel.restore = 1;
}

// 1, 2: speed - 1 slides a row, clamped rather than wrapped.
// With the tracker's rules an Amiga period slides on below the lowest the
// voice plays, and one that passes 1 silences the note.
void PortamentoUp(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) return;
  const int period = channel.period - 4 * Remember(channel.portamentoUpMemory, parameter);
  if (!song.rules.amigaSlideUpPastTopStops || (song.songFlags & 1) != 0) {
    XmSetPeriod(channel, period);
    return;
  }
  if (period < 1) channel.passedTop = 1;
  channel.period = static_cast<uint16_t>(period < 1 ? 1 : period);
  channel.outputPeriod = ClampXmPeriod(period);
}

void PortamentoDown(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0)
    XmSetPeriod(channel, channel.period + 4 * Remember(channel.portamentoDownMemory, parameter));
}

// 3: with the tracker's rules a volume-column Fx beside it slides twice at
// its speed and leaves that doubled for a later 300 or F0; F0 beside it
// slides once.
void TonePortamento(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int volumeColumn) {
  if (!song.rules.tonePortamentoAsTracker || (volumeColumn >> 4) != 0xF) {
    XmTonePortamento(song, channel, parameter);
    return;
  }
  channel.trigger = 0;
  if ((volumeColumn & 15) == 0) return;
  XmTonePortamento(song, channel, 0);
  channel.tonePortamentoSpeed = static_cast<uint16_t>((volumeColumn & 15) * 32);
}

// 4: speed and depth change from the second tick on.
void Vibrato(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) {
    if (parameter >> 4) channel.vibratoSpeed = static_cast<uint8_t>(parameter >> 4);
    if (parameter & 15) channel.vibratoDepth = static_cast<uint8_t>(parameter & 15);
  }
  XmVibratoStep(channel);
  channel.restore = 1;
}

// 5: the portamento goes on at the speed 3 last set.
void TonePortamentoVolumeSlide(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) return;
  Remember(channel.volumeSlideMemory, parameter);
  XmTonePortamentoStep(song, channel);
  VolumeSlideStep(channel, channel.volumeSlideMemory);
}

// 6
void VibratoVolumeSlide(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) VolumeSlideStep(channel, Remember(channel.volumeSlideMemory, parameter));
  XmVibratoStep(channel);
  channel.restore = 1;
}

// 7: only the output volume changes, and nothing restores it. The
// tracker's ramp turned with the vibrato position, not the tremolo's, its
// tick 0 plays the position without moving it, and the volume comes back
// after the tick.
void Tremolo(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  const bool fromTickZero = song.rules.tremoloFromTickZero;
  if (channel.tick == 0 && !fromTickZero) return;
  if (parameter >> 4) channel.tremoloSpeed = static_cast<uint8_t>(parameter >> 4);
  if (parameter & 15) channel.tremoloDepth = static_cast<uint8_t>(parameter & 15);
  channel.restoreVolume = fromTickZero ? 1 : 0;
  int wave = VibratoWaveValue(channel.tremoloWaveform, channel.tremoloPosition);
  if (song.rules.tremoloRampFromVibrato && (channel.tremoloWaveform & 3) == 1) {
    wave = (channel.tremoloPosition & 31) * 8;
    if (channel.vibratoPosition & 32) wave = 255 - wave;
  }
  const int delta = (wave * channel.tremoloDepth) >> 6;
  const int sign = (channel.tremoloPosition & 32) ? -1 : 1;
  channel.outputVolume = static_cast<uint8_t>(std::clamp(channel.volume + sign * delta, 0, 64));
  if (channel.tick != 0)
    channel.tremoloPosition =
        static_cast<uint8_t>((channel.tremoloPosition + channel.tremoloSpeed) & 63);
}

// 8
void SetPanning(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) channel.panning = static_cast<uint8_t>(parameter);
}

// 9: 900 starts at the remembered offset. The tracker did not remember it
// beside a tone portamento's note, but did on a row without a note.
void SampleOffset(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) return;
  const bool remembers = !song.rules.tonePortamentoAsTracker || !channel.portamentoNoteGiven;
  if (parameter != 0 && remembers) channel.sampleOffset = static_cast<uint32_t>(parameter) * 256;
  channel.sampleOffsetGiven = 1;
}

// A: not on tick 0, unlike the volume column's slides.
void VolumeSlide(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) VolumeSlideStep(channel, Remember(channel.volumeSlideMemory, parameter));
}

// B: clears a break that a channel to the left set on this row.
void PositionJump(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) return;
  song.requests.row = 0;
  song.requests.position = static_cast<uint16_t>(parameter + 1);
}

// C: the parameter is signed, so 80h..FFh give 0.
void SetVolume(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) XmSetVolume(channel, static_cast<int8_t>(parameter));
}

// D: two decimal digits; replaces a jump to the left by the next position,
// where the tracker kept the jump's position and took only the row.
void PatternBreak(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) return;
  song.requests.row = static_cast<uint16_t>((parameter >> 4) * 10 + (parameter & 15) + 1);
  if (!(song.rules.positionChangesAsTracker && song.requests.position))
    song.requests.Next(song.position);
}

// E
void Extended(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  song.HandleExtendedEffect(channel, parameter >> 4, parameter & 15);
}

// F: on every tick; F00 ends the song.
void SetSpeedBpm(QMODULE_XM& song, XM_CHANNEL&, int parameter, int) {
  if (parameter <= 31)
    song.speed = static_cast<uint8_t>(parameter);
  else
    song.tempo = static_cast<uint8_t>(parameter);
}

// G: on every tick.
void SetGlobalVolume(QMODULE_XM& song, XM_CHANNEL&, int parameter, int) {
  song.globalVolume = static_cast<uint8_t>(parameter < 64 ? parameter : 64);
}

// H: the memory is the song's, not the channel's.
void GlobalVolumeSlide(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) return;
  const int memory = Remember(song.globalVolumeSlideMemory, parameter);
  const int change = (memory >> 4) != 0 ? memory >> 4 : -(memory & 15);
  song.globalVolume = static_cast<uint8_t>(std::clamp(song.globalVolume + change, 0, 64));
}

// K: on every tick from tick xy on; with the tracker's rules once, on tick
// xy, and K00 with the row's note.
void KeyOff(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (!song.rules.keyOffCutsAtOnce) {
    if (channel.tick >= parameter) channel.keyOn = 0;
  } else if (parameter != 0 && channel.tick == parameter) {
    song.KeyOff(channel);
  }
}

// Without a table the position is never read; keep it at its start.
uint16_t EnvelopePositionFor(const XM_ENVELOPE& envelope, int value) {
  if (!envelope.On()) return 0;
  return static_cast<uint16_t>(value < envelope.LastTick() ? value : envelope.LastTick());
}

// The tracker set the volume envelope only when it is on, and the panning
// envelope when the volume envelope has a sustain.
void TrackerEnvelopePosition(XM_CHANNEL& channel, int parameter) {
  const XM_INSTRUMENT& instrument = *channel.instrument;
  if (instrument.volumeEnvelope.On())
    channel.volumeEnvelopePosition = EnvelopePositionFor(instrument.volumeEnvelope, parameter);
  if (instrument.volumeEnvelope.flags & XM_ENVELOPE_SUSTAIN)
    channel.panningEnvelopePosition = EnvelopePositionFor(instrument.panningEnvelope, parameter);
}

// L
void SetEnvelopePosition(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) return;
  if (song.rules.envelopePositionAsTracker) {
    TrackerEnvelopePosition(channel, parameter);
    return;
  }
  const XM_INSTRUMENT& instrument = *channel.instrument;
  channel.volumeEnvelopePosition = EnvelopePositionFor(instrument.volumeEnvelope, parameter);
  channel.panningEnvelopePosition = EnvelopePositionFor(instrument.panningEnvelope, parameter);
}

// P: right wins when both halves are set.
void PanningSlide(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) return;
  const int memory = Remember(channel.panningSlideMemory, parameter);
  if ((memory >> 4) != 0)
    XmPanningSlideRight(channel, memory >> 4);
  else
    XmPanningSlideLeft(channel, memory & 15);
}

// The tracker's retrigger: type 6 is v/2 + v/8, the volume
// column's set volume or panning is taken again, and the note restarts
// with its own period.
void TrackerRetrigger(QMODULE_XM& song, XM_CHANNEL& channel, int volumeColumn) {
  const int v = channel.volume;
  const int type = channel.retriggerVolumeType;
  XmSetVolume(channel, type == 6 ? (v >> 1) + (v >> 3) : MultiRetriggerVolumeChange(type, v));
  if (volumeColumn >= 0x10 && volumeColumn <= 0x50)
    XmSetVolume(channel, volumeColumn - 0x10);
  else if ((volumeColumn >> 4) == 0xC)
    channel.panning = static_cast<uint8_t>((volumeColumn & 15) * 16);
  if (channel.period != 0) song.StrikeNote(channel, channel.note, QMODULE_XM::kNoFinetune);
}

// The counter carries over from row to row; the restart is from the
// sample's start.
void MultiRetriggerStep(QMODULE_XM& song, XM_CHANNEL& channel, int volumeColumn) {
  if (channel.retriggerInterval == 0) return;
  if (++channel.retriggerCounter < channel.retriggerInterval) return;
  channel.trigger = 1;
  channel.retriggerCounter = 0;
  if (song.rules.tremorAndRetriggerAsTracker) {
    TrackerRetrigger(song, channel, volumeColumn);
    return;
  }
  XmSetVolume(channel, MultiRetriggerVolumeChange(channel.retriggerVolumeType, channel.volume));
}

// R
void MultiRetrigger(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int volumeColumn) {
  if (channel.tick != 0) {
    MultiRetriggerStep(song, channel, volumeColumn);
    return;
  }
  if (parameter >> 4) channel.retriggerVolumeType = static_cast<uint8_t>(parameter >> 4);
  if (parameter & 15) channel.retriggerInterval = static_cast<uint8_t>(parameter & 15);
  // A volume-column entry on the row keeps tick 0 out of the count.
  if (volumeColumn <= 0x0F) MultiRetriggerStep(song, channel, volumeColumn);
}

// The tracker's tremor counts each phase down: bit 7 on, the low bits the
// ticks left, so a new parameter takes effect when a phase ends.
void TrackerTremor(XM_CHANNEL& channel) {
  int on = channel.tremorCounter & 0x80;
  int left = (channel.tremorCounter & 0x7F) - 1;
  if (left < 0) {
    left = on ? channel.tremorMemory & 15 : channel.tremorMemory >> 4;
    on = on ? 0 : 0x80;
  }
  channel.tremorCounter = static_cast<uint8_t>(on | left);
  channel.outputVolume = on ? static_cast<uint8_t>(std::clamp<int>(channel.volume, 0, 64)) : 0;
  channel.tremorMuted = on ? 0 : 1;
}

// T: only the output volume changes, as with tremolo.
void Tremor(QMODULE_XM& song, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick == 0) return;
  Remember(channel.tremorMemory, parameter);
  if (song.rules.tremorAndRetriggerAsTracker) {
    TrackerTremor(channel);
    return;
  }
  const int on = (channel.tremorMemory >> 4) + 1;
  const int off = (channel.tremorMemory & 15) + 1;
  channel.tremorCounter = static_cast<uint8_t>(channel.tremorCounter % (on + off));
  channel.outputVolume =
      channel.tremorCounter < on ? static_cast<uint8_t>(std::clamp<int>(channel.volume, 0, 64)) : 0;
  channel.tremorCounter++;
}

// X1y, X2y: once, on tick 0; any other X does nothing.
void ExtraFinePortamento(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) return;
  const int y = parameter & 15;
  if ((parameter >> 4) == 1)
    XmSetPeriod(channel, channel.period - Remember(channel.extraFinePortamentoUpMemory, y));
  if ((parameter >> 4) == 2)
    XmSetPeriod(channel, channel.period + Remember(channel.extraFinePortamentoDownMemory, y));
}

// Z: 00h..7Fh cutoff, 80h..FFh resonance.
void Filter(QMODULE_XM&, XM_CHANNEL& channel, int parameter, int) {
  if (channel.tick != 0) return;
  if (parameter <= 0x7F)
    channel.filterCutoff = static_cast<uint8_t>(parameter);
  else
    channel.filterResonance = static_cast<uint8_t>(parameter - 0x80);
}

constexpr EffectHandler kEffects[kEffectCount] = {
    Arpeggio,                   // 0
    PortamentoUp,               // 1
    PortamentoDown,             // 2
    TonePortamento,             // 3
    Vibrato,                    // 4
    TonePortamentoVolumeSlide,  // 5
    VibratoVolumeSlide,         // 6
    Tremolo,                    // 7
    SetPanning,                 // 8
    SampleOffset,               // 9
    VolumeSlide,                // A
    PositionJump,               // B
    SetVolume,                  // C
    PatternBreak,               // D
    Extended,                   // E
    SetSpeedBpm,                // F
    SetGlobalVolume,            // G
    GlobalVolumeSlide,          // H
    NoEffect,                   // I
    NoEffect,                   // J
    KeyOff,                     // K
    SetEnvelopePosition,        // L
    NoEffect,                   // M
    NoEffect,                   // N
    NoEffect,                   // O
    PanningSlide,               // P
    NoEffect,                   // Q
    MultiRetrigger,             // R
    NoEffect,                   // S
    Tremor,                     // T
    NoEffect,                   // U
    NoEffect,                   // V
    NoEffect,                   // W
    ExtraFinePortamento,        // X
    NoEffect,                   // Y
    Filter,                     // Z
};

}  // namespace

void QMODULE_XM::HandleEffect(XM_CHANNEL& channel, int volume, int effect, int parameter) {
  // Types above Z do nothing.
  if (effect >= 0 && effect < kEffectCount) kEffects[effect](*this, channel, parameter, volume);
}
