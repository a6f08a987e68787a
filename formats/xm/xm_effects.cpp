// The XM volume column and effects 0..Z with the E subcommands, for one
// channel on one tick. Tick 0 is the first tick of a row; the handlers only
// change channel and song state, and the voice update turns it into driver
// calls at the end of the tick.
#include "formats/xm/xm_module.h"
#include "module/retrigger_volume.h"
#include "module/waveforms.h"

namespace {

enum Effect {
  kArpeggio = 0x00,
  kPortamentoUp = 0x01,
  kPortamentoDown = 0x02,
  kTonePortamento = 0x03,
  kVibrato = 0x04,
  kTonePortamentoVolumeSlide = 0x05,
  kVibratoVolumeSlide = 0x06,
  kTremolo = 0x07,
  kSetPanning = 0x08,
  kSampleOffset = 0x09,
  kVolumeSlide = 0x0A,        // A
  kPositionJump = 0x0B,       // B
  kSetVolume = 0x0C,          // C
  kPatternBreak = 0x0D,       // D
  kExtended = 0x0E,           // E
  kSpeedBpm = 0x0F,           // F
  kGlobalVolume = 0x10,       // G
  kGlobalVolumeSlide = 0x11,  // H
  kKeyOff = 0x14,             // K
  kEnvelopePosition = 0x15,   // L
  kPanningSlide = 0x19,       // P
  kMultiRetrigger = 0x1B,     // R
  kTremor = 0x1D,             // T
  kExtraFine = 0x21,          // X
  kFilter = 0x23,             // Z
};

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void SetVolume(XM_CHANNEL& channel, int volume) {
  channel.volume = channel.outputVolume = static_cast<uint8_t>(Clamp(volume, 0, 64));
}

void SetPeriod(XM_CHANNEL& channel, int period) {
  channel.period = channel.outputPeriod = ClampXmPeriod(period);
}

// A memory keeps the last non-zero parameter; 0 means "use the memory".
uint8_t Remember(uint8_t& memory, int parameter) {
  if (parameter != 0) memory = static_cast<uint8_t>(parameter);
  return memory;
}

void VolumeSlide(XM_CHANNEL& channel, int parameter) {
  // Up wins when both halves are set.
  if (parameter & 0xF0) parameter &= 0xF0;
  SetVolume(channel, channel.volume + (parameter >> 4) - (parameter & 15));
}

void TonePortamentoStep(XM_CHANNEL& channel) {
  const int target = channel.portamentoTarget;
  const int period = channel.period;
  if (target == 0 || target == period) return;
  const int step = channel.tonePortamentoSpeed * 4;
  int moved;
  if (period < target)
    moved = target - period < step ? target : period + step;
  else
    moved = period - target < step ? target : period - step;
  SetPeriod(channel, moved);
}

// Vibrato and tremolo magnitude 0..255; waveform 3 plays as the square.
int WaveValue(int waveform, int position) {
  const int i = position & 31;
  switch (waveform & 3) {
    case 0:
      return VibratoSineTable[i];
    case 1:
      return (position & 32) ? 255 - i * 8 : i * 8;
    default:
      return 255;
  }
}

void VibratoStep(XM_CHANNEL& channel) {
  const int delta =
      ((WaveValue(channel.vibratoWaveform, channel.vibratoPosition) * channel.vibratoDepth) >> 7) *
      4;
  const int sign = (channel.vibratoPosition & 32) ? -1 : 1;
  channel.outputPeriod = ClampXmPeriod(channel.period + sign * delta);
  if (channel.tick != 0)
    channel.vibratoPosition =
        static_cast<uint8_t>((channel.vibratoPosition + channel.vibratoSpeed) & 63);
}

void TremoloStep(XM_CHANNEL& channel) {
  const int delta =
      (WaveValue(channel.tremoloWaveform, channel.tremoloPosition) * channel.tremoloDepth) >> 6;
  const int sign = (channel.tremoloPosition & 32) ? -1 : 1;
  channel.outputVolume = static_cast<uint8_t>(Clamp(channel.volume + sign * delta, 0, 64));
  channel.tremoloPosition =
      static_cast<uint8_t>((channel.tremoloPosition + channel.tremoloSpeed) & 63);
}

void MultiRetriggerStep(XM_CHANNEL& channel) {
  if (channel.retriggerInterval == 0) return;
  if (++channel.retriggerCounter < channel.retriggerInterval) return;
  channel.trigger = 1;
  channel.retriggerCounter = 0;
  SetVolume(channel, MultiRetriggerVolumeChange(channel.retriggerVolumeType, channel.volume));
}

void TremorStep(XM_CHANNEL& channel) {
  const int on = (channel.tremorMemory >> 4) + 1;
  const int off = (channel.tremorMemory & 15) + 1;
  channel.tremorCounter = static_cast<uint8_t>(channel.tremorCounter % (on + off));
  channel.outputVolume =
      channel.tremorCounter < on ? static_cast<uint8_t>(Clamp(channel.volume, 0, 64)) : 0;
  channel.tremorCounter++;
}

void ArpeggioStep(const QMODULE_XM& song, XM_CHANNEL& channel, int parameter) {
  const int t = channel.tick % 3;
  const int add = t == 1 ? parameter >> 4 : t == 2 ? parameter & 15 : 0;
  const int note = channel.note + add + channel.sample->relativeNote;
  channel.outputPeriod = ClampXmPeriod(song.GetPeriod(note, channel.finetune));
  channel.restore = 1;
}

void PanningSlideRight(XM_CHANNEL& channel, int x) {
  channel.panning = x >= 255 - channel.panning ? 255 : static_cast<uint8_t>(channel.panning + x);
}

void SetEnvelopePosition(uint16_t& position, const XM_ENVELOPE& envelope, int value) {
  // Without a table the position is never read; keep it at its start.
  position = envelope.On()
                 ? static_cast<uint16_t>(value < envelope.LastTick() ? value : envelope.LastTick())
                 : 0;
}

}  // namespace

void QMODULE_XM::HandleVolumeColumn(XM_CHANNEL& channel, int volume) {
  const int x = volume & 15;
  const bool first = channel.tick == 0;
  if (volume >= 0x10 && volume <= 0x50) {
    if (first) SetVolume(channel, volume - 0x10);
    return;
  }
  switch (volume >> 4) {
    case 0x6:
      SetVolume(channel, channel.volume - x);
      break;  // slide down, every tick
    case 0x7:
      SetVolume(channel, channel.volume + x);
      break;  // slide up, every tick
    case 0x8:
      if (first) SetVolume(channel, channel.volume - x);
      break;
    case 0x9:
      if (first) SetVolume(channel, channel.volume + x);
      break;
    case 0xA:
      if (x != 0) channel.vibratoSpeed = static_cast<uint8_t>(x);
      break;
    case 0xB:
      // Without the restore flag: the output period stays where this left it.
      if (!first && x != 0) channel.vibratoDepth = static_cast<uint8_t>(x);
      VibratoStep(channel);
      break;
    case 0xC:
      if (first) channel.panning = static_cast<uint8_t>(x * 16);
      break;
    case 0xD:
      if (!first)
        channel.panning =
            x != 0 && x < channel.panning ? static_cast<uint8_t>(channel.panning - x) : 0;
      break;
    case 0xE:
      if (!first && x != 0) PanningSlideRight(channel, x);
      break;
    case 0xF:
      channel.trigger = 0;
      if (x != 0) channel.tonePortamentoSpeed = static_cast<uint8_t>(x * 16);
      if (!first) TonePortamentoStep(channel);
      break;
    default:
      break;  // 00h..0Fh, 51h..5Fh
  }
}

void QMODULE_XM::HandleEffect(XM_CHANNEL& channel, int volume, int effect, int parameter) {
  const int x = parameter >> 4, y = parameter & 15;
  const bool first = channel.tick == 0;
  switch (effect) {
    case kArpeggio:
      if (parameter != 0) ArpeggioStep(*this, channel, parameter);
      break;
    case kPortamentoUp:
      if (!first)
        SetPeriod(channel, channel.period - 4 * Remember(channel.portamentoUpMemory, parameter));
      break;
    case kPortamentoDown:
      if (!first)
        SetPeriod(channel, channel.period + 4 * Remember(channel.portamentoDownMemory, parameter));
      break;
    case kTonePortamento:
      channel.trigger = 0;
      if (parameter != 0) channel.tonePortamentoSpeed = static_cast<uint8_t>(parameter);
      if (!first) TonePortamentoStep(channel);
      break;
    case kVibrato:
      if (!first) {
        if (x != 0) channel.vibratoSpeed = static_cast<uint8_t>(x);
        if (y != 0) channel.vibratoDepth = static_cast<uint8_t>(y);
      }
      VibratoStep(channel);
      channel.restore = 1;
      break;
    case kTonePortamentoVolumeSlide:
      if (!first) {
        Remember(channel.volumeSlideMemory, parameter);
        TonePortamentoStep(channel);
        VolumeSlide(channel, channel.volumeSlideMemory);
      }
      break;
    case kVibratoVolumeSlide:
      if (!first) VolumeSlide(channel, Remember(channel.volumeSlideMemory, parameter));
      VibratoStep(channel);
      channel.restore = 1;
      break;
    case kTremolo:
      if (!first) {
        if (x != 0) channel.tremoloSpeed = static_cast<uint8_t>(x);
        if (y != 0) channel.tremoloDepth = static_cast<uint8_t>(y);
        TremoloStep(channel);
      }
      break;
    case kSetPanning:
      if (first) channel.panning = static_cast<uint8_t>(parameter);
      break;
    case kSampleOffset:
      if (first) {
        if (parameter != 0) channel.sampleOffset = static_cast<uint32_t>(parameter) * 256;
        channel.sampleOffsetGiven = 1;
      }
      break;
    case kVolumeSlide:
      if (!first) VolumeSlide(channel, Remember(channel.volumeSlideMemory, parameter));
      break;
    case kPositionJump:
      if (first) {
        requests.row = 0;
        requests.position = static_cast<uint16_t>(parameter + 1);
      }
      break;
    case kSetVolume:
      if (first) SetVolume(channel, static_cast<int8_t>(parameter));
      break;
    case kPatternBreak:
      if (first) {
        requests.row = static_cast<uint16_t>(x * 10 + y + 1);
        requests.Next(position);
      }
      break;
    case kExtended:
      HandleExtendedEffect(channel, x, y);
      break;
    case kSpeedBpm:
      if (parameter <= 31)
        speed = static_cast<uint8_t>(parameter);
      else
        bpm = static_cast<uint8_t>(parameter);
      break;
    case kGlobalVolume:
      globalVolume = static_cast<uint8_t>(parameter < 64 ? parameter : 64);
      break;
    case kGlobalVolumeSlide:
      if (!first) {
        const int memory = Remember(globalVolumeSlideMemory, parameter);
        const int change = (memory >> 4) != 0 ? memory >> 4 : -(memory & 15);
        globalVolume = static_cast<uint8_t>(Clamp(globalVolume + change, 0, 64));
      }
      break;
    case kKeyOff:
      if (channel.tick >= parameter) channel.keyOn = 0;
      break;
    case kEnvelopePosition:
      if (first) {
        SetEnvelopePosition(channel.volumeEnvelopePosition, channel.instrument->volumeEnvelope,
                            parameter);
        SetEnvelopePosition(channel.panningEnvelopePosition, channel.instrument->panningEnvelope,
                            parameter);
      }
      break;
    case kPanningSlide:
      if (!first) {
        const int memory = Remember(channel.panningSlideMemory, parameter);
        if ((memory >> 4) != 0)
          PanningSlideRight(channel, memory >> 4);
        else
          channel.panning = (memory & 15) >= channel.panning
                                ? 0
                                : static_cast<uint8_t>(channel.panning - (memory & 15));
      }
      break;
    case kMultiRetrigger:
      if (first) {
        if (x != 0) channel.retriggerVolumeType = static_cast<uint8_t>(x);
        if (y != 0) channel.retriggerInterval = static_cast<uint8_t>(y);
        // A volume-column entry on the row keeps tick 0 out of the count.
        if (volume <= 0x0F) MultiRetriggerStep(channel);
      } else {
        MultiRetriggerStep(channel);
      }
      break;
    case kTremor:
      if (!first) {
        Remember(channel.tremorMemory, parameter);
        TremorStep(channel);
      }
      break;
    case kExtraFine:
      if (!first) break;
      if (x == 1)
        SetPeriod(channel, channel.period - Remember(channel.extraFinePortamentoUpMemory, y));
      if (x == 2)
        SetPeriod(channel, channel.period + Remember(channel.extraFinePortamentoDownMemory, y));
      break;
    case kFilter:
      if (first) {
        if (parameter <= 0x7F)
          channel.filterCutoff = static_cast<uint8_t>(parameter);
        else
          channel.filterResonance = static_cast<uint8_t>(parameter - 0x80);
      }
      break;
    default:
      break;  // I, J, M, N, O, Q, S, U, V, W, Y and above Z
  }
}

void QMODULE_XM::HandleExtendedEffect(XM_CHANNEL& channel, int x, int y) {
  const bool first = channel.tick == 0;
  switch (x) {
    case 0x1:
      if (first)
        SetPeriod(channel, channel.period - 4 * Remember(channel.finePortamentoUpMemory, y));
      break;
    case 0x2:
      if (first)
        SetPeriod(channel, channel.period + 4 * Remember(channel.finePortamentoDownMemory, y));
      break;
    case 0x4:
      channel.vibratoWaveform = static_cast<uint8_t>(y);
      break;
    case 0x6:
      if (first) PatternLoop(y);
      break;
    case 0x7:
      channel.tremoloWaveform = static_cast<uint8_t>(y);
      break;
    case 0x9:
      if (first) {
        if (y == 0) channel.trigger = 1;
      } else if (y != 0 && channel.tick % y == 0) {
        const int volume = channel.volume;
        channel.trigger = 1;
        ResetFromSample(channel);
        SetVolume(channel, volume);
      }
      break;
    case 0xA:
      if (first) SetVolume(channel, channel.volume + Remember(channel.fineVolumeSlideUpMemory, y));
      break;
    case 0xB:
      if (first)
        SetVolume(channel, channel.volume - Remember(channel.fineVolumeSlideDownMemory, y));
      break;
    case 0xC:
      if (channel.tick >= y) channel.volume = channel.outputVolume = 0;
      break;
    case 0xE:
      patternDelay = static_cast<uint8_t>(y);
      break;
    default:
      break;  // E0, E3, E5 (read with the note), E8, ED (the note part), EF
  }
}

void QMODULE_XM::PatternLoop(int y) {
  if (y == 0) {
    loopStartRow = static_cast<uint16_t>(row);
    return;
  }
  if (loopCount != 0) {
    if (--loopCount == 0) return;  // the loop has played y + 1 times
  } else {
    loopCount = static_cast<uint16_t>(y);
  }
  requests.row = static_cast<uint16_t>(loopStartRow + 1);
  if (!requests.position) requests.position = static_cast<uint16_t>(position + 1);
}
