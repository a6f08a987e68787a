// The IT sequencer: start and stop, the order of work inside one tick, the
// order list and the position operations.
#include <cstring>

#include "formats/it/it_module.h"
#include "mixer/qdriver.h"

namespace {

constexpr int kCommandSpecial = ItCommand('S');

// These ranges match the branches of VolumeColumnEffect, so Tick calls it only for values it
// handles.
bool VolumeColumnEffectValue(uint8_t v) { return (v >= 65 && v <= 124) || (v >= 193 && v <= 212); }

}  // namespace

void QMODULE_IT::Start() {
  // A second Start without a Stop between them changes nothing; otherwise InitVoice would allocate
  // every driver voice again.
  if (started) return;
  for (int i = 0; i < kItChannels; i++) {
    InitVoice(voices[i]);
    IT_CHANNEL& channel = channels[i];
    channel = IT_CHANNEL{};
    channel.module = this;
    channel.filterCutoff = 127;
    channel.filterResonance = 0;
    channel.channelVolume = channelVolume[i];
    const uint8_t pan = channelPan[i];
    // Surround and disabled channels both sit at the centre, 32, because the surround marker is
    // not a usable pan position.
    if (pan == kItPanSurround || ChannelDisabled(i)) {
      channel.basePan = channel.pan = 32;
      channel.surround = pan == kItPanSurround;
    } else {
      channel.basePan = channel.pan = pan;
    }
  }
  playTime = 0;
  speed = initialSpeed;
  // The counter starts at the full speed, so the first Tick already reaches the row step and moves
  // currentRow from -1 to 0.
  tickCounter = initialSpeed;
  extraTicks = 0;
  currentRow = -1;
  patternDelayCount = pendingPatternDelay = 0;
  orderPosition = 0;
  pending.Clear();
  currentPatternNumber = orders[0];
  currentPattern = &patterns[currentPatternNumber > patternCount ? patternCount : currentPatternNumber];
  globalVolume = initialGlobalVolume;
  tempo = initialTempo;
  driver_->SetTempo(tempo);
  finished = 0;
  started = 1;
}

void QMODULE_IT::Stop() {
  if (!started) return;
  for (IT_VOICE& voice : voices) driver_->ReleaseVoice(voice.driverVoice);
  started = 0;
}

void QMODULE_IT::Tick() {
  if (!started || finished) return;
  // At speed 6 the counter runs 0 to 5 and then a row is due. Speed 0 holds the row while effects
  // and voices keep running.
  if (speed != 0 && ++tickCounter >= speed + extraTicks) {
    extraTicks = 0;
    tickCounter = 0;
    // A delay count of 3 plays the row three times in all: the next two row steps lower it to 2
    // and 1 and stay, and the third lowers it to 0 and advances.
    if (patternDelayCount == 0 || patternDelayCount-- == 1) currentRow++;
    if (currentRow >= currentPattern->rowCount || pending.row != 0 || pending.position != 0) {
      AdvanceOrder();
      if (finished) return;
    }
    ItFetchRow(*currentPattern, currentRow, rowBuffer);
  }

  // Ended voices are retired before the channels run, so AssignVoice can reuse them in this same
  // tick.
  if (!silent_) VoiceCheck();

  for (int c = 0; c < kItChannels; c++) {
    IT_CHANNEL& channel = channels[c];
    IT_VOICE* previous = channel.voice;
    channel.cell = rowBuffer[c];
    channel.temporaryVolumeInUse = 0;
    channel.temporaryFrequencyInUse = 0;
    channel.offsetGiven = 0;
    channel.retriggerInPlace = 0;
    channel.tick = tickCounter;
    // Repeats of a delayed row skip the notes, while the effects below still run.
    if (!ChannelDisabled(c) && patternDelayCount == 0) ProcessNote(channel);

    const IT_CELL& cell = channel.cell;
    if ((cell.mask & kItMaskVolume) && VolumeColumnEffectValue(cell.volume)) VolumeColumnEffect(channel);
    if ((cell.mask & kItMaskCommand) && cell.command >= 1 && cell.command <= 26) CommandEffect(channel);

    if (!silent_) {
      if (channel.triggered) AssignVoice(channel, previous);
      TransferParameters(channel);
    }
    // This comes after AssignVoice, so the action meets the voice that a note of this tick has
    // just received.
    if ((cell.mask & kItMaskCommand) && cell.command == kCommandSpecial && (cell.parameter >> 4) == 7)
      VoiceAction(channel);
  }

  // The delay is taken over only after the channel loop, so channels to the right of the command
  // still get their notes.
  if (pendingPatternDelay != 0) {
    patternDelayCount = pendingPatternDelay;
    pendingPatternDelay = 0;
  }
  // Voices are updated once all channels are done, so a global volume change on a late channel
  // reaches every voice in this tick.
  if (!silent_)
    for (IT_VOICE& voice : voices) UpdateVoice(voice);
  driver_->SetTempo(tempo);
  playTime = AddPlayTime(playTime, TickMilliseconds(tempo));
}

void QMODULE_IT::AdvanceOrder() {
  if (pending.position != 0) {
    // Requests are stored one higher than their target because 0 means none: 5 leads to position
    // 4.
    orderPosition = static_cast<uint8_t>(pending.position > orderCount ? 0 : pending.position - 1);
    pending.position = 0;
  } else {
    orderPosition++;
  }
  // A position past the list reads as the end marker. The position is a
  // byte: a list that holds nothing but skip markers within its first 256
  // entries ends there too.
  auto entry = [&](int position) { return position < orderCount ? orders[position] : kItOrderEnd; };
  for (int skipped = 0; entry(orderPosition) == kItOrderSkip && skipped < 256; skipped++) orderPosition++;
  if (entry(orderPosition) >= kItOrderSkip) {
    orderPosition = 0;
    if (!loop_) {
      finished = 1;
      return;
    }
  }
  const int number = orders[orderPosition];
  currentPatternNumber = static_cast<uint8_t>(number);
  currentPattern = &patterns[number > patternCount ? patternCount : number];
  if (pending.row != 0) {
    // The row request is also one too high: 17 starts at row 16, and a row past the pattern's end
    // becomes 0.
    currentRow = pending.row > currentPattern->rowCount ? 0 : pending.row - 1;
    pending.row = 0;
  } else {
    currentRow = 0;
  }
}

void QMODULE_IT::StopSoundingVoices() {
  for (IT_VOICE& voice : voices)
    if (voice.driverVoice >= 0) driver_->StopVoice(voice.driverVoice);
}

// The sound stops at once, but the request waits in pending until Tick reaches its next row step.
void QMODULE_IT::NextPosition() {
  if (!started) return;
  StopSoundingVoices();
  pending.Next(orderPosition);
}

void QMODULE_IT::PrevPosition() {
  if (!started) return;
  StopSoundingVoices();
  pending.Previous(orderPosition);
}

// Only the low byte of the position is written; the caller's byte 1 stays.
int QMODULE_IT::SaveState(PlaybackState* state) {
  // With a null state nothing is written and the caller just learns the size.
  if (state) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(state);
    bytes[0] = orderPosition;
    const uint16_t row = static_cast<uint16_t>(currentRow);
    bytes[2] = static_cast<uint8_t>(row & 0xFF);
    bytes[3] = static_cast<uint8_t>(row >> 8);
    bytes[4] = speed;
    bytes[5] = tempo;
  }
  return sizeof(PlaybackState);
}

void QMODULE_IT::RestoreState(PlaybackState* state) {
  if (!state) return;
  StopSoundingVoices();
  // The position waits for the next row step, whereas speed counts from the next Tick, which also
  // sends the tempo to the driver.
  pending.Restore(*state);
  speed = state->speed;
  tempo = state->tempo;
}

