// The S3M effect commands A..V, run for every voice on every tick after the
// row step. Handlers take the song, the voice and the info byte.
#include <algorithm>
#include <cstdlib>

#include "formats/s3m/s3m_module.h"
#include "formats/s3m/s3m_tables.h"
#include "module/effect_memory.h"
#include "module/retrigger_volume.h"
#include "module/volume_slide.h"
#include "module/waveforms.h"

namespace {

using EffectHandler = void (*)(QMODULE_S3M& song, S3M_CHANNEL& channel, int x);

// The tracker's square goes both ways, and its ramp starts at 0 and falls
// (the pitch rises) for half a cycle before it jumps to the top.
int TrackerWaveform(int number, uint8_t position) {
  switch (number & 3) {
    case 0: return SineWaveTable[position];
    case 1: return -RampTable[(position + 128) & 255];
    case 2: return position < 128 ? 64 : -64;
    default: return (std::rand() & 127) - 64;
  }
}

int Waveform(const QMODULE_S3M& song, int number, uint8_t position) {
  if (song.rules.trackerWaveforms) return TrackerWaveform(number, position);
  switch (number) {
    case 0: return SineWaveTable[position];
    case 1: return RampTable[position];
    case 2: return SquareWaveTable[position];
    default: return (std::rand() & 127) - 64;
  }
}

// --- shared steps --------------------------------------------------------

// The tracker's reading: fine slides first, then down before up.
int TrackerVolumeSlide(const QMODULE_S3M& song, int volume, int m, int tick) {
  const int x = m >> 4;
  const int y = m & 15;
  if (y == 15 && x != 0) return tick == 0 ? std::min(volume + x, 64) : volume;
  if (x == 15 && y != 0) return tick == 0 ? std::max(volume - y, 0) : volume;
  // D0F and DF0 slide on the row's first tick as on every other.
  if (tick == 0 && !song.fastSlides && m != 0x0F && m != 0xF0) return volume;
  return y != 0 ? std::max(volume - y, 0) : std::min(volume + x, 64);
}

// D0F and DF0 slide on the row's first tick as on every other.
void VolumeSlide(const QMODULE_S3M& song, S3M_CHANNEL& channel) {
  const int m = channel.volumeSlideMemory;
  if (song.rules.trackerVolumeSlides) {
    channel.baseVolume =
        static_cast<int8_t>(TrackerVolumeSlide(song, channel.baseVolume, m, channel.tick));
    return;
  }
  const int tick = m == 0x0F || m == 0xF0 ? 1 : channel.tick;
  channel.baseVolume = static_cast<int8_t>(::VolumeSlide(channel.baseVolume, m, 64, tick));
}

// E adds (direction 1), F subtracts; no limits, the period wraps in 16 bits,
// unless the tracker's limits hold: then E stops at the highest period and
// F cuts the note where it would reach 0.
void Portamento(const QMODULE_S3M& song, S3M_CHANNEL& channel, int direction, int m) {
  const int high = m >> 4;
  const int low = m & 15;
  int change = 0;
  if (channel.tick == 0) {
    if (high == 15)
      change = low * 4;
    else if (high == 14)
      change = low;
  } else if (high <= 13) {
    change = m * 4;
  }
  const int period = channel.basePeriod + direction * change;
  if (song.amigaLimits) {
    channel.basePeriod =
        static_cast<uint16_t>(std::clamp(period, kS3mAmigaLowestPeriod, kS3mAmigaHighestPeriod));
  } else if (!song.rules.periodLimits) {
    channel.basePeriod = static_cast<uint16_t>(period);
  } else if (period <= 0) {
    channel.basePeriod = 0;
    channel.stopRequest = 1;
  } else {
    channel.basePeriod = static_cast<uint16_t>(std::min(period, kS3mHighestPeriod));
  }
}

// With glissando on, the first note at or above the slid pitch.
void Glissando(const QMODULE_S3M& song, S3M_CHANNEL& channel) {
  if (!song.rules.glissandoAndFinetune || !channel.glissando || channel.c2Speed == 0) return;
  for (int k = 0; k < 12 * 10; k++) {
    const uint16_t period = S3mPeriod(song.noteTable, k / 12, k % 12, channel.c2Speed);
    if (period <= channel.basePeriod) {
      channel.outputPeriod = period;
      channel.periodFromEffect = 1;
      return;
    }
  }
}

void TonePortamento(const QMODULE_S3M& song, S3M_CHANNEL& channel) {
  Glissando(song, channel);
  if (channel.targetPeriod == 0 || channel.tick == 0) return;
  const int step = channel.portamentoMemory;
  const int base = channel.basePeriod;
  const int target = channel.targetPeriod;
  if (target >= base)
    channel.basePeriod = static_cast<uint16_t>(step >= target - base ? target : base + step);
  else
    channel.basePeriod = static_cast<uint16_t>(step >= base - target ? target : base - step);
  Glissando(song, channel);
}

void RememberVibrato(S3M_CHANNEL& channel, int x) {
  if (channel.tick != 0) return;
  // Each nibble is remembered separately, so 0x40 changes the speed and keeps the depth.
  if (x & 15) channel.vibratoDepth = static_cast<uint8_t>(x & 15);
  if (x >> 4) channel.vibratoSpeed = static_cast<uint8_t>(x >> 4);
}

void Vibrato(const QMODULE_S3M& song, S3M_CHANNEL& channel, int depthFactor) {
  channel.periodFromEffect = 1;
  const int w = Waveform(song, channel.waveformControl & 3, channel.vibratoPosition);
  const int offset = ((w * (channel.vibratoDepth * depthFactor)) >> 7) * 4;
  channel.outputPeriod = static_cast<uint16_t>(channel.basePeriod + offset);
  if (channel.tick != 0)
    channel.vibratoPosition =
        static_cast<uint8_t>(channel.vibratoPosition + channel.vibratoSpeed * 4);
}

constexpr int kRetriggerTwoThirds = 6;

// The tracker's "two thirds" is five eighths, rounded.
void ApplyRetriggerVolume(const QMODULE_S3M& song, S3M_CHANNEL& channel) {
  const int v = song.rules.retriggerFiveEighths && channel.retriggerAction == kRetriggerTwoThirds
                    ? (channel.baseVolume * 5 + 4) / 8
                    : MultiRetriggerVolumeChange(channel.retriggerAction, channel.baseVolume);
  channel.baseVolume = static_cast<int8_t>(std::clamp(v, 0, 64));
}

// --- A..V ----------------------------------------------------------------

void SetSpeed(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  if (channel.tick == 0 && x != 0) song.speed = static_cast<uint8_t>(x);
}

void PositionJump(QMODULE_S3M& song, S3M_CHANNEL&, int x) {
  // Stored one higher, so that a jump to position 0 is still a non-zero request; 255 wraps to 0.
  song.requests.position = static_cast<uint8_t>(x + 1);
}

// The tracker reads the break's row as two decimal digits (C12 is row
// 12), and does not break to a row past the pattern's last.
void PatternBreak(QMODULE_S3M& song, S3M_CHANNEL&, int x) {
  if (song.rules.patternBreakInDecimal) {
    x = (x >> 4) * 10 + (x & 15);
    if (x > kS3mRows - 1) return;
  }
  song.requests.row = static_cast<uint8_t>(x + 1);
}

void VolumeSlideCommand(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.volumeSlideMemory, x);
  VolumeSlide(song, channel);
}

// The tracker's slide right after an arpeggio starts from the last note
// the arpeggio played, unless the row brings a note of its own.
void SlideFromArpeggio(const QMODULE_S3M& song, S3M_CHANNEL& channel) {
  if (song.rules.slideFromArpeggioNote && channel.tick == 0 && channel.arpeggioSounded &&
      !channel.startRequest)
    channel.basePeriod = channel.outputPeriod;
}

// With the shared memory x already holds the recalled value, and E and F
// leave G's speed alone.
void PortamentoDown(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  SlideFromArpeggio(song, channel);
  if (song.rules.sharedEffectMemory) return Portamento(song, channel, 1, x);
  RememberOnFirstTick(channel.tick, channel.portamentoMemory, x);
  Portamento(song, channel, 1, channel.portamentoMemory);
}

void PortamentoUp(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  SlideFromArpeggio(song, channel);
  if (song.rules.sharedEffectMemory) return Portamento(song, channel, -1, x);
  RememberOnFirstTick(channel.tick, channel.portamentoMemory, x);
  Portamento(song, channel, -1, channel.portamentoMemory);
}

void TonePortamentoCommand(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.portamentoMemory, x * 4);
  if (song.rules.sharedEffectMemory) RememberOnFirstTick(channel.tick, channel.sharedMemory, x);
  TonePortamento(song, channel);
}

void VibratoCommand(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberVibrato(channel, x);
  Vibrato(song, channel, 4);
}

// A count past a shorter new cycle wraps into it, or with the tracker's
// rule starts the cycle over.
void Tremor(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.tremorMemory, x);
  const int on = (channel.tremorMemory >> 4) + 1;
  const int off = (channel.tremorMemory & 15) + 1;
  if (!song.rules.noteRestartsTremor)
    channel.tremorCounter = static_cast<uint8_t>(channel.tremorCounter % (on + off));
  else if (channel.tremorCounter >= on + off)
    channel.tremorCounter = 0;
  channel.outputVolume = channel.tremorCounter < on ? channel.baseVolume : 0;
  channel.tremorCounter++;
  channel.volumeFromEffect = 1;
}

// Works from the note itself, not from the slid base period.
void Arpeggio(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.arpeggioMemory, x);
  if (channel.arpeggioMemory == 0 || channel.c2Speed == 0) return;
  int k = (channel.note >> 4) * 12 + (channel.note & 15);
  switch (channel.tick % 3) {
    case 1: k += channel.arpeggioMemory >> 4; break;
    case 2: k += channel.arpeggioMemory & 15; break;
    default: break;
  }
  channel.outputPeriod = S3mPeriod(song.noteTable, k / 12, k % 12, channel.c2Speed);
  channel.periodFromEffect = 1;
  channel.arpeggioSounded = 1;
}

void VibratoVolumeSlide(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.volumeSlideMemory, x);
  Vibrato(song, channel, 4);
  VolumeSlide(song, channel);
}

void TonePortamentoVolumeSlide(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.volumeSlideMemory, x);
  TonePortamento(song, channel);
  VolumeSlide(song, channel);
}

void SampleOffset(QMODULE_S3M&, S3M_CHANNEL& channel, int x) {
  if (channel.tick == 0 && x != 0) channel.sampleOffset = static_cast<uint32_t>(x) * 256;
  // Set even when the info is 0 and the old offset stays; EffectStep clears it before the next
  // command.
  channel.offsetGiven = 1;
}

// The tracker changes the volume on a retrigger of the row's first tick
// too, unless the row's own note starts there.
void Retrigger(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  const bool noteStarts = channel.startRequest != 0;
  if (x & 15) {
    channel.retriggerAction = static_cast<uint8_t>(x >> 4);
    channel.retriggerInterval = static_cast<uint8_t>(x & 15);
  }
  if (x >> 4) channel.retriggerAction = static_cast<uint8_t>(x >> 4);
  if (channel.retriggerInterval == 0) return;
  if (channel.retriggerCountdown == 0) {
    channel.retriggerStart = !noteStarts;
    channel.startRequest = 1;
    channel.retriggerCountdown = channel.retriggerInterval;
    if (channel.tick != 0 || (song.rules.retriggerVolumeOnFirstTick && !noteStarts))
      ApplyRetriggerVolume(song, channel);
  }
  channel.retriggerCountdown--;
}

void Tremolo(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  if (channel.tick == 0) {
    if (x & 15) channel.tremoloDepth = static_cast<uint8_t>(x & 15);
    if (x >> 4) channel.tremoloSpeed4 = static_cast<uint8_t>((x >> 4) * 4);
  }
  channel.volumeFromEffect = 1;
  const int w = Waveform(song, channel.waveformControl >> 4, channel.tremoloPosition);
  const int v = channel.baseVolume + ((w * channel.tremoloDepth) >> 7) * 4;
  channel.outputVolume = static_cast<int8_t>(std::clamp(v, 0, 64));
  if (channel.tick != 0)
    channel.tremoloPosition = static_cast<uint8_t>(channel.tremoloPosition + channel.tremoloSpeed4);
}

constexpr int kLowestTempo = 32;

void TempoSlide(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberOnFirstTick(channel.tick, channel.tempoMemory, x);
  const int m = channel.tempoMemory;
  if (m >= kLowestTempo) {
    if (channel.tick == 0) song.tempo = static_cast<uint8_t>(m);
  } else if (channel.tick != 0) {
    const int change = m >> 4 ? m & 15 : -(m & 15);
    song.tempo = static_cast<uint8_t>(std::clamp(song.tempo + change, kLowestTempo, 255));
  }
}

void SetTempo(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  if (song.rules.tempoSlides) return TempoSlide(song, channel, x);
  if (channel.tick == 0 && x >= kLowestTempo) song.tempo = static_cast<uint8_t>(x);
}

void FineVibrato(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  RememberVibrato(channel, x);
  Vibrato(song, channel, 1);
}

void GlobalVolume(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  // Values above 64 are ignored, not limited to 64.
  if (channel.tick == 0 && x <= 64) song.globalVolume = static_cast<uint8_t>(x);
}

// --- S: special commands, value in the low nibble --------------------------

void SetGlissando(const QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  if (song.rules.glissandoAndFinetune) channel.glissando = value != 0;
}

// The new C2 speed retunes the note: the one playing, or the one slid to.
void SetFinetune(const QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  if (!song.rules.glissandoAndFinetune || channel.tick != 0) return;
  channel.c2Speed = FinetuneC2SpeedTable[value];
  if (channel.basePeriod == 0) return;
  const int note = channel.note & 15;
  if (note > 11) return;
  const uint16_t period = S3mPeriod(song.noteTable, channel.note >> 4, note, channel.c2Speed);
  // A slide under way goes on to the retuned note from where it is.
  if (channel.basePeriod == channel.targetPeriod) channel.basePeriod = period;
  channel.targetPeriod = period;
}

void SetVibratoWaveform(S3M_CHANNEL& channel, int value) {
  channel.waveformControl = static_cast<uint8_t>((channel.waveformControl & 0xF0) | value);
}

void SetTremoloWaveform(S3M_CHANNEL& channel, int value) {
  channel.waveformControl = static_cast<uint8_t>((channel.waveformControl & 0x0F) | (value << 4));
}

// A song without the stereo bit starts in the middle, but S8x still pans.
void SetPan(const QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  const int step = song.rules.trackerPanning ? kS3mTrackerPanStep : 16;
  channel.pan = static_cast<uint8_t>(value * step);
}

// The loop state is the song's. In the tracker a loop that has run its
// course marks the row after it as the next loop's start.
void PatternLoop(QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  if (channel.tick != 0) return;
  song.repeats.Loop(song.row, value);
  if (song.rules.loopRestartsAfterLoop && value != 0 && song.repeats.loopCount == 0)
    song.repeats.loopRow = static_cast<int16_t>(song.row);
}

// The tracker's cut silences the voice but keeps the volume for the next
// note; on a Gravis UltraSound the voice stops.
void NoteCut(const QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  if (value == 0 && song.rules.noteCutZeroIgnored) return;
  if (channel.tick < value) return;
  if (!song.rules.noteCutMutesUntilNote || !song.screamTracker) {
    channel.baseVolume = 0;
  } else if (!channel.muted) {
    channel.muted = kS3mMutedByCut;
    if (!song.soundBlaster) channel.stopRequest = 1;
  }
}

// When the delay holds the whole cell, the note starts itself on its tick.
void NoteDelay(const QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  if (!song.rules.noteDelayHoldsTheCell) channel.startRequest = channel.tick == value;
}

// The request is cleared at each row start, so one still standing came from
// an earlier channel of this row.
void PatternDelay(QMODULE_S3M& song, S3M_CHANNEL& channel, int value) {
  if (channel.tick != 0) return;
  if (song.rules.firstPatternDelayWins && song.repeats.delayRequest != 0) return;
  song.repeats.Delay(value);
}

void Special(QMODULE_S3M& song, S3M_CHANNEL& channel, int x) {
  const int value = x & 15;
  switch (x >> 4) {
    case 0x1: SetGlissando(song, channel, value); break;
    case 0x2: SetFinetune(song, channel, value); break;
    case 0x3: SetVibratoWaveform(channel, value); break;
    case 0x4: SetTremoloWaveform(channel, value); break;
    case 0x8: SetPan(song, channel, value); break;
    case 0xB: PatternLoop(song, channel, value); break;
    case 0xC: NoteCut(song, channel, value); break;
    case 0xD: NoteDelay(song, channel, value); break;
    case 0xE: PatternDelay(song, channel, value); break;
    default: break;  // S0, S5..S7, S9, SA, SF do nothing
  }
}

constexpr int kHandledCommands = 22;  // A..V
constexpr int kArpeggioCommand = 10;  // J

// Indexed by the command number, A = 1 to V = 22, so the order of the entries must not change.
const EffectHandler EffectTable[kHandledCommands + 1] = {
    nullptr,                    // 0: none
    SetSpeed,                   // A
    PositionJump,               // B
    PatternBreak,               // C
    VolumeSlideCommand,         // D
    PortamentoDown,             // E
    PortamentoUp,               // F
    TonePortamentoCommand,      // G
    VibratoCommand,             // H
    Tremor,                     // I
    Arpeggio,                   // J
    VibratoVolumeSlide,         // K
    TonePortamentoVolumeSlide,  // L
    nullptr,                    // M
    nullptr,                    // N
    SampleOffset,               // O
    nullptr,                    // P
    Retrigger,                  // Q
    Tremolo,                    // R
    Special,                    // S
    SetTempo,                   // T
    FineVibrato,                // U
    GlobalVolume,               // V
};

// The commands that recall the one shared value when given 0: D E F I J K
// L Q R S. G stores into it but keeps its own speed; O keeps its offset; H
// and U keep their own speed and depth.
constexpr uint32_t kSharedMemoryCommands = 1u << 4 | 1u << 5 | 1u << 6 | 1u << 9 | 1u << 10 |
                                           1u << 11 | 1u << 12 | 1u << 17 | 1u << 18 | 1u << 19;

}  // namespace

void QMODULE_S3M::EffectStep(S3M_CHANNEL& channel, int command, int info) {
  channel.periodFromEffect = 0;
  channel.volumeFromEffect = 0;
  channel.offsetGiven = 0;
  if (rules.sharedEffectMemory && command >= 0 && command <= kHandledCommands &&
      (kSharedMemoryCommands >> command & 1)) {
    if (info != 0)
      channel.sharedMemory = static_cast<uint8_t>(info);
    else
      info = channel.sharedMemory;
  }
  if (command >= 0 && command <= kHandledCommands && EffectTable[command])
    EffectTable[command](*this, channel, info);
  if (command != kArpeggioCommand) channel.arpeggioSounded = 0;
  if (!channel.periodFromEffect) channel.outputPeriod = channel.basePeriod;
  if (!channel.volumeFromEffect) channel.outputVolume = channel.baseVolume;
}
