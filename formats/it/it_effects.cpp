// The commands A..Z of a cell on every tick. Most act once on tick 0 and
// differently on the later ticks of the row; x and y are the high and low
// nibble of the value worked with (the parameter or its memory).
//
// Quirks kept on purpose (pinned in tests/formats/it/it_effects_test.cpp):
// - E, F and G (and the volume column's portamento) share one memory.
// - D0F and DF0 slide on tick 0 as well, so they slide on every tick.
// - Arpeggio always uses the linear table, vibrato the song's slide mode.
// - T slides the tempo but never below 32; T1x / T0x do nothing on tick 0.
// Choices for what the format leaves open:
// - An upward period-style slide that would reach an infinite frequency
//   leaves it unchanged (it_slides.h).
#include <algorithm>

#include "formats/it/it_effects_shared.h"
#include "formats/it/it_midi_macro.h"
#include "formats/it/it_module.h"
#include "formats/it/it_slides.h"
#include "formats/it/it_tables.h"
#include "module/retrigger_volume.h"
#include "module/volume_slide.h"

namespace {

using CommandHandler = void (*)(QMODULE_IT& song, IT_CHANNEL& channel, int p);

void SetSpeed(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  if (channel.tick == 0 && p != 0) song.speed = static_cast<uint8_t>(p);
}

void PositionJump(QMODULE_IT& song, IT_CHANNEL&, int p) {
  song.requests.position = static_cast<uint16_t>(p + 1);
}

void PatternBreak(QMODULE_IT& song, IT_CHANNEL&, int p) {
  song.requests.row = static_cast<uint16_t>(p + 1);
}

// The tracker reads xF before Fx, so FF slides up.
int ItVolumeSlide(const QMODULE_IT& song, int value, int m, int maximum, int tick) {
  if (song.rules.fineSlideFFUp && m == 0xFF)
    return tick == 0 ? std::min(value + 15, maximum) : value;
  return ::VolumeSlide(value, m, maximum, tick);
}

void VolumeSlide(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.volumeSlideMemory, p);
  const int m = channel.volumeSlideMemory;
  int v = channel.volume;
  // D0F and DF0 also slide on tick 0, which the fine-slide rule would skip.
  if (channel.tick == 0 && m == 0x0F)
    v = std::clamp(v - 15, 0, 64);
  else if (channel.tick == 0 && m == 0xF0)
    v = std::clamp(v + 15, 0, 64);
  else
    v = ItVolumeSlide(song, v, m, 64, channel.tick);
  channel.volume = static_cast<uint8_t>(v);
}

// E (down) and F (up): EFx / FFx fine and EEx / FEx extra fine on tick 0,
// memories up to DFh on the later ticks.
void PitchSlide(QMODULE_IT& song, IT_CHANNEL& channel, int p, bool up) {
  RememberOnFirstTick(channel.tick, channel.pitchSlideMemory, p);
  const int m = channel.pitchSlideMemory;
  const int x = m >> 4;
  const int y = m & 15;
  uint32_t& f = channel.frequency;
  if (channel.tick == 0) {
    if (x == 15) f = up ? ItSlideUp(song, f, y) : ItSlideDown(song, f, y);
    if (x == 14) f = up ? FineSlideFrequencyUp(f, y) : FineSlideFrequencyDown(f, y);
  } else if (m <= 0xDF) {
    f = up ? ItSlideUp(song, f, m) : ItSlideDown(song, f, m);
  }
}

void PitchSlideDown(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  PitchSlide(song, channel, p, false);
}
void PitchSlideUp(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  PitchSlide(song, channel, p, true);
}

void TonePortamento(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  ItTonePortamento(song, channel, p);
}

void SetVibrato(IT_CHANNEL& channel, int p, int depthFactor) {
  if (channel.tick != 0) return;
  if (p >> 4) channel.vibratoSpeed = static_cast<uint8_t>(p >> 4);
  if (p & 15) channel.vibratoDepth = static_cast<uint8_t>(depthFactor * (p & 15));
}

void Vibrato(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  SetVibrato(channel, p, 4);
  ItVibrato(song, channel);
}

void FineVibrato(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  SetVibrato(channel, p, 1);
  ItVibrato(song, channel);
}

// The tracker's tremor: a counter runs down through each on and off phase,
// and a phase's length is read only when it starts.
void CountedTremor(const QMODULE_IT& song, IT_CHANNEL& channel) {
  if (channel.tremorCounter == 0) {
    channel.tremorOn ^= 1;
    const int length = channel.tremorOn ? channel.tremorMemory >> 4 : channel.tremorMemory & 15;
    channel.tremorCounter =
        static_cast<uint8_t>(song.OldEffects() ? length + 1 : std::max(length, 1));
  }
  channel.tremorCounter--;
  channel.temporaryVolume = channel.tremorOn ? channel.volume : 0;
  channel.temporaryVolumeInUse = 1;
}

void Tremor(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.tremorMemory, p);
  if (song.rules.tremorCountsOn) {
    CountedTremor(song, channel);
    return;
  }
  const int extra = song.OldEffects() ? 1 : 0;
  const int on = (channel.tremorMemory >> 4) + extra;
  const int off = (channel.tremorMemory & 15) + extra;
  channel.tremorCounter =
      static_cast<uint8_t>(on + off > 0 ? channel.tremorCounter % (on + off) : 0);
  channel.temporaryVolume = channel.tremorCounter < on ? channel.volume : 0;
  channel.tremorCounter++;
  channel.temporaryVolumeInUse = 1;
}

void Arpeggio(QMODULE_IT&, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.arpeggioMemory, p);
  const int step = channel.tick % 3;
  if (step == 0) return;
  const int semitones = step == 1 ? channel.arpeggioMemory >> 4 : channel.arpeggioMemory & 15;
  channel.temporaryFrequency = ShiftFrequency(channel.frequency, 16 * semitones);
  channel.temporaryFrequencyInUse = 1;
}

void VibratoVolumeSlide(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  ItVibrato(song, channel);
  VolumeSlide(song, channel, p);
}

void PortamentoVolumeSlide(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  ItTonePortamento(song, channel, 0);
  VolumeSlide(song, channel, p);
}

void ChannelVolume(QMODULE_IT&, IT_CHANNEL& channel, int p) {
  if (channel.tick == 0 && p <= 64) channel.channelVolume = static_cast<uint8_t>(p);
}

void ChannelVolumeSlide(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.channelVolumeSlideMemory, p);
  channel.channelVolume = static_cast<uint8_t>(ItVolumeSlide(
      song, channel.channelVolume, channel.channelVolumeSlideMemory, 64, channel.tick));
}

void SampleOffset(QMODULE_IT&, IT_CHANNEL& channel, int p) {
  if (channel.tick == 0 && (p != 0 || channel.highSampleOffset != 0))
    channel.sampleOffset = (static_cast<uint32_t>(channel.highSampleOffset) * 256 + p) * 256;
  channel.offsetGiven = 1;
}

void PanningSlide(QMODULE_IT&, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.panningSlideMemory, p);
  const int x = channel.panningSlideMemory >> 4;
  const int y = channel.panningSlideMemory & 15;
  int pan = channel.pan;
  if (channel.tick == 0) {
    if (x == 15)
      pan = std::clamp(pan + y, 0, 64);
    else if (y == 15)
      pan = std::clamp(pan - x, 0, 64);
  } else {
    if (x == 0)
      pan = std::clamp(pan + y, 0, 64);
    else if (y == 0)
      pan = std::clamp(pan - x, 0, 64);
  }
  channel.pan = channel.basePan = static_cast<uint8_t>(pan);
}

void Retrigger(QMODULE_IT&, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.retriggerMemory, p);
  const int x = channel.retriggerMemory >> 4;
  const int y = channel.retriggerMemory & 15;
  if (channel.retriggerCounter >= y) {
    channel.volume =
        static_cast<uint8_t>(std::clamp(MultiRetriggerVolumeChange(x, channel.volume), 0, 64));
    channel.retriggerCounter = 0;
    // A note that starts on this very tick on a channel without a voice
    // needs a voice of its own; restarting "in place" would drop it.
    if (channel.voice || !channel.triggered) {
      channel.triggered = 1;
      channel.retriggerInPlace = 1;
    }
  }
  channel.retriggerCounter++;
}

void Tremolo(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  if (channel.tick == 0) {
    if (p >> 4) channel.tremoloSpeed = static_cast<uint8_t>(p >> 4);
    if (p & 15) channel.tremoloDepth = static_cast<uint8_t>(p & 15);
  }
  const int w = ItWaveValue(channel.tremoloWaveform, channel.tremoloPosition);
  channel.temporaryVolume =
      static_cast<uint8_t>(std::clamp(channel.volume + ((w * channel.tremoloDepth) >> 5), 0, 64));
  channel.temporaryVolumeInUse = 1;
  if (song.rules.waveformSteps && channel.tick == 0 && song.OldEffects()) return;
  channel.tremoloPosition =
      static_cast<uint8_t>(channel.tremoloPosition + 4 * channel.tremoloSpeed);
}

void Special(QMODULE_IT& song, IT_CHANNEL& channel, int p) { ItSpecialCommand(song, channel, p); }

void Tempo(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.tempoMemory, p);
  const int m = channel.tempoMemory;
  const int y = m & 15;
  if (channel.tick == 0) {
    if (m >= 0x20) song.tempo = static_cast<uint8_t>(m);
  } else if ((m >> 4) == 0) {
    song.tempo = static_cast<uint8_t>(song.tempo <= y + 32 ? 32 : song.tempo - y);
  } else if ((m >> 4) == 1) {
    song.tempo = static_cast<uint8_t>(song.tempo >= 255 - y ? 255 : song.tempo + y);
  }
}

void GlobalVolume(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  if (channel.tick == 0 && p <= 128) song.globalVolume = static_cast<uint8_t>(p);
}

void GlobalVolumeSlide(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  RememberOnFirstTick(channel.tick, channel.globalVolumeSlideMemory, p);
  song.globalVolume = static_cast<uint8_t>(
      ItVolumeSlide(song, song.globalVolume, channel.globalVolumeSlideMemory, 128, channel.tick));
}

void SetPan(QMODULE_IT&, IT_CHANNEL& channel, int p) {
  if (channel.tick != 0) return;
  channel.pan = channel.basePan = static_cast<uint8_t>((p + 2) >> 2);
  channel.surround = 0;
}

void Nothing(QMODULE_IT&, IT_CHANNEL&, int) {}

// Y: the pan swings around the channel's pan by the S5x waveform; the last
// swing holds once the rows of Y are over.
void Panbrello(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  if (!song.rules.panbrello) return;
  if (channel.tick == 0) {
    if (p >> 4) channel.panbrelloSpeed = static_cast<uint8_t>(p >> 4);
    if (p & 15) channel.panbrelloDepth = static_cast<uint8_t>(p & 15);
  }
  const int w = ItWaveValue(channel.panbrelloWaveform, channel.panbrelloPosition);
  channel.panbrelloOffset = static_cast<int8_t>((w * channel.panbrelloDepth) >> 5);
  channel.panbrelloPosition =
      static_cast<uint8_t>(channel.panbrelloPosition + channel.panbrelloSpeed);
}

void MidiMacro(QMODULE_IT& song, IT_CHANNEL& channel, int p) {
  if (channel.tick != 0) return;
  const IT_MACRO& macro =
      p < 0x80 ? song.midi.parametered[channel.activeMacro & 15] : song.midi.fixed[p - 0x80];
  const MACRO_FILTER change = ItMacroFilter(macro, p);
  if (change.kind == MACRO_FILTER::CUTOFF)
    channel.filterCutoff = static_cast<uint8_t>(change.value);
  if (change.kind == MACRO_FILTER::RESONANCE)
    channel.filterResonance = static_cast<uint8_t>(change.value);
}

const CommandHandler kCommands[27] = {
    Nothing,                // (no command)
    SetSpeed,               // A
    PositionJump,           // B
    PatternBreak,           // C
    VolumeSlide,            // D
    PitchSlideDown,         // E
    PitchSlideUp,           // F
    TonePortamento,         // G
    Vibrato,                // H
    Tremor,                 // I
    Arpeggio,               // J
    VibratoVolumeSlide,     // K
    PortamentoVolumeSlide,  // L
    ChannelVolume,          // M
    ChannelVolumeSlide,     // N
    SampleOffset,           // O
    PanningSlide,           // P
    Retrigger,              // Q
    Tremolo,                // R
    Special,                // S
    Tempo,                  // T
    FineVibrato,            // U
    GlobalVolume,           // V
    GlobalVolumeSlide,      // W
    SetPan,                 // X
    Panbrello,              // Y
    MidiMacro,              // Z
};

}  // namespace

void QMODULE_IT::CommandEffect(IT_CHANNEL& channel) {
  const int command = channel.cell.command;
  if (command < 1 || command > 26) return;
  kCommands[command](*this, channel, channel.cell.parameter);
}
