// Row and position sequencing of a MOD song and the per-tick hand-over of
// every channel to its driver voice.
#include <cstring>

#include "formats/mod/mod_module.h"
#include "formats/mod/mod_tables.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"
#include "module/helpers.h"
#include "module/sample_start.h"

namespace {

constexpr unsigned kAmigaClock = 3579546;
constexpr unsigned kAmigaPalClock = 3546895;

// What the ticks after an E6x row read when its loop starts at row 0: the
// "row before the loop" does not exist, so they read nothing.
const MOD_CELL kEmptyRow[kModMaxChannels] = {};

}  // namespace

void QMODULE_MOD::Start() {
  if (started) return;
  playTime = 0;
  speed = 6;
  tick = 6;
  tempo = 125;
  requests.Clear();
  repeats.Clear();
  loopJump = -1;
  position = 0;
  row = -1;
  for (int i = 0; i < channelCount; i++) {
    MOD_CHANNEL& channel = channels[i];
    std::memset(&channel, 0, sizeof channel);
    channel.voice = ClaimVoice(i);
    channel.module = this;
    const bool first = ((i + 1) & 2) == 0;  // of the two sides in each group of four
    channel.pan = first != rules.amigaChannelSides ? 255 : 0;
  }
  BeginPlay();
}

void QMODULE_MOD::Tick() {
  if (!started || finished) return;
  const int t = tick;
  tick = static_cast<uint8_t>(t + 1);
  if (speed <= t + 1) {
    StartRow();
    if (finished) return;
  }

  const uint8_t tickTempo = tempo;
  const MOD_CELL* cells = CurrentRow();
  for (int i = 0; i < channelCount; i++) RowStep(channels[i], cells[i]);
  for (int i = 0; i < channelCount; i++) UpdateVoice(channels[i]);
  if (rules.tempoFromNextTick && tempo != tickTempo) {
    // The Amiga's timer takes a new count when its current one runs out:
    // this tick keeps the length it started with.
    const uint8_t next = tempo;
    tempo = tickTempo;
    EndTick();
    tempo = next;
    return;
  }
  EndTick();
}

void QMODULE_MOD::StartRow() {
  const int next = row + 1;
  row = repeats.HoldRow(static_cast<int16_t>(next));
  tick = 0;
  const bool wasHeld = rowHeld;
  rowHeld = row != next;
  const bool ptDelay = rules.patternDelayLikeProtracker;
  if (loopJump >= 0 && !(ptDelay && rowHeld)) {
    // Protracker has jumped at once, and each pass of the delay stepped on:
    // the row read next is the one after the loop's start.
    row = static_cast<int16_t>(loopJump + (ptDelay && wasHeld));
    loopJump = -1;
  }
  const bool requested = requests.row || requests.position;
  if (ptDelay && rowHeld) {
    // Protracker takes the break at once but reads no row until the delay
    // is over: the delayed row's effects play on, and the row it then
    // reads is the one after the break's.
  } else if (row > kModRows - 1 || requested) {
    ChangePosition();
    if (!finished && ptDelay && wasHeld && requested) {
      row = static_cast<int16_t>(row + 1);
      if (row > kModRows - 1) ChangePosition();
    }
  }
  if (!finished) EndsWhereItRepeats(repeats.Delaying() || LoopsUnderWay());
}

bool QMODULE_MOD::LoopsUnderWay() const {
  if (repeats.loopCount != 0) return true;
  for (int i = 0; i < channelCount; i++)
    if (channels[i].loopCount != 0) return true;
  return false;
}

void QMODULE_MOD::ChangePosition() {
  row = 0;
  if (requests.position) {
    if (!GoesOn() && requests.position - 1 <= position) {
      finished = 1;
      return;
    }
    position = static_cast<int16_t>(requests.position - 1);
    requests.position = 0;
  } else {
    position = static_cast<int16_t>(position + 1);
  }
  if (position >= songLength) {
    if (!GoesOn()) {
      finished = 1;
      return;
    }
    position = 0;
  }
  // Only a restored state can get here; a song of length 0 still plays
  // position 0.
  if (position < 0) position = static_cast<int16_t>(songLength ? songLength - 1 : 0);
  if (requests.row) {
    if (requests.row - 1 <= kModRows - 1) row = static_cast<int16_t>(requests.row - 1);
    requests.row = 0;
  }
}

const MOD_CELL* QMODULE_MOD::CurrentRow() const {
  if (row < 0) return kEmptyRow;
  return patterns[orders[position]].data() + row * channelCount;
}

void QMODULE_MOD::RowStep(MOD_CHANNEL& channel, const MOD_CELL& cell) {
  channel.tick = tick;
  channel.rowRead = tick == 0 && !repeats.Delaying();
  channel.rowStart = tick == 0 && (channel.rowRead || !rules.patternDelayLikeProtracker);
  if (channel.rowRead) {
    channel.rowNote = cell.note != 0;
    if (cell.sample) {
      channel.sample = static_cast<uint8_t>(cell.sample - 1);
      const MOD_SAMPLE& sample = samples[channel.sample];
      channel.baseVolume = channel.outputVolume = static_cast<int8_t>(sample.volume);
      channel.finetune = sample.finetune;
      channel.retriggerCountdown = 0;
      channel.swapRequest = rules.sampleSwapWithoutNote;
      channel.startShift = 0;
      channel.startPastEnd = 0;
    }
    if (cell.note) NoteStep(channel, cell);
  }
  ModEffectStep(channel, cell.effect, cell.info);
}

void QMODULE_MOD::NoteStep(MOD_CHANNEL& channel, const MOD_CELL& cell) {
  channel.note = static_cast<uint8_t>(cell.note - 1);
  const int finetune =
      rules.notesUseChannelFinetune ? channel.finetune : samples[channel.sample].finetune;
  const uint16_t period = ModPeriodTable[finetune & 15][channel.note];
  const bool slides = cell.effect == 3 || cell.effect == 5;
  if (!rules.tonePortamentoKeepsTarget) {
    channel.targetPeriod = channel.basePeriod = period;
  } else if (slides) {
    // Protracker's tone portamento leaves the period where it is, and a
    // target the channel is already at is no target.
    channel.targetPeriod = period == channel.basePeriod ? 0 : period;
  } else {
    channel.basePeriod = period;
  }
  channel.startRequest = 1;
  channel.sampleOffset = rules.sampleOffsetMovesStart ? channel.startShift : 0;
  channel.offsetPastEnd = rules.sampleOffsetMovesStart && channel.startPastEnd;
  // Protracker's note delay starts the note without touching the positions,
  // and so does its tone portamento, which slides on from the note before.
  if (rules.noteDelayNeedsNote && cell.effect == 0xE && (cell.info >> 4) == 0xD) return;
  if (rules.tonePortamentoKeepsPositions && slides) return;
  const uint8_t keepVibrato = rules.waveformKeepBit4 ? 0x04 : 0x08;
  const uint8_t keepTremolo = rules.waveformKeepBit4 ? 0x40 : 0x80;
  if (!(channel.waveformControl & keepTremolo)) channel.tremoloPosition = 0;
  if (!(channel.waveformControl & keepVibrato)) channel.vibratoPosition = 0;
}

void QMODULE_MOD::UpdateVoice(MOD_CHANNEL& channel) {
  if (channel.startRequest) {
    StartChannelVoice(channel);
    channel.startRequest = 0;
    channel.swapRequest = 0;
  } else if (channel.swapRequest) {
    SwapSample(channel);
    channel.swapRequest = 0;
  }
  driver_->SetVoiceVolume(channel.voice, (channel.outputVolume * 255) >> 6);
  driver_->SetVoicePanning(channel.voice, channel.pan);
  const unsigned clock = rules.amigaPalClock ? kAmigaPalClock : kAmigaClock;
  if (channel.outputPeriod) driver_->SetVoiceFrequency(channel.voice, clock / channel.outputPeriod);
}

void QMODULE_MOD::StartChannelVoice(MOD_CHANNEL& channel) {
  const MOD_SAMPLE& sample = samples[channel.sample];
  channel.silentLoop = 0;
  if (!channel.offsetPastEnd) {
    StartSampleVoice(*driver_, channel.voice, sample, channel.sampleOffset);
    return;
  }
  // Protracker plays one word at the old start and then the loop; without
  // a loop that word is all there is.
  if ((sample.flags & SF_LOOP) &&
      StartSampleVoice(*driver_, channel.voice, sample, sample.loopStart))
    return;
  driver_->StopVoice(channel.voice);
}

// The Amiga's chip takes the sample a channel names next where its current
// pass ends; an unlooped sample ends the sound there. An empty sample keeps
// the chip going on nothing, so the sample named after it starts at once,
// from its start; a sound that has ended stays silent.
void QMODULE_MOD::SwapSample(MOD_CHANNEL& channel) {
  const MOD_SAMPLE& sample = samples[channel.sample];
  const bool empty = sample.handle < 0 || sample.length == 0;
  const bool loops = !empty && (sample.flags & SF_LOOP) != 0;
  if (driver_->IsVoiceActive(channel.voice)) {
    driver_->QueueVoiceSample(channel.voice, loops ? sample.handle : -1, sample.length,
                              sample.loopStart, sample.loopEnd, sample.flags | SF_BALANCE);
    channel.silentLoop = empty;
  } else if (channel.silentLoop && !empty) {
    StartSampleVoice(*driver_, channel.voice, sample, 0);
    channel.silentLoop = 0;
  }
}
