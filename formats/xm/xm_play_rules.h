// The rules by which FastTracker 2 itself played a song where this player
// plays it otherwise. Each is off in the player's style and on with
// --accurate; the engine reads them where the two differ. Each is pinned by
// a case of tests/formats/xm/xm_accurate_test.cpp.
#pragma once

#include "module/play_style.h"

struct XM_PLAY_RULES {
  // A key-off (note 97, or Kxx reaching its tick) on an instrument without a
  // volume envelope silences the note on that very tick; an instrument
  // number beside note 97 then gives it its sample's volume again. K00 on
  // tick 0 is a key-off that ignores the row's note and instrument, and
  // neither restarts the envelopes.
  bool keyOffCutsAtOnce = false;
  // EDx strikes the note at tick x as a fresh note (no portamento), always
  // restarts the envelopes, and applies the volume column's set volume or
  // panning then, after the instrument's defaults, and not on tick 0; the
  // volume column's tone portamento beside it slides with the speed and
  // target it had, before the note strikes; a delayed instrument number
  // alone restrikes the last note at the old sample's volume.
  bool noteDelayRestrikes = false;
  // The channel's instrument changes only when a note starts a sample: an
  // instrument number alone, or beside a tone-portamento note, resets the
  // volume and envelopes of the instrument already playing.
  bool instrumentSwitchesWithNote = false;
  // 9xx at or past the end of a sample that does not loop, or at or past the
  // loop's end of one that loops, stops the voice.
  bool offsetPastEndStops = false;
  // A note whose index with the relative note leaves C-0..A#9 plays nothing.
  bool noteRangeSkipsNote = false;
  // The repeats of an EEx row run the later-tick effects on their tick 0.
  bool rowRepeatsRunLaterTicks = false;
  // Tone portamento keeps the direction taken at its note; the volume
  // column's Fx beside 3xx sets twice its speed, for the later rows too;
  // 9xx beside its note is not remembered, though 9xx without a note is.
  bool tonePortamentoAsTracker = false;
  // Arpeggio moves from the slid period, rounded to a semitone, and takes
  // its note from the ticks left in the row, as the tracker's table does.
  bool arpeggioAsTracker = false;
  // Tremolo's ramp takes its sign from the vibrato position.
  bool tremoloRampFromVibrato = false;
  // E3y rounds the tone portamento's output to whole semitones.
  bool glissando = false;
  // Lxy sets the volume envelope only when it is on, and the panning
  // envelope when the volume envelope has a sustain; a sustain holds only
  // where the position reaches it, not past it; a panning envelope held at
  // its sustain when the key goes off stays held; a loop jumps only where
  // the position lands on its end, so one that starts there or after it
  // runs on; an envelope of one point plays that point's value.
  bool envelopePositionAsTracker = false;
  // Tremor counts down from its own state and carries across notes; a
  // note it left muted stays muted through set volumes, slides and notes
  // until its on phase comes again or an instrument number resets the volume;
  // multi-retrigger type 6 scales by 5/8, applies the volume column again
  // and restarts the note's period.
  bool tremorAndRetriggerAsTracker = false;
  // Each channel keeps its own pattern-loop start and count.
  bool patternLoopPerChannel = false;
  // Finetune counts in sixteenths of a semitone, rounded down, as the
  // tracker's period table holds it.
  bool finetuneInSixteenths = false;
  // The volume column's slides 6x and 7x start on the row's second tick.
  bool volumeColumnSlidesWait = false;
  // A released note's fade-out steps before the tick's volume is taken, so
  // it already lowers the key-off's own tick.
  bool fadeoutBeforeVolume = false;
  // A released note whose fade-out reaches 0 is over: its voice stops, and
  // a tone portamento with an instrument number does not bring it back.
  bool fadedNoteStops = false;
  // E9x restarts the envelopes of a released note and lets their sustain
  // hold again, but leaves it released, its fade-out going on.
  bool retriggerKeepsRelease = false;
  // The volume column's vibrato Bx takes its depth on tick 0 too, and the
  // period comes back after it, as after effect 4.
  bool volumeColumnVibratoAsEffect = false;
  // Tremolo takes its speed and depth on tick 0 and plays its position
  // there, and the volume comes back on the rows after it.
  bool tremoloFromTickZero = false;
  // A break beside a jump to its left keeps the jump's position, and a
  // row that EEx repeats changes the position only after its repeats.
  bool positionChangesAsTracker = false;
  // 1xx in Amiga periods slides on past the highest pitch the voice plays,
  // and stops the voice where it passes period 1.
  bool amigaSlideUpPastTopStops = false;
  // Stereo panning by the square-root law.
  bool squareRootPanning = false;
};

// All off for PlayStyle::kPlayer, all on for PlayStyle::kAccurate.
XM_PLAY_RULES XmPlayRules(PlayStyle style);
