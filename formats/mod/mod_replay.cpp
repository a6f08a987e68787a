// Row and position sequencing of a MOD song and the per-tick hand-over of
// every channel to its driver voice.
#include <cstring>

#include "formats/mod/mod_module.h"
#include "formats/mod/mod_tables.h"
#include "mixer/qdriver.h"
#include "module/helpers.h"
#include "module/sample_start.h"

namespace {

constexpr unsigned kAmigaClock = 3579546;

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
  position = 0;
  row = -1;
  for (int i = 0; i < channelCount; i++) {
    MOD_CHANNEL& channel = channels[i];
    std::memset(&channel, 0, sizeof channel);
    channel.voice = ClaimVoice(i);
    channel.module = this;
    channel.pan = ((i + 1) & 2) == 0 ? 255 : 0;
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

  const MOD_CELL* cells = CurrentRow();
  for (int i = 0; i < channelCount; i++) RowStep(channels[i], cells[i]);
  for (int i = 0; i < channelCount; i++) UpdateVoice(channels[i]);
  EndTick();
}

void QMODULE_MOD::StartRow() {
  row = repeats.HoldRow(static_cast<int16_t>(row + 1));
  tick = 0;
  if (row > kModRows - 1 || requests.row || requests.position) ChangePosition();
  if (!finished) EndsWhereItRepeats(repeats.Delaying() || repeats.loopCount != 0);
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
  if (tick == 0 && !repeats.Delaying()) {
    if (cell.sample) {
      channel.sample = static_cast<uint8_t>(cell.sample - 1);
      const MOD_SAMPLE& sample = samples[channel.sample];
      channel.baseVolume = channel.outputVolume = static_cast<int8_t>(sample.volume);
      channel.finetune = sample.finetune;
      channel.retriggerCountdown = 0;
    }
    if (cell.note) {
      channel.note = static_cast<uint8_t>(cell.note - 1);
      const uint16_t period = ModPeriodTable[samples[channel.sample].finetune & 15][channel.note];
      channel.targetPeriod = channel.basePeriod = period;
      channel.startRequest = 1;
      channel.sampleOffset = 0;
      if (!(channel.waveformControl & 0x80)) channel.tremoloPosition = 0;
      if (!(channel.waveformControl & 0x08)) channel.vibratoPosition = 0;
    }
  }
  ModEffectStep(channel, cell.effect, cell.info);
}

void QMODULE_MOD::UpdateVoice(MOD_CHANNEL& channel) {
  if (channel.startRequest) {
    StartSampleVoice(*driver_, channel.voice, samples[channel.sample], channel.sampleOffset);
    channel.startRequest = 0;
  }
  driver_->SetVoiceVolume(channel.voice, (channel.outputVolume * 255) >> 6);
  driver_->SetVoicePanning(channel.voice, channel.pan);
  if (channel.outputPeriod)
    driver_->SetVoiceFrequency(channel.voice, kAmigaClock / channel.outputPeriod);
}
