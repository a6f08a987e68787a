// A cell's note, instrument and volume column on a host channel, and the
// set-up of a new note from the instrument's keyboard.
#include "formats/it/it_module.h"
#include "formats/it/it_tables.h"

namespace {

constexpr int kCommandPortamento = ItCommand('G');
constexpr int kCommandPortamentoSlide = ItCommand('L');
constexpr int kCommandSpecial = ItCommand('S');

}  // namespace

// Acts on one tick of the row: tick 0, or the tick NoteDelay names, so a delay the row never
// reaches drops the note. The steps edit m, a local copy of the mask; cell.mask keeps its bits for
// the effects Tick runs afterwards.
void QMODULE_IT::ProcessNote(IT_CHANNEL& channel) {
  IT_CELL& cell = channel.cell;
  uint8_t m = cell.mask;
  const bool hasCommand = (m & kItMaskCommand) != 0;
  if (channel.tick != NoteDelay(cell)) return;

  // An instrument number past the count takes its note with it, but the volume column still
  // counts.
  if ((m & kItMaskInstrument) && cell.instrument > instrumentCount)
    m &= static_cast<uint8_t>(~(kItMaskNote | kItMaskInstrument));
  if (rules.emptyKeyboardSlotIgnored && (m & kItMaskNote) && !KeyboardPlays(channel, m))
    m &= static_cast<uint8_t>(~kItMaskNote);

  bool portamento = false;
  const bool portamentoAsked = ((m & kItMaskVolume) && cell.volume >= 193 && cell.volume <= 202) ||
                               (hasCommand && (cell.command == kCommandPortamento ||
                                               cell.command == kCommandPortamentoSlide));
  // The note indexes the 120-odd keyboard slots below only after this bound, which also keeps note
  // off and note cut out of the slide.
  if (portamentoAsked && (m & kItMaskNote) && cell.note <= kItHighestNote) {
    portamento = true;
    const int number = (m & kItMaskInstrument) ? cell.instrument : channel.instrument;
    if (const IT_INSTRUMENT* instrument = InstrumentAt(number)) {
      const IT_KEYBOARD_ENTRY& key = instrument->keyboard[cell.note];
      const IT_SAMPLE* sample = SampleAt(key.sample);
      if (sample && key.note <= kItHighestNote) {
        // NoteFreqTable holds ratios in 65536ths: an entry of 131072 with a c5Speed of 8363 gives
        // 16726.
        channel.portamentoTarget = static_cast<uint32_t>(MulDiv(
            static_cast<int>(NoteFreqTable[key.note]), static_cast<int>(sample->c5Speed), 65536));
      } else {
        // Tick copies the cell afresh from rowBuffer, so the cleared parameter lasts for this tick
        // only.
        channel.portamentoTarget = 0;
        cell.parameter = 0;
      }
    }
    // With no sounding voice there is nothing to slide, so the note starts in the ordinary way.
    if (!channel.voice || !channel.voice->active) portamento = false;
    if (portamento && rules.portamentoRules && !CompatibleGxx()) PortamentoSampleSwitch(channel);
  }

  if (m & kItMaskNote) {
    if (cell.note == kItNoteOff) {
      if (channel.voice) KeyOff(*channel.voice);
    } else if (cell.note == kItNoteCut) {
      if (channel.voice) MarkCut(*channel.voice);
      if (!rules.noteCutKeepsInstrument) m &= static_cast<uint8_t>(~kItMaskInstrument);
    } else if (cell.note <= kItHighestNote && !portamento) {
      channel.note = cell.note;
      channel.triggered = 1;
      if (rules.waveformSteps) channel.vibratoPosition = 0;
      // This set-up still uses the channel's previous instrument; a number in the cell is stored
      // further down and the set-up runs again with it.
      NoteSetUp(channel);
    }
  }

  if (m & kItMaskInstrument) {
    // Compared before the cell's number is stored, since afterwards the two would always be equal.
    const bool loneChange = rules.loneInstrumentPlays && !(m & kItMaskNote) &&
                            cell.instrument != channel.instrument && channel.voice &&
                            channel.voice->active;
    channel.instrument = cell.instrument;
    // Only a playable note starts with the instrument: a note off (or a
    // value past the notes) beside one would restart the last note.
    if (loneChange || (!portamento && (m & kItMaskNote) && cell.note <= kItHighestNote)) {
      channel.triggered = 1;
      NoteSetUp(channel);
      if (!rules.tremorCountsOn) channel.tremorCounter = 0;
      channel.vibratoPosition = 0;
      if (!rules.waveformSteps) channel.tremoloPosition = 0;
      channel.retriggerCounter = 0;
    }
    // Runs for slides too, so an instrument number beside a portamento restores the default
    // volume. The volume column comes later and overrides it.
    if (const IT_SAMPLE* sample = SampleAt(channel.sample)) channel.volume = sample->defaultVolume;
  }

  if (m & kItMaskVolume) {
    if (cell.volume <= 64) {
      channel.volume = cell.volume;
    } else if (cell.volume >= 128 && cell.volume <= 192) {
      // 128..192 map to pan 0..64, so 160 is the centre, 32. basePan changes as well, so later
      // notes start from it.
      channel.basePan = channel.pan = static_cast<uint8_t>(cell.volume - 128);
    }
  }

  // Tick gives a voice to a triggered channel, so one without an instrument or sample must not
  // stay triggered.
  if (!InstrumentAt(channel.instrument) || !SampleAt(channel.sample)) channel.triggered = 0;
}

// The ticks SDx holds the cell's note back.
int QMODULE_IT::NoteDelay(const IT_CELL& cell) const {
  if (!(cell.mask & kItMaskCommand) || cell.command != kCommandSpecial ||
      (cell.parameter >> 4) != 13)
    return 0;
  const int delay = cell.parameter & 15;
  return rules.cutAndDelayOnTheirTick && delay == 0 ? 1 : delay;
}

// Works from channel.instrument and channel.note, which the caller must have stored first; without
// an instrument the channel is left as it was.
void QMODULE_IT::NoteSetUp(IT_CHANNEL& channel) {
  const IT_INSTRUMENT* instrument = InstrumentAt(channel.instrument);
  if (!instrument) return;
  const IT_KEYBOARD_ENTRY& key = instrument->keyboard[channel.note];
  // A keyboard note past the table plays nothing.
  channel.sample = key.note <= kItHighestNote ? key.sample : 0;
  const IT_SAMPLE* sample = SampleAt(channel.sample);
  uint32_t frequency = key.note <= kItHighestNote ? NoteFreqTable[key.note] : 0;
  if (sample)
    frequency = static_cast<uint32_t>(
        MulDiv(static_cast<int>(frequency), static_cast<int>(sample->c5Speed), 65536));
  channel.frequency = frequency;

  int pan = channel.basePan;
  // Bit 7 has opposite senses: set, it turns the sample's pan on but the instrument's pan off. A
  // sample's pan also bypasses the pitch-pan shift.
  if (sample && (sample->defaultPan & 0x80)) {
    pan = sample->defaultPan & 0x7F;
  } else {
    if (!(instrument->defaultPan & 0x80)) pan = instrument->defaultPan & 0x7F;
    int t = (channel.note - instrument->pitchPanCentre) * instrument->pitchPanSeparation;
    // Adding 7 makes the shift round towards zero: -9 becomes -2, then -1, as -9 / 8 would.
    if (t < 0) t += 7;
    pan += t >> 3;
    pan = pan < 0 ? 0 : pan > 64 ? 64 : pan;
  }
  // basePan is left alone, so the shifts do not add up from note to note.
  channel.pan = static_cast<uint8_t>(RandomPan(*instrument, pan));
  if (instrument->initialCutoff & 0x80) channel.filterCutoff = instrument->initialCutoff & 0x7F;
  if (instrument->initialResonance & 0x80)
    channel.filterResonance = instrument->initialResonance & 0x7F;
}

// Whether the keyboard of the note's instrument (the cell's or the
// channel's) names a sample for it.
bool QMODULE_IT::KeyboardPlays(const IT_CHANNEL& channel, uint8_t mask) const {
  const IT_CELL& cell = channel.cell;
  // Note off, note cut and other values past the notes have no slot and must keep their mask bit.
  if (cell.note > kItHighestNote) return true;
  const IT_INSTRUMENT* instrument =
      InstrumentAt((mask & kItMaskInstrument) ? cell.instrument : channel.instrument);
  return !instrument || instrument->keyboard[cell.note].sample != 0;
}

// A portamento to a note of another sample starts that sample where the
// slide is, on the channel's voice.
void QMODULE_IT::PortamentoSampleSwitch(IT_CHANNEL& channel) {
  const IT_CELL& cell = channel.cell;
  const int number = (cell.mask & kItMaskInstrument) ? cell.instrument : channel.instrument;
  const IT_INSTRUMENT* instrument = InstrumentAt(number);
  if (!instrument) return;
  const int sample = instrument->keyboard[cell.note].sample;
  // The same sample needs only the slide, and a slot without a usable sample leaves the old one
  // playing.
  if (sample == channel.sample || !SampleAt(sample)) return;
  channel.sample = static_cast<uint8_t>(sample);
  channel.note = cell.note;
  // channel.frequency is not touched, so the slide carries on from its present pitch.
  channel.triggered = 1;
  channel.retriggerInPlace = 1;
}
