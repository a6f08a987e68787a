// The 64 virtual voices: which voice a new note gets, what happens to the
// note it replaces, and the settings each voice sends the driver per tick.
#include <algorithm>

#include "formats/it/it_module.h"
#include "mixer/flags.h"
#include "mixer/qdriver.h"

namespace {

constexpr uint16_t kFullFade = 1024;
constexpr uint32_t kLowestFrequency = 50;

}  // namespace

void QMODULE_IT::InitVoice(IT_VOICE& voice, int slot) {
  // The envelope states are cleared once, at construction, and kept here.
  const IT_ENVSTATE volume = voice.volumeEnvelope;
  const IT_ENVSTATE panning = voice.panningEnvelope;
  const IT_ENVSTATE pitch = voice.pitchEnvelope;
  voice = IT_VOICE{};
  voice.volumeEnvelope = volume;
  voice.panningEnvelope = panning;
  voice.pitchEnvelope = pitch;
  voice.driverVoice = ClaimVoice(slot);
}

// Frees voices that have fallen silent or that the driver has stopped playing. Note volume 0 frees
// only a background voice: its channel no longer reaches it, while a foreground voice can be
// turned up again.
void QMODULE_IT::VoiceCheck() {
  for (IT_VOICE& voice : Voices()) {
    if (!voice.active) continue;
    if (voice.fadeLevel == 0 || voice.sampleGlobalVolume == 0 ||
        voice.instrumentGlobalVolume == 0 || (voice.background && voice.noteVolume == 0) ||
        VolumeEnvelopeFinished(voice)) {
      voice.active = 0;
    } else {
      voice.active = static_cast<uint8_t>(driver_->IsVoiceActive(voice.driverVoice) != 0);
    }
  }
}

void QMODULE_IT::KeyOff(IT_VOICE& voice) { voice.keyOn = 0; }

void QMODULE_IT::MarkCut(IT_VOICE& voice) { voice.cutPending = 1; }

// Cuts the link from the channel, so that TransferParameters no longer changes the voice. The
// owner is kept for DuplicateCheck. A background voice returns early because its owner may already
// play another voice, whose link would be lost.
void QMODULE_IT::Detach(IT_VOICE& voice) {
  if (voice.background) return;
  if (voice.owner >= 0) channels[voice.owner].voice = nullptr;
  voice.background = 1;
}

void QMODULE_IT::ApplyAction(IT_VOICE& voice, int action) {
  switch (action) {
    case 0:  // cut
      voice.cutPending = 1;
      // The voice is free for SearchVoice at once, while the driver is stopped later by
      // UpdateVoice; StartNoteOn withdraws the pending cut if a new note takes the voice first.
      voice.active = 0;
      break;
    case 2:  // note off
      voice.keyOn = 0;
      break;
    case 3:  // note fade
      voice.fading = 1;
      break;
    default:  // continue
      break;
  }
}

void QMODULE_IT::AssignVoice(IT_CHANNEL& channel, IT_VOICE* previous) {
  // The old note's envelope walk, kept before its new-note action or the
  // new note itself change it, for the envelopes that carry on.
  const bool carry = rules.envelopeCarry && previous && previous->active &&
                     previous->instrument == InstrumentAt(channel.instrument);
  const IT_VOICE from = carry ? *previous : IT_VOICE{};
  IT_VOICE* target = previous;
  // A retrigger in place starts the note on the channel's own voice, or nowhere if it has none.
  if (!channel.retriggerInPlace) {
    // The check comes first because it may cut the previous voice, which is then inactive, skips
    // its new-note action and takes the new note itself.
    DuplicateCheck(channel);
    if (!previous) {
      target = SearchVoice();
    } else if (previous->active) {
      Detach(*previous);
      ApplyAction(*previous, previous->newNoteAction);
      target = SearchVoice();
    }
  }
  if (target) {
    StartNoteOn(channel, *target);
    if (carry) CarryEnvelopes(*target, from);
  }
  channel.voice = target;
  channel.triggered = 0;
}

void QMODULE_IT::DuplicateCheck(IT_CHANNEL& channel) {
  const IT_INSTRUMENT* instrument = InstrumentAt(channel.instrument);
  if (!instrument || instrument->duplicateCheckType == 0) return;
  const int type = instrument->duplicateCheckType;
  const int action = instrument->duplicateCheckAction;
  const int self = static_cast<int>(&channel - channels);
  for (IT_VOICE& voice : Voices()) {
    // Each type needs the same channel and instrument; type 1 also needs the same note and type 2
    // the same sample.
    if (!voice.active || voice.owner != self || voice.instrumentNumber != channel.instrument)
      continue;
    if (type == 1 && voice.note != channel.note) continue;
    if (type == 2 && voice.sampleNumber != channel.sample) continue;
    if (action > 2) continue;
    Detach(voice);
    // Duplicate actions count as new-note actions one step up: 0 cut,
    // 1 note off, 2 note fade.
    ApplyAction(voice, action == 0 ? 0 : action + 1);
  }
}

// Takes the first inactive voice that has a driver voice, else the background voice with the
// lowest fade level, the earlier one on a tie. Active foreground voices are not taken, so the
// result can be null, and AssignVoice then drops the note.
IT_VOICE* QMODULE_IT::SearchVoice() {
  IT_VOICE* candidate = nullptr;
  for (IT_VOICE& voice : Voices()) {
    if (voice.driverVoice < 0) continue;
    if (!voice.active) return &voice;
    if (voice.background && (!candidate || voice.fadeLevel < candidate->fadeLevel))
      candidate = &voice;
  }
  return candidate;
}

void QMODULE_IT::StartNoteOn(IT_CHANNEL& channel, IT_VOICE& voice) {
  // Must run before the owner changes: a channel that still points to this voice loses it here, or
  // two channels would steer one voice.
  Detach(voice);
  voice.owner = static_cast<int>(&channel - channels);
  voice.cutPending = 0;
  voice.active = 1;
  voice.keyOn = 1;
  voice.fading = 0;
  voice.background = 0;
  voice.note = channel.note;
  voice.instrumentNumber = channel.instrument;
  voice.sampleNumber = channel.sample;
  voice.instrument = InstrumentAt(channel.instrument);
  voice.sample = SampleAt(channel.sample);
  voice.startOffset = channel.offsetGiven ? channel.sampleOffset : 0;
  // UpdateVoice does the actual start and sets the fade level and global volumes. Until then these
  // are left from before, so a VoiceCheck in between could free the voice.
  voice.startPending = 1;
  if (voice.instrument) StartEnvelopes(voice);
}

void QMODULE_IT::TransferParameters(IT_CHANNEL& channel) {
  IT_VOICE* voice = channel.voice;
  if (!voice) return;
  voice->channelVolume = channel.channelVolume;
  voice->pan = channel.panbrelloOffset == 0
                   ? channel.pan
                   : static_cast<uint8_t>(std::clamp(channel.pan + channel.panbrelloOffset, 0, 64));
  voice->surround = channel.surround;
  voice->noteVolume = channel.temporaryVolumeInUse ? channel.temporaryVolume : channel.volume;
  const uint32_t frequency =
      channel.temporaryFrequencyInUse ? channel.temporaryFrequency : channel.frequency;
  voice->frequency = frequency < kLowestFrequency ? kLowestFrequency : frequency;
  voice->filterCutoff = channel.filterCutoff;
  voice->filterResonance = channel.filterResonance;
}

// 0..255 from the seven factors. The tracker's rule keeps the whole
// product, at most 2^48, and truncates once at the end.
uint32_t QMODULE_IT::VoiceLevel(const IT_VOICE& voice) const {
  if (rules.levelTruncatesOnce) {
    const uint64_t product = uint64_t{globalVolume} * voice.sampleGlobalVolume *
                             voice.instrumentGlobalVolume * voice.channelVolume * voice.noteVolume *
                             voice.volumeEnvelopeValue * voice.fadeLevel;
    // With the factors at 128, 64, 128, 64, 64, 64 and 1024 the product is 2^48 and the level 255;
    // times 255 it still fits 64 bits.
    return static_cast<uint32_t>(product * 255 >> 48);
  }
  // The shift keeps the product in 32 bits: at full volumes 2^26 >> 17 is 512, the whole product
  // 2^31, and the division gives 255. A first product below 2^17 becomes 0.
  return ((static_cast<uint32_t>(globalVolume) * voice.sampleGlobalVolume *
           voice.instrumentGlobalVolume * voice.channelVolume) >>
          17) *
         voice.noteVolume * voice.volumeEnvelopeValue * voice.fadeLevel / 8421504u;
}

void QMODULE_IT::UpdateVoice(IT_VOICE& voice) {
  const int dv = voice.driverVoice;
  if (voice.cutPending) {
    voice.cutPending = 0;
    driver_->StopVoice(dv);
    voice.active = 0;
  }
  if (voice.startPending && voice.instrument && voice.sample) {
    const IT_SAMPLE& sample = *voice.sample;
    voice.fadeLevel = kFullFade;
    voice.sampleGlobalVolume = sample.globalVolume;
    voice.instrumentGlobalVolume = static_cast<uint8_t>(RandomInstrumentVolume(*voice.instrument));
    voice.newNoteAction = voice.instrument->newNoteAction;
    voice.autoVibratoPosition = 0;
    voice.autoVibratoSweep = 0;
    StartDriverVoice(voice);
    voice.startPending = 0;
  } else if (voice.seekPending && voice.active && voice.sample) {
    // A seek restarts the sample at startOffset but leaves the fade level and auto-vibrato as they
    // are.
    StartDriverVoice(voice);
  }
  voice.seekPending = 0;

  // Either way a call makes one fade step; the rule decides whether this level or the next one
  // hears it.
  if (rules.fadeOutBeforeLevel) RunFadeOut(voice);
  voice.volumeEnvelopeValue = static_cast<uint8_t>(VolumeEnvelopeValue(voice));
  driver_->SetVoiceVolume(dv, static_cast<uint8_t>(VoiceLevel(voice)));

  const int e = PanningEnvelopeValue(voice);
  voice.panningEnvelopeValue = static_cast<int16_t>(e);
  const int p = voice.pan;
  // The envelope's swing shrinks towards the sides: at pan 32 distance is 32 and a value of 16
  // gives 4 * 48 = 192; at pan 48 distance is 16 and it gives 4 * 56 = 224.
  const int distance = 32 - (32 - p < 0 ? p - 32 : 32 - p);
  int q = 4 * (((distance * e) >> 5) + p);
  q = q < 0 ? 0 : q > 255 ? 255 : q;
  driver_->SetVoicePanning(dv, q);

  driver_->SetVoiceFilter(dv, voice.filterCutoff, voice.filterResonance);
  ApplyFilterEnvelope(voice, voice.filterCutoff, voice.filterResonance);

  if (voice.sample) {
    // Both shifts start from the stored frequency and the result is not written back, so they do
    // not add up over ticks.
    uint32_t frequency = ApplyPitchEnvelope(voice, voice.frequency);
    frequency = ApplyAutoVibrato(voice, frequency);
    driver_->SetVoiceFrequency(dv, frequency);
    if (voice.keyOn)
      driver_->KeyOnVoice(dv);
    else
      driver_->KeyOffVoice(dv);
  }

  AdvanceEnvelopes(voice);
  if (!rules.fadeOutBeforeLevel) RunFadeOut(voice);
}

void QMODULE_IT::StartDriverVoice(IT_VOICE& voice) {
  const IT_SAMPLE& sample = *voice.sample;
  const int dv = voice.driverVoice;
  // With length 1000, an offset of 1024 becomes 999 under old effects and 0 otherwise; an empty
  // sample gets 0, so length - 1 is not taken from 0.
  if (voice.startOffset >= sample.length)
    voice.startOffset = OldEffects() && sample.length > 0 ? sample.length - 1 : 0;
  unsigned flags = sample.loadFlags | (voice.surround ? static_cast<unsigned>(SF_SURROUND) : 0u);
  if (rules.trackerFilter) flags |= SF_TRACKER_FILTER;
  if (rules.trackerPingPong) flags |= SF_TRACKER_PING_PONG;
  driver_->StopVoice(dv);
  driver_->StartVoice(dv, sample.handle, voice.startOffset, sample.length, sample.loopBegin,
                      sample.loopEnd, sample.sustainBegin, sample.sustainEnd, flags);
}

void QMODULE_IT::OffsetWithPortamento(IT_CHANNEL& channel) {
  const IT_CELL& cell = channel.cell;
  IT_VOICE* voice = channel.voice;
  if (!channel.offsetGiven || !(cell.mask & kItMaskNote) || cell.note > kItHighestNote ||
      channel.tick != NoteDelay(cell) || !voice || !voice->active || !voice->sample)
    return;
  voice->startOffset = channel.sampleOffset;
  voice->seekPending = 1;
}
