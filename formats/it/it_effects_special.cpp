// The command S: its subcommands work with the S memory, which a non-zero
// parameter replaces on every tick of the row. The voice actions S73..S7C
// run after the voice assignment and read the cell's own parameter, so S00
// never repeats them.
#include <algorithm>

#include "formats/it/it_effects_shared.h"
#include "formats/it/it_module.h"

namespace {

// S70..S72: the channel's notes in the background are cut, released or
// faded.
void PastNoteAction(QMODULE_IT& song, IT_CHANNEL& channel, int y) {
  const int self = static_cast<int>(&channel - song.channels);
  for (IT_VOICE& voice : song.Voices()) {
    if (!voice.active || !voice.background || voice.owner != self) continue;
    if (y == 0) {
      voice.cutPending = 1;
      voice.active = 0;
    } else if (y == 1) {
      voice.keyOn = 0;
    } else {
      voice.fading = 1;
    }
  }
}

// SBx: on the row's last tick, jump back to the loop row until the loop has
// run x more times.
void PatternLoop(QMODULE_IT& song, IT_CHANNEL& channel, int y) {
  if (y == 0) {
    if (channel.tick == 0) channel.patternLoopRow = static_cast<uint16_t>(song.row);
    return;
  }
  if (channel.tick != song.speed - 1) return;
  channel.patternLoopCounter++;
  if (channel.patternLoopCounter > y) {
    channel.patternLoopCounter = 0;
    channel.patternLoopRow = static_cast<uint16_t>(song.row + 1);
  } else {
    song.requests.row = static_cast<uint16_t>(channel.patternLoopRow + 1);
    song.requests.position = static_cast<uint16_t>(song.position + 1);
  }
}

// S77..S7C turn a voice's envelope off, or on again if it has a length.
void SwitchEnvelope(IT_ENVSTATE& state, bool on) {
  if (!on)
    state.flags &= static_cast<uint8_t>(~kItEnvelopeOn);
  else if (state.lastTick != 0)
    state.flags |= kItEnvelopeOn;
}

}  // namespace

void ItSpecialCommand(QMODULE_IT& song, IT_CHANNEL& channel, int parameter) {
  if (parameter != 0) channel.sMemory = static_cast<uint8_t>(parameter);
  const int x = channel.sMemory >> 4;
  const int y = channel.sMemory & 15;
  const bool first = channel.tick == 0;
  switch (x) {
    case 3:  // vibrato waveform
      if (first && y <= 3) channel.vibratoWaveform = static_cast<uint8_t>(y);
      break;
    case 4:  // tremolo waveform
      if (first && y <= 3) channel.tremoloWaveform = static_cast<uint8_t>(y);
      break;
    case 5:  // panbrello waveform, which starts again from its beginning
      if (first && y <= 3 && song.rules.panbrello) {
        channel.panbrelloWaveform = static_cast<uint8_t>(y);
        channel.panbrelloPosition = 0;
      }
      break;
    case 6:  // the row lasts y ticks longer
      if (first) song.extraTicks = static_cast<uint16_t>(song.extraTicks + y);
      break;
    case 7:
      // The tracker's S70..S72 wait for the row's note, whose new-note
      // action may have made the old note a past one (VoiceAction).
      if (y <= 2 && (!song.rules.pastNotesAfterNewNote || parameter == 0))
        PastNoteAction(song, channel, y);
      break;
    case 8:  // pan 4y, as X with 16y
      if (first) {
        channel.pan = channel.basePan = static_cast<uint8_t>((16 * y + 2) >> 2);
        channel.surround = 0;
      }
      break;
    case 9:
      if (y == 1) channel.surround = 1;
      break;
    case 10:
      if (first) channel.highSampleOffset = static_cast<uint8_t>(y);
      break;
    case 11:
      PatternLoop(song, channel, y);
      break;
    case 12: {  // note cut after y ticks (the tracker's: on tick y, SC0 as SC1)
      const bool due =
          song.rules.cutAndDelayOnTheirTick ? channel.tick >= std::max(y, 1) : channel.tick > y;
      if (due && channel.voice) song.MarkCut(*channel.voice);
      break;
    }
    case 14:  // row delay, unless one is running
      if (first && song.patternDelayCount == 0 &&
          !(song.rules.firstRowDelayCounts && song.patternDelayRequest != 0))
        song.patternDelayRequest = static_cast<uint8_t>(y + 1);
      break;
    case 15:
      if (first) channel.activeMacro = static_cast<uint8_t>(y);
      break;
    default:  // S0x, S1x, S2x; SDx is the note delay, handled with the note
      break;
  }
}

void QMODULE_IT::VoiceAction(IT_CHANNEL& channel) {
  const int y = channel.cell.parameter & 15;
  if (y < 3 && rules.pastNotesAfterNewNote) PastNoteAction(*this, channel, y);
  IT_VOICE* voice = channel.voice;
  if (!voice || y < 3) return;
  if (y <= 6) {
    if (UsesInstruments()) voice->newNoteAction = static_cast<uint8_t>(y - 3);
  } else if (y <= 8) {
    if (rules.envelopeOffHolds) HoldEnvelope(*voice, 1, y == 7);
    SwitchEnvelope(voice->volumeEnvelope, y == 8);
  } else if (y <= 10) {
    if (rules.envelopeOffHolds) HoldEnvelope(*voice, 2, y == 9);
    SwitchEnvelope(voice->panningEnvelope, y == 10);
  } else if (y <= 12) {
    if (rules.envelopeOffHolds && !(voice->pitchEnvelope.flags & kItEnvelopeFilter))
      HoldEnvelope(*voice, 4, y == 11);
    SwitchEnvelope(voice->pitchEnvelope, y == 12);
  }
}

// The tracker's S77, S79 and S7B hold the value the envelope had at the
// last tick (a note starting on this one has its envelope's first); S78,
// S7A and S7C let it go on.
void QMODULE_IT::HoldEnvelope(IT_VOICE& voice, uint8_t bit, bool off) {
  if (!off) {
    voice.heldEnvelopes = static_cast<uint8_t>(voice.heldEnvelopes & ~bit);
    return;
  }
  const IT_ENVSTATE& state = bit == 1   ? voice.volumeEnvelope
                             : bit == 2 ? voice.panningEnvelope
                                        : voice.pitchEnvelope;
  if ((voice.heldEnvelopes & bit) || !(state.flags & kItEnvelopeOn)) return;
  const bool fresh = voice.startPending != 0;
  if (bit == 1) {
    voice.heldVolumeEnvelope =
        static_cast<uint8_t>(fresh ? VolumeEnvelopeValue(voice) : voice.volumeEnvelopeValue);
  } else if (bit == 2) {
    voice.heldPanningEnvelope =
        static_cast<int16_t>(fresh ? PanningEnvelopeValue(voice) : voice.panningEnvelopeValue);
  } else {
    voice.heldPitchEnvelope =
        static_cast<int16_t>(fresh ? PitchEnvelopeValue(voice) : voice.pitchEnvelopeValue);
  }
  voice.heldEnvelopes = static_cast<uint8_t>(voice.heldEnvelopes | bit);
}
