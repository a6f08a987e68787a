// The XM replay engine: rows and song positions, the note and instrument
// part of every channel, and the voice update that turns each channel's
// state, envelopes, fade-out and auto-vibrato into driver calls.
#include <algorithm>
#include <cstdlib>

#include "formats/xm/xm_effects_shared.h"
#include "formats/xm/xm_module.h"
#include "mixer/qdriver.h"
#include "module/sample_start.h"

namespace {

constexpr int kEffectTonePortamento = 3;
constexpr int kEffectTonePortamentoVolumeSlide = 5;
constexpr int kEffectExtended = 14;
constexpr int kEffectKeyOff = 20;  // K
constexpr int kExtendedFinetune = 5;
constexpr int kExtendedNoteDelay = 0xD;
constexpr int kVolumeColumnSetPanning = 0xC;
constexpr int kVolumeColumnTonePortamento = 0xF;
constexpr uint16_t kFullFadeout = 32768;
constexpr int kDefaultSpeed = 6;
constexpr int kDefaultBpm = 125;

// The handle of -1 is what counts: UpdateVoice stops the voice instead of starting a sample when a
// triggered channel points here.
void ResetBuiltInSample(XM_SAMPLE& sample, uint8_t volume) {
  sample.byteLength = sample.length = sample.loopStart = sample.loopEnd = 0;
  sample.volume = volume;
  sample.finetune = 0;
  sample.panning = 128;
  sample.relativeNote = 0;
  sample.handle = -1;
  sample.flags = 0;
}

}  // namespace

void QMODULE_XM::Start() {
  if (started) return;
  playTime = 0;
  // A stored tempo or BPM with no low bits would stop the song at once or
  // stop the tick clock: such songs play at the usual 6 and 125.
  speed = static_cast<uint8_t>(defaultTempo & 255);
  if (speed == 0) speed = kDefaultSpeed;
  tick = static_cast<uint8_t>(speed - 1);  // the first Tick starts a row
  tempo = static_cast<uint8_t>(defaultBpm & 255);
  if (tempo == 0) tempo = kDefaultBpm;
  requests.Clear();
  patternDelay = patternDelayCounter = 0;
  loopCount = loopStartRow = 0;
  position = 0;
  row = -1;
  globalVolume = 64;
  globalVolumeSlideMemory = 0;
  currentPattern = &PatternAt(position);
  ResetBuiltInSample(noSample, 64);
  ResetBuiltInSample(silentSample, 0);
  for (int c = 0; c < channelCount; c++) {
    XM_CHANNEL& channel = channels[c];
    channel = XM_CHANNEL{};
    channel.voice = ClaimVoice(c);
    channel.panning = 128;
    channel.sample = &silentSample;
    channel.instrument = channel.nextInstrument = &instruments[instrumentCount];
    channel.filterCutoff = 127;
    channel.filterResonance = 0;
  }
  BeginPlay();
}

void QMODULE_XM::Tick() {
  if (!started || finished) return;
  if (speed == 0) {
    finished = 1;  // the row is handled once more, then nothing
  } else if (tick + 1 < speed) {
    tick++;
  } else {
    StartRow();
    if (finished) return;
  }
  HandleRow();
  if (!silent_)
    for (int c = 0; c < channelCount; c++) UpdateVoice(channels[c]);
  EndTick();
}

void QMODULE_XM::StartRow() {
  tick = 0;
  row++;
  bool delayed = false;
  if (patternDelay != 0) {
    delayed = ++patternDelayCounter <= patternDelay;
    if (delayed)
      row--;  // the row repeats
    else
      patternDelay = patternDelayCounter = 0;
  }
  // The tracker left the row only after EEx's repeats of it.
  const bool requested =
      (requests.row || requests.position) && !(delayed && rules.positionChangesAsTracker);
  if (row >= currentPattern->rows || requested) {
    ChangePosition();
    if (finished) return;
  }
  currentPattern = &PatternAt(position);
  if (requests.row && !(delayed && rules.positionChangesAsTracker)) {
    if (requests.row - 1 < currentPattern->rows) row = static_cast<int16_t>(requests.row - 1);
    requests.row = 0;
  }
  EndsWhereItRepeats(delayed || LoopUnderWay());
}

// Past the song's end it goes on at the restart position.
void QMODULE_XM::ChangePosition() {
  row = 0;
  if (requests.position) {
    position = static_cast<int16_t>(requests.position - 1);
    requests.position = 0;
  } else {
    position++;
  }
  if (position >= songLength) {
    if (!GoesOn()) {
      finished = 1;
      return;
    }
    position = static_cast<int16_t>(restartPosition);
  }
  // Only a restored state can ask for a position below 0.
  if (position < 0) position = static_cast<int16_t>(songLength > 0 ? songLength - 1 : 0);
}

const XM_PATTERN& QMODULE_XM::PatternAt(int orderPosition) const {
  const int p = orderTable[orderPosition];
  // Orders that name a pattern the song lacks get the extra entry at patternCount, so the result
  // is a valid reference for them as well.
  return patterns[p < patternCount ? p : patternCount];
}

void QMODULE_XM::HandleRow() {
  const XM_PATTERN& pattern = *currentPattern;
  const uint8_t* data = EmptyRow;
  uint32_t size = sizeof EmptyRow;
  uint32_t offset = 0;
  if (pattern.data) {
    data = pattern.data.get();
    size = pattern.size;
    // Rows the data does not reach, and row -1, hold nothing.
    offset = row >= 0 && row < pattern.offsetCount ? pattern.rowOffsets[row] : size;
  } else if (row < 0) {
    offset = size;
  }
  for (int c = 0; c < channelCount; c++) {
    XM_NOTE note;
    offset = XmDecodeNote(data, size, offset, note);
    HandleNote(channels[c], note);
  }
}

void QMODULE_XM::HandleNote(XM_CHANNEL& channel, const XM_NOTE& note) {
  channel.tick = tick;
  channel.sampleOffsetGiven = channel.portamentoNoteGiven = 0;
  const bool delayed =
      note.effect == kEffectExtended && (note.parameter >> 4) == kExtendedNoteDelay;
  const int noteTick = delayed ? note.parameter & 15 : 0;
  // The repeats of a delayed row do not strike their notes again.
  const bool repeat = channel.tick == 0 && patternDelayCounter != 0;
  // The tracker took the column's portamento speed and target only with a
  // note on tick 0: beside a delayed note it slides on with the old ones,
  // before the note strikes.
  const bool delayedSlide = noteTick != 0 && rules.noteDelayRestrikes &&
                            (note.volume >> 4) == kVolumeColumnTonePortamento;
  if (delayedSlide && channel.tick != 0) XmTonePortamentoStep(*this, channel);
  if (channel.tick == noteTick && !repeat) {
    if (noteTick != 0 && rules.noteDelayRestrikes)
      PlayDelayedNote(channel, note);
    else
      PlayNote(channel, note);
  }
  // A tick no row has, so that every effect takes it as a later tick.
  if (repeat && rules.rowRepeatsRunLaterTicks) channel.tick = speed;
  // The delayed note takes the column's volume or panning on its own tick.
  const bool setsVolumeOrPanning =
      (note.volume >= 0x10 && note.volume <= 0x50) || (note.volume >> 4) == kVolumeColumnSetPanning;
  if (!(setsVolumeOrPanning && noteTick != 0 && channel.tick == 0 && rules.noteDelayRestrikes) &&
      !delayedSlide)
    HandleVolumeColumn(channel, note.volume);
  HandleEffect(channel, note.volume, note.effect, note.parameter);
}

void QMODULE_XM::PlayNote(XM_CHANNEL& channel, const XM_NOTE& note) {
  bool reset = note.instrument != 0;
  if (note.instrument != 0) {
    const int index = note.instrument - 1;
    channel.nextInstrument = &instruments[index < instrumentCount ? index : instrumentCount];
    if (!rules.instrumentSwitchesWithNote) channel.instrument = channel.nextInstrument;
  }
  const bool tonePortamento = note.effect == kEffectTonePortamento ||
                              note.effect == kEffectTonePortamentoVolumeSlide ||
                              (note.volume >> 4) == kVolumeColumnTonePortamento;
  if (rules.keyOffCutsAtOnce && !tonePortamento && note.effect == kEffectKeyOff &&
      note.parameter == 0) {
    KeyOff(channel);  // the row's note and instrument are not played
    return;
  }
  if (note.note >= kXmKeyOff) {
    KeyOff(channel);
    // The tracker took the instrument's volume and panning even so, after
    // the key-off's cut.
    if (reset && rules.keyOffCutsAtOnce) ResetVolume(channel);
    reset = false;
  } else if (note.note != 0) {
    const int n = note.note - 1;
    channel.note = static_cast<uint8_t>(n);
    if (tonePortamento) {
      SetPortamentoTarget(channel, n);
      channel.portamentoNoteGiven = 1;
    } else {
      const bool finetuneGiven =
          note.effect == kEffectExtended && (note.parameter >> 4) == kExtendedFinetune;
      StrikeNote(channel, n, finetuneGiven ? ((note.parameter & 15) - 8) * 16 : kNoFinetune);
    }
  }
  if (reset) ResetFromSample(channel);
}

bool QMODULE_XM::StrikeNote(XM_CHANNEL& channel, int n, int finetune) {
  if (rules.instrumentSwitchesWithNote) channel.instrument = channel.nextInstrument;
  const XM_INSTRUMENT& instrument = *channel.instrument;
  const int index = instrument.sampleMap[n];
  channel.sample = index < instrument.sampleCount ? &instrument.samples[index] : &noSample;
  const int note = n + channel.sample->relativeNote;
  // The tracker plays C-0..A#9; one below keeps the period it had.
  if (rules.noteRangeSkipsNote && (note < -1 || note >= kXmHighestNote)) return false;
  channel.finetune =
      static_cast<int8_t>(finetune != kNoFinetune ? finetune : channel.sample->finetune);
  if (rules.finetuneInSixteenths) channel.finetune = static_cast<int8_t>(channel.finetune & ~7);
  if (!rules.noteRangeSkipsNote || note >= 0)
    channel.period = channel.outputPeriod = ClampXmPeriod(GetPeriod(note, channel.finetune));
  channel.trigger = 1;
  return true;
}

void QMODULE_XM::SetPortamentoTarget(XM_CHANNEL& channel, int n) {
  const int note = n + channel.sample->relativeNote;
  if (!rules.tonePortamentoAsTracker) {
    channel.portamentoTarget = GetPeriod(note, channel.finetune);
    return;
  }
  if (note < 0 || note >= kXmHighestNote) return;
  channel.portamentoTarget = GetPeriod(note, channel.finetune);
  const int target = channel.portamentoTarget, period = channel.period;
  channel.portamentoDirection = static_cast<int8_t>(target > period ? 1 : target < period ? -1 : 0);
}

void QMODULE_XM::ResetFromSample(XM_CHANNEL& channel) {
  ResetVolume(channel);
  RestartEnvelopes(channel);
}

void QMODULE_XM::ResetVolume(XM_CHANNEL& channel) {
  const XM_SAMPLE& sample = *channel.sample;
  channel.volume = channel.outputVolume =
      static_cast<uint8_t>(std::clamp<int>(static_cast<int8_t>(sample.volume), 0, 64));
  channel.panning = sample.panning;
  channel.tremorMuted = 0;
}

void QMODULE_XM::RestartEnvelopes(XM_CHANNEL& channel) {
  channel.panningSustainHeld = channel.sustainAfterRelease = 0;
  channel.volumeEnvelopePosition = channel.panningEnvelopePosition = 0;
  channel.autoVibratoPosition = 0;
  channel.autoVibratoSweep = 0;
  channel.fadeoutVolume = kFullFadeout;
  channel.keyOn = 1;
  channel.retriggerCounter = 0;
  channel.tremorCounter = 0;
  if (!(channel.vibratoWaveform & 4)) channel.vibratoPosition = 0;
  if (!(channel.tremoloWaveform & 4)) channel.tremoloPosition = 0;
}

void QMODULE_XM::UpdateVoice(XM_CHANNEL& channel) {
  const XM_INSTRUMENT& instrument = *channel.instrument;
  if (channel.trigger) {
    if (channel.sample->handle < 0) {
      driver_->StopVoice(channel.voice);
    } else {
      const XM_SAMPLE& sample = *channel.sample;
      const unsigned panLaw = rules.squareRootPanning ? SF_SQUARE_ROOT_PAN : SF_BALANCE;
      const uint32_t offset = channel.sampleOffsetGiven ? channel.sampleOffset : 0;
      const bool loops = (sample.flags & SF_LOOP) != 0;
      // The tracker played a looping sample only up to its loop's end.
      if (rules.offsetPastEndStops && loops && offset >= sample.loopEnd)
        driver_->StopVoice(channel.voice);
      else if (!StartSampleVoice(*driver_, channel.voice, sample, offset, panLaw) &&
               rules.offsetPastEndStops && !loops)
        driver_->StopVoice(channel.voice);
    }
    channel.trigger = 0;
  }
  if (channel.passedTop) {
    driver_->StopVoice(channel.voice);
    channel.passedTop = 0;
  }
  const bool keyOn = channel.keyOn != 0;
  const bool exactSustain = rules.envelopePositionAsTracker;
  const bool sustains = keyOn || channel.sustainAfterRelease != 0;
  const uint32_t e =
      instrument.volumeEnvelope.On()
          ? instrument.volumeEnvelope.Step(channel.volumeEnvelopePosition, sustains, exactSustain)
          : 64;
  const int q = instrument.panningEnvelope.On()
                    ? instrument.panningEnvelope.Step(channel.panningEnvelopePosition,
                                                      sustains || channel.panningSustainHeld != 0,
                                                      exactSustain)
                    : 32;
  int p = channel.outputPeriod;
  if (p != 0 && instrument.vibratoDepth != 0) p = XmAutoVibrato(instrument, channel, p);
  if (!keyOn && rules.fadeoutBeforeVolume) StepFadeout(channel);

  const uint32_t output = channel.tremorMuted ? 0 : channel.outputVolume;
  const uint32_t volume =
      ((((uint32_t{channel.fadeoutVolume} * globalVolume) >> 6) * e * output) >> 19);
  driver_->SetVoiceVolume(channel.voice, volume < 255 ? static_cast<int>(volume) : 255);
  const int pan = channel.panning;
  int panning = pan + ((128 - std::abs(pan - 128)) * (q - 32)) / 32;
  panning = panning < 0 ? 0 : panning > 255 ? 255 : panning;
  driver_->SetVoicePanning(channel.voice, panning);
  if (p != 0) driver_->SetVoiceFrequency(channel.voice, GetFrequency(static_cast<uint32_t>(p)));
  driver_->SetVoiceFilter(channel.voice, channel.filterCutoff, channel.filterResonance);

  if (!keyOn) {
    if (!rules.fadeoutBeforeVolume) StepFadeout(channel);
    if (!instrument.volumeEnvelope.On() && !rules.keyOffCutsAtOnce)
      channel.volume = channel.outputVolume = 0;  // the note is cut
  }
  if (channel.restore) {
    channel.outputPeriod = channel.period;
    channel.restore = 0;
  }
  if (channel.restoreVolume) {
    channel.outputVolume = channel.volume;
    channel.restoreVolume = 0;
  }
}

// Only under a volume envelope: without one a key-off cuts the note.
void QMODULE_XM::StepFadeout(XM_CHANNEL& channel) {
  const XM_INSTRUMENT& instrument = *channel.instrument;
  if (!instrument.volumeEnvelope.On()) return;
  const bool fading = channel.fadeoutVolume != 0;
  channel.fadeoutVolume = channel.fadeoutVolume > instrument.fadeout
                              ? static_cast<uint16_t>(channel.fadeoutVolume - instrument.fadeout)
                              : 0;
  if (fading && channel.fadeoutVolume == 0 && rules.fadedNoteStops)
    driver_->StopVoice(channel.voice);
}
