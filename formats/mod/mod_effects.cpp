// The MOD effect commands 0..F and E0..EF, run for every channel on every
// tick after its row step. Each handler works on the channel's base period
// and base volume, or sets the output values directly and says so through
// the period-from-effect and volume-from-effect flags.
#include <algorithm>

#include "formats/mod/mod_module.h"
#include "formats/mod/mod_tables.h"
#include "module/effect_memory.h"
#include "module/waveforms.h"

namespace {

int Hi(int info) { return info >> 4; }
int Lo(int info) { return info & 15; }

// The waveform's magnitude at a position of 256 steps per period, negative
// for its second half.
int WaveformValue(int waveform, int8_t p) { return VibratoWaveValue(waveform, (p >> 2) & 63); }

int8_t Advance(int8_t position, int step) {
  return static_cast<int8_t>(static_cast<uint8_t>(position + step));
}

int8_t ClampVolume(int volume) { return static_cast<int8_t>(std::clamp(volume, 0, 64)); }

const MOD_PLAY_RULES& Rules(const MOD_CHANNEL& c) { return c.module->rules; }

void VolumeSlide(MOD_CHANNEL& c, int info) {
  if (c.rowStart) return;
  const int change = Rules(c).volumeSlideUpFirst && Hi(info) ? Hi(info) : Hi(info) - Lo(info);
  c.baseVolume = ClampVolume(c.baseVolume + change);
}

// The index of the first period of the finetune's row at or below the
// period (the note it sounds as), -1 when there is none.
int NoteAtOrBelow(int finetune, int period) {
  for (int i = 0; i < kModNotes; i++)
    if (ModPeriodTable[finetune & 15][i] <= period) return i;
  return -1;
}

// Protracker's tone portamento slides the period itself, up to a target
// it then forgets, and sends it rounded to a semitone under glissando.
void TonePortamentoToKeptTarget(MOD_CHANNEL& c) {
  c.periodFromEffect = 1;
  const int target = c.targetPeriod;
  if (c.rowStart || target == 0) {
    c.outputPeriod = c.basePeriod;
    return;
  }
  const int step = c.tonePortamentoMemory;
  int period = c.basePeriod;
  period = period > target ? std::max(period - step, target) : std::min(period + step, target);
  if (period == target) c.targetPeriod = 0;
  c.basePeriod = static_cast<uint16_t>(period);
  c.outputPeriod = c.basePeriod;
  if (!c.glissando || !Rules(c).glissando) return;
  const int note = NoteAtOrBelow(c.finetune, period);
  c.outputPeriod = ModPeriodTable[c.finetune & 15][note < 0 ? kModNotes - 1 : note];
}

void TonePortamentoSlide(MOD_CHANNEL& c) {
  if (Rules(c).tonePortamentoKeepsTarget) {
    TonePortamentoToKeptTarget(c);
    return;
  }
  if (!c.rowStart) {
    const int step = c.tonePortamentoMemory;
    const int d = c.outputPeriod - c.targetPeriod;
    const int size = d < 0 ? -d : d;
    if (d == 0 || step > size)
      c.outputPeriod = c.targetPeriod;
    else
      c.outputPeriod = static_cast<uint16_t>(d > 0 ? c.outputPeriod - step : c.outputPeriod + step);
  }
  // On tick 0 the output period still holds the pitch of the previous tick,
  // so this keeps the old note sounding where the slide begins.
  c.basePeriod = c.outputPeriod;
  c.periodFromEffect = 1;
}

void Vibrato(MOD_CHANNEL& c) {
  // Protracker sets the plain period on a row's first tick.
  if (c.rowStart && Rules(c).modulationFromSecondTick) return;
  const int delta =
      (WaveformValue(c.waveformControl & 15, c.vibratoPosition) * c.vibratoDepth) >> 7;
  c.outputPeriod =
      static_cast<uint16_t>(c.vibratoPosition >= 0 ? c.basePeriod + delta : c.basePeriod - delta);
  if (!c.rowStart) c.vibratoPosition = Advance(c.vibratoPosition, c.vibratoSpeed4);
  c.periodFromEffect = 1;
}

// Protracker's arpeggio table: its three octaves of the finetune's
// periods and a 0 after them, 37 entries in all, read round from the top.
int ProtrackerArpeggioPeriod(int finetune, int index) {
  constexpr int kOctaves = 12;  // the player's table starts an octave lower
  constexpr int kEntries = 37;
  index %= kEntries;
  return index == kEntries - 1 ? 0 : ModPeriodTable[finetune & 15][kOctaves + index];
}

// Protracker finds the note in the period sounding, the first of its table
// at or below it (the 0 past the top for any period under it), and counts
// on from there; the 0 keeps the period of the tick before.
void ArpeggioFromPeriod(MOD_CHANNEL& c, int info) {
  const int phase = c.tick % 3;
  const int step = phase == 1 ? Hi(info) : phase == 2 ? Lo(info) : 0;
  if (step == 0) return;
  c.periodFromEffect = 1;
  int note = 0;
  while (ProtrackerArpeggioPeriod(c.finetune, note) > c.basePeriod) note++;
  const int period = ProtrackerArpeggioPeriod(c.finetune, note + step);
  if (period) c.outputPeriod = static_cast<uint16_t>(period);
}

// 0
void Arpeggio(MOD_CHANNEL& c, int info) {
  if (!info) return;
  if (Rules(c).arpeggioFromPeriod) {
    ArpeggioFromPeriod(c, info);
    return;
  }
  int n = c.note;
  if (c.tick % 3 == 1) n += Hi(info);
  if (c.tick % 3 == 2) n += Lo(info);
  // Past the table's top note the arpeggio holds that note.
  if (n > kModNotes - 1) n = kModNotes - 1;
  c.outputPeriod = ModPeriodTable[c.finetune & 15][n];
  c.periodFromEffect = 1;
}

// Protracker keeps slides between periods 113 and 856 (B-3 and C-1); the
// player's periods are plain 16-bit values.
void SlidePeriod(MOD_CHANNEL& c, int by) {
  int period = c.basePeriod + by;
  if (Rules(c).periodLimits) period = by < 0 ? std::max(period, 113) : std::min(period, 856);
  c.basePeriod = static_cast<uint16_t>(period);
}

int PortamentoStep(MOD_CHANNEL& c, int info) {
  if (Rules(c).portamentoWithoutMemory) return info;
  return Remember(c.portamentoMemory, info);
}

// 1, 2
void PortamentoUp(MOD_CHANNEL& c, int info) {
  const int step = PortamentoStep(c, info);
  if (!c.rowStart) SlidePeriod(c, -step);
}

void PortamentoDown(MOD_CHANNEL& c, int info) {
  const int step = PortamentoStep(c, info);
  if (!c.rowStart) SlidePeriod(c, step);
}

// 3
void TonePortamento(MOD_CHANNEL& c, int info) {
  c.startRequest = 0;
  Remember(c.tonePortamentoMemory, info);
  TonePortamentoSlide(c);
}

// 4
void VibratoEffect(MOD_CHANNEL& c, int info) {
  if (Lo(info)) c.vibratoDepth = static_cast<uint8_t>(Lo(info));
  if (Hi(info)) c.vibratoSpeed4 = static_cast<uint8_t>(Hi(info) * 4);
  Vibrato(c);
}

// 5: the start request stays, so a note here restarts at the old pitch
// (Protracker slides to it as 3 does).
void TonePortamentoVolumeSlide(MOD_CHANNEL& c, int info) {
  if (Rules(c).tonePortamentoKeepsTarget) c.startRequest = 0;
  TonePortamentoSlide(c);
  VolumeSlide(c, info);
}

// 6
void VibratoVolumeSlide(MOD_CHANNEL& c, int info) {
  Vibrato(c);
  VolumeSlide(c, info);
}

// 7
void Tremolo(MOD_CHANNEL& c, int info) {
  if (Lo(info)) c.tremoloDepth = static_cast<uint8_t>(Lo(info));
  if (Hi(info)) c.tremoloSpeed4 = static_cast<uint8_t>(Hi(info) * 4);
  // Protracker sets the plain volume on a row's first tick.
  if (c.rowStart && Rules(c).modulationFromSecondTick) return;
  c.volumeFromEffect = 1;
  // Protracker's ramp takes its half from the vibrato position.
  const int waveform = (c.waveformControl >> 4) & 3;
  const bool vibratoHalf = waveform == 1 && Rules(c).tremoloRampFollowsVibrato;
  int value = WaveformValue(waveform, c.tremoloPosition);
  if (vibratoHalf && (c.vibratoPosition < 0) != (c.tremoloPosition < 0)) value = 255 - value;
  const int delta = (value * c.tremoloDepth) >> 6;
  c.outputVolume =
      ClampVolume(c.tremoloPosition >= 0 ? c.baseVolume + delta : c.baseVolume - delta);
  if (!c.rowStart) c.tremoloPosition = Advance(c.tremoloPosition, c.tremoloSpeed4);
}

// 8
void SetPan(MOD_CHANNEL& c, int info) {
  if (!Rules(c).amigaChannelSides) c.pan = static_cast<uint8_t>(info);
}

// Protracker's 9xx moves the channel's sample start, or leaves one word
// to play once it would pass the end.
void ShiftSampleStart(MOD_CHANNEL& c) {
  const uint32_t length = c.module->samples[c.sample].length;
  const uint32_t remaining = c.startPastEnd ? 2 : length - std::min(c.startShift, length);
  if (c.sampleOffsetMemory < remaining)
    c.startShift += c.sampleOffsetMemory;
  else
    c.startPastEnd = 1;
}

// 9: Protracker moves the start before a note starts and again after it.
void SampleOffset(MOD_CHANNEL& c, int info) {
  if (!Rules(c).sampleOffsetMovesStart) {
    c.sampleOffset = Remember(c.sampleOffsetMemory, info * 256);
    return;
  }
  Remember(c.sampleOffsetMemory, info * 256);
  if (!c.rowRead) return;
  ShiftSampleStart(c);
  c.sampleOffset = c.startShift;
  c.offsetPastEnd = c.startPastEnd;
  if (c.rowNote) ShiftSampleStart(c);
}

// B: clears a break set to its left on the same tick.
void PositionJump(MOD_CHANNEL& c, int info) {
  QMODULE_MOD& m = *c.module;
  if (m.repeats.Delaying()) return;
  m.requests.row = 0;
  m.requests.position = static_cast<uint16_t>(info + 1);
}

// C
void SetVolume(MOD_CHANNEL& c, int info) {
  if (c.rowStart) c.baseVolume = ClampVolume(info);
}

// D: the info byte is two decimal digits.
void PatternBreak(MOD_CHANNEL& c, int info) {
  QMODULE_MOD& m = *c.module;
  if (!m.repeats.Delaying()) m.requests.row = static_cast<uint16_t>(Hi(info) * 10 + Lo(info) + 1);
}

// F
void SetSpeedOrTempo(MOD_CHANNEL& c, int info) {
  QMODULE_MOD& m = *c.module;
  if (c.tick || m.repeats.Delaying()) return;
  if (info >= 32)
    m.tempo = static_cast<uint8_t>(info);
  else if (info)
    m.speed = static_cast<uint8_t>(info);
}

// E1, E2
void FinePortamentoUp(MOD_CHANNEL& c, int y) {
  if (!c.tick) SlidePeriod(c, -y);
}

void FinePortamentoDown(MOD_CHANNEL& c, int y) {
  if (!c.tick) SlidePeriod(c, y);
}

// E3: only Protracker's own rules know it.
void Glissando(MOD_CHANNEL& c, int y) { c.glissando = static_cast<uint8_t>(y); }

// E4, E7
void VibratoWaveform(MOD_CHANNEL& c, int y) {
  c.waveformControl = static_cast<uint8_t>((c.waveformControl & 0xF0) | y);
}

void TremoloWaveform(MOD_CHANNEL& c, int y) {
  c.waveformControl = static_cast<uint8_t>((c.waveformControl & 0x0F) | (y << 4));
}

// E5: lasts until the next sample number; later notes ignore it.
// Protracker's retunes only a note of its own row.
void SetFinetune(MOD_CHANNEL& c, int y) {
  if (c.tick) return;
  c.finetune = static_cast<uint8_t>(y);
  if (Rules(c).notesUseChannelFinetune && !c.rowNote) return;
  c.basePeriod = ModPeriodTable[y][c.note];
}

// Protracker's E6x: each channel has its loop, and the jump waits for the
// row's end.
void ChannelPatternLoop(MOD_CHANNEL& c, int y) {
  QMODULE_MOD& m = *c.module;
  if (y == 0) {
    c.loopRow = static_cast<uint8_t>(m.row);
    return;
  }
  if (c.loopCount == 0)
    c.loopCount = static_cast<uint8_t>(y);
  else if (--c.loopCount == 0)
    return;
  m.loopJump = c.loopRow;
}

// E6: jumping to the loop row makes the next new row the loop's first.
void PatternLoop(MOD_CHANNEL& c, int y) {
  QMODULE_MOD& m = *c.module;
  // A pattern delay's repeats count no loop pass: the row was read once.
  if (!c.rowStart) return;
  if (Rules(c).patternLoopPerChannel)
    ChannelPatternLoop(c, y);
  else
    m.repeats.Loop(m.row, y);
}

// Protracker restarts on the row's ticks that y divides; on tick 0 a note
// of the row has started the sample already.
void RetriggerOnMultiples(MOD_CHANNEL& c, int y) {
  if (c.tick % y != 0 || (c.tick == 0 && c.rowNote)) return;
  c.startRequest = 1;
  if (!Rules(c).sampleOffsetMovesStart) return;
  c.sampleOffset = c.startShift;
  c.offsetPastEnd = c.startPastEnd;
}

// E9
void Retrigger(MOD_CHANNEL& c, int y) {
  if (!y) return;
  if (Rules(c).retriggerOnTickMultiples) {
    RetriggerOnMultiples(c, y);
    return;
  }
  if (c.retriggerCountdown == 0) {
    c.startRequest = 1;
    c.retriggerCountdown = static_cast<uint8_t>(y);
  }
  c.retriggerCountdown--;
}

// EA, EB
void FineVolumeUp(MOD_CHANNEL& c, int y) {
  if (!c.tick) c.baseVolume = ClampVolume(c.baseVolume + y);
}

void FineVolumeDown(MOD_CHANNEL& c, int y) {
  if (!c.tick) c.baseVolume = ClampVolume(c.baseVolume - y);
}

// EC
void NoteCut(MOD_CHANNEL& c, int y) {
  if (c.tick >= y) c.baseVolume = 0;
}

// ED: at or past the speed the note never sounds. Protracker starts only a
// note of the row, and sets no period before it does.
void NoteDelay(MOD_CHANNEL& c, int y) {
  if (!Rules(c).noteDelayNeedsNote) {
    c.startRequest = c.tick == y;
    return;
  }
  c.startRequest = c.tick == y && c.rowNote;
  if (c.tick < y) c.periodFromEffect = 1;
}

// EE: the row plays y + 1 times, its notes only the first time.
void PatternDelay(MOD_CHANNEL& c, int y) {
  QMODULE_MOD& m = *c.module;
  if (!c.tick) m.repeats.Delay(y);
}

void NoEffect(MOD_CHANNEL&, int) {}

using Handler = void (*)(MOD_CHANNEL&, int);

void Extended(MOD_CHANNEL& c, int info) {
  static constexpr Handler kExtended[16] = {
      NoEffect,            // E0
      FinePortamentoUp,    // E1
      FinePortamentoDown,  // E2
      Glissando,           // E3
      VibratoWaveform,     // E4
      SetFinetune,         // E5
      PatternLoop,         // E6
      TremoloWaveform,     // E7
      NoEffect,            // E8
      Retrigger,           // E9
      FineVolumeUp,        // EA
      FineVolumeDown,      // EB
      NoteCut,             // EC
      NoteDelay,           // ED
      PatternDelay,        // EE
      NoEffect,            // EF
  };
  kExtended[Hi(info)](c, Lo(info));
}

constexpr Handler kEffects[16] = {
    Arpeggio,                   // 0
    PortamentoUp,               // 1
    PortamentoDown,             // 2
    TonePortamento,             // 3
    VibratoEffect,              // 4
    TonePortamentoVolumeSlide,  // 5
    VibratoVolumeSlide,         // 6
    Tremolo,                    // 7
    SetPan,                     // 8
    SampleOffset,               // 9
    VolumeSlide,                // A
    PositionJump,               // B
    SetVolume,                  // C
    PatternBreak,               // D
    Extended,                   // E
    SetSpeedOrTempo,            // F
};

}  // namespace

void ModEffectStep(MOD_CHANNEL& channel, int effect, int info) {
  channel.periodFromEffect = 0;
  channel.volumeFromEffect = 0;
  kEffects[effect & 15](channel, info);
  if (!channel.periodFromEffect) channel.outputPeriod = channel.basePeriod;
  if (!channel.volumeFromEffect) channel.outputVolume = channel.baseVolume;
}
