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
  if (started) return;
  for (int i = 0; i < VoiceSlots(); i++) InitVoice(voices[i], i);
  for (int i = 0; i < kItChannels; i++) {
    IT_CHANNEL& channel = channels[i];
    channel = IT_CHANNEL{};
    channel.filterCutoff = 127;
    channel.filterResonance = 0;
    channel.channelVolume = channelVolume[i];
    const uint8_t pan = channelPan[i];
    if (pan == kItPanSurround || ChannelDisabled(i)) {
      channel.basePan = channel.pan = 32;
      channel.surround = pan == kItPanSurround;
    } else {
      channel.basePan = channel.pan = pan;
    }
  }
  playTime = 0;
  speed = initialSpeed;
  tick = initialSpeed;
  extraTicks = 0;
  row = -1;
  patternDelayCount = patternDelayRequest = 0;
  position = 0;
  requests.Clear();
  currentPatternNumber = orders[0];
  currentPattern =
      &patterns[currentPatternNumber > patternCount ? patternCount : currentPatternNumber];
  globalVolume = initialGlobalVolume;
  tempo = initialTempo;
  BeginPlay();
}

void QMODULE_IT::Tick() {
  if (!started || finished) return;
  if (speed != 0 && ++tick >= speed + extraTicks) {
    StartRow();
    if (finished) return;
  }

  if (!silent_) VoiceCheck();

  for (int c = 0; c < kItChannels; c++) {
    IT_CHANNEL& channel = channels[c];
    IT_VOICE* previous = channel.voice;
    channel.cell = rowBuffer[c];
    channel.temporaryVolumeInUse = 0;
    channel.temporaryFrequencyInUse = 0;
    channel.offsetGiven = 0;
    channel.retriggerInPlace = 0;
    channel.tick = tick;
    if (!ChannelDisabled(c) && patternDelayCount == 0) ProcessNote(channel);

    const IT_CELL& cell = channel.cell;
    if ((cell.mask & kItMaskVolume) && VolumeColumnEffectValue(cell.volume)) {
      if (rules.volumeColumnAfterNoteDelay)
        NoteDelayedVolumeColumn(channel);
      else
        VolumeColumnEffect(channel);
    }
    if ((cell.mask & kItMaskCommand) && cell.command >= 1 && cell.command <= 26)
      CommandEffect(channel);

    if (!silent_) {
      if (channel.triggered)
        AssignVoice(channel, previous);
      else if (rules.offsetWithPortamento)
        OffsetWithPortamento(channel);
      TransferParameters(channel);
    }
    if ((cell.mask & kItMaskCommand) && cell.command == kCommandSpecial &&
        (cell.parameter >> 4) == 7)
      VoiceAction(channel);
  }

  if (patternDelayRequest != 0) {
    patternDelayCount = patternDelayRequest;
    patternDelayRequest = 0;
  }
  if (!silent_)
    for (IT_VOICE& voice : Voices()) UpdateVoice(voice);
  EndTick();
}

// The volume column counts its ticks from the note delay's tick, as the
// note it belongs to does.
void QMODULE_IT::NoteDelayedVolumeColumn(IT_CHANNEL& channel) {
  const int delay = NoteDelay(channel.cell);
  if (channel.tick < delay) return;
  channel.tick = static_cast<uint16_t>(channel.tick - delay);
  VolumeColumnEffect(channel);
  channel.tick = static_cast<uint16_t>(channel.tick + delay);
}

// A pattern delay holds the row until its last repeat.
void QMODULE_IT::StartRow() {
  extraTicks = 0;
  tick = 0;
  const bool delayed = !(patternDelayCount == 0 || patternDelayCount-- == 1);
  if (!delayed) row++;
  if (row >= currentPattern->rowCount || requests.row != 0 || requests.position != 0) {
    ChangePosition();
    if (finished) return;
  }
  if (EndsWhereItRepeats(delayed || PatternLoopUnderWay())) return;
  ItFetchRow(*currentPattern, row, rowBuffer);
}

// SBx keeps a loop for each channel.
bool QMODULE_IT::PatternLoopUnderWay() const {
  for (const IT_CHANNEL& channel : channels)
    if (channel.patternLoopCounter != 0) return true;
  return false;
}

void QMODULE_IT::ChangePosition() {
  if (requests.position != 0) {
    position = static_cast<uint8_t>(requests.position > orderCount ? 0 : requests.position - 1);
    requests.position = 0;
  } else {
    position = static_cast<uint8_t>(position + 1);
  }
  // A position past the list reads as the end marker. The position is a
  // byte: a list that holds nothing but skip markers within its first 256
  // entries ends there too.
  auto entry = [&](int at) { return at < orderCount ? orders[at] : kItOrderEnd; };
  for (int skipped = 0; entry(position) == kItOrderSkip && skipped < 256; skipped++)
    position = static_cast<uint8_t>(position + 1);
  if (entry(position) >= kItOrderSkip) {
    position = 0;
    if (!GoesOn()) {
      finished = 1;
      return;
    }
  }
  const int number = orders[position];
  currentPatternNumber = static_cast<uint8_t>(number);
  currentPattern = &patterns[number > patternCount ? patternCount : number];
  if (requests.row != 0) {
    row = requests.row > currentPattern->rowCount ? 0 : requests.row - 1;
    requests.row = 0;
  } else {
    row = 0;
  }
}

// At position 0 the voices stop all the same; nothing is requested.
void QMODULE_IT::PrevPosition() {
  if (!started) return;
  StopAllVoices();
  requests.Previous(position);
}

// Only the low byte of the position is written; the caller's byte 1 stays.
int QMODULE_IT::SaveState(PlaybackState* state) {
  if (state) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(state);
    bytes[0] = static_cast<uint8_t>(position);
    const uint16_t savedRow = static_cast<uint16_t>(row);
    bytes[2] = static_cast<uint8_t>(savedRow & 0xFF);
    bytes[3] = static_cast<uint8_t>(savedRow >> 8);
    bytes[4] = speed;
    bytes[5] = tempo;
  }
  return sizeof(PlaybackState);
}

