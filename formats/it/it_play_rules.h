// The rules by which Impulse Tracker itself played a song where this
// player's own rules differ, each switched on by --accurate. All of them
// are off for the player's style, so a song then plays as it always has.
// Each rule is pinned by a row of tests/formats/it/it_accurate_test.cpp.
#pragma once

#include "module/play_style.h"

struct IT_PLAY_RULES {
  // Patterns of 1 to 1024 rows load (the player refuses fewer than 32 or
  // more than 200).
  bool anyPatternLength = false;
  // An envelope whose carry flag is set goes on from where the channel's
  // last note of the same instrument had it, instead of starting again.
  bool envelopeCarry = false;
  // An instrument number alone, other than the channel's, plays the
  // channel's last note with it.
  bool loneInstrumentPlays = false;
  // A note whose keyboard slot names no sample is ignored: the last note
  // keeps its pitch.
  bool emptyKeyboardSlotIgnored = false;
  // With the song's compatible-Gxx flag, G keeps a memory of its own
  // (apart from E and F), and without it a portamento to a note of another
  // sample starts that sample.
  bool portamentoRules = false;
  // The volume column waits for the note delay of SDx.
  bool volumeColumnAfterNoteDelay = false;
  // Of two SEx on one row, the first channel's counts.
  bool firstRowDelayCounts = false;
  // Y: panbrello.
  bool panbrello = false;
  // A note cut keeps the instrument number beside it.
  bool noteCutKeepsInstrument = false;
  // 256 virtual voices on as many driver voices, so new-note actions keep
  // every note the tracker kept.
  bool manyVoices = false;
  // The voice level is worked out from the whole product, truncated once.
  bool levelTruncatesOnce = false;
  // A fine volume slide of FFh (D, N, W) goes up by 15, not down.
  bool fineSlideFFUp = false;
  // Tremor counts its on and off ticks on across rows, parameters and
  // notes; a nibble of 0 counts as 1.
  bool tremorCountsOn = false;
  // SCx cuts on tick x itself, SC0 as SC1; SD0 delays as SD1.
  bool cutAndDelayOnTheirTick = false;
  // Vibrato steps its position before it reads the waveform; with old
  // effects neither vibrato nor tremolo steps on a row's first tick. A new
  // note starts the vibrato again, with or without an instrument, and
  // leaves the tremolo where it is.
  bool waveformSteps = false;
  // A voice fades before its level is worked out, so a note off is heard
  // on its own tick.
  bool fadeOutBeforeLevel = false;
  // A song without a MIDI configuration plays with the tracker's own: SF0
  // sets the cutoff and SF1..SFF nothing, Z80..Z8F set the resonance to
  // 0, 8 .. 120 and Z90..ZFF nothing.
  bool trackerDefaultMacros = false;
  // The resonant filter is the tracker's (damped less at middle cutoffs),
  // and a cutoff of 127 with resonance 0 turns it off only with a new note.
  bool trackerFilter = false;
  // A ping-pong loop plays its last frame twice at the turn, not three
  // times.
  bool trackerPingPong = false;
  // S70..S72 act after the row's note has started, so the note its
  // new-note action has just left behind is a past note too.
  bool pastNotesAfterNewNote = false;
  // S77, S79 and S7B hold their envelopes at the values they had reached,
  // instead of the values of no envelope.
  bool envelopeOffHolds = false;
  // Oxx beside a note that a portamento slides to moves the playing
  // sample to the offset.
  bool offsetWithPortamento = false;
};

inline IT_PLAY_RULES ItPlayRules(PlayStyle style) {
  if (style != PlayStyle::kAccurate) return {};
  IT_PLAY_RULES rules;
  rules.anyPatternLength = true;
  rules.envelopeCarry = true;
  rules.loneInstrumentPlays = true;
  rules.emptyKeyboardSlotIgnored = true;
  rules.portamentoRules = true;
  rules.volumeColumnAfterNoteDelay = true;
  rules.firstRowDelayCounts = true;
  rules.panbrello = true;
  rules.noteCutKeepsInstrument = true;
  rules.manyVoices = true;
  rules.levelTruncatesOnce = true;
  rules.fineSlideFFUp = true;
  rules.tremorCountsOn = true;
  rules.cutAndDelayOnTheirTick = true;
  rules.waveformSteps = true;
  rules.fadeOutBeforeLevel = true;
  rules.trackerDefaultMacros = true;
  rules.trackerFilter = true;
  rules.trackerPingPong = true;
  rules.pastNotesAfterNewNote = true;
  rules.envelopeOffHolds = true;
  rules.offsetWithPortamento = true;
  return rules;
}
