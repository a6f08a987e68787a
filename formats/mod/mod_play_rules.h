// Where Protracker itself plays a song otherwise than this player does by
// default, one switch each: all off for the player's own style, all on
// with --accurate for the files Protracker writes. Each is pinned by a case
// of ModAccurate (tests/formats/mod/mod_accurate_test.cpp).
#pragma once

#include "module/play_style.h"

struct MOD_PLAY_RULES {
  // Periods count clocks of the PAL Amiga (3546895 Hz), not 3579546 Hz.
  bool amigaPalClock = false;
  // Channels sit on the Amiga's sides, left, right, right, left (the
  // player mirrors them), and 8xx pans nothing: Protracker has no panning.
  bool amigaChannelSides = false;
  // Portamento up stops at period 113, down at 856.
  bool periodLimits = false;
  // 100 and 200 slide by nothing: the slides have no memory.
  bool portamentoWithoutMemory = false;
  // Axy slides up by x, and down by y only when x is 0.
  bool volumeSlideUpFirst = false;
  // A sample number without a note takes over where the sound's current
  // pass (its loop, or its end) ends, under tone portamento too; after an
  // empty sample the next one starts at once, and an ended sound stays
  // silent.
  bool sampleSwapWithoutNote = false;
  // The tone portamento target comes only from notes on 3 and 5 rows, and
  // is dropped once reached; 5 with a note does not restart the sample.
  bool tonePortamentoKeepsTarget = false;
  // A note takes its period from the channel's finetune, E5x's included;
  // E5x retunes only a note of its own row.
  bool notesUseChannelFinetune = false;
  // A note under tone portamento (3, 5) leaves the vibrato and tremolo
  // positions where they are.
  bool tonePortamentoKeepsPositions = false;
  // E4x and E7x keep the position on new notes with bit 2 (4), not bit 3.
  bool waveformKeepBit4 = false;
  // Vibrato and tremolo leave a row's first tick alone: the plain period
  // and volume.
  bool modulationFromSecondTick = false;
  // The arpeggio counts its notes from the period sounding (a slid one
  // too), not from the row's note, in Protracker's table of three octaves
  // and a 0, read round past its top.
  bool arpeggioFromPeriod = false;
  // E3x (glissando) rounds the tone portamento to semitones.
  bool glissando = false;
  // E6x loops on each channel's own start row and count; the start row is
  // 0 until an E60, and the loop's other ticks play the E6x row.
  bool patternLoopPerChannel = false;
  // The tremolo ramp turns with the vibrato's position, not its own.
  bool tremoloRampFollowsVibrato = false;
  // E9x restarts on the ticks of the row that y divides (tick 0 only
  // without a note), whatever the ticks of the row before.
  bool retriggerOnTickMultiples = false;
  // EDx starts only a note of its own row, which leaves the playing sound
  // at its pitch (and the vibrato where it was) until the note starts.
  bool noteDelayNeedsNote = false;
  // Fxx's tempo times the ticks after its own.
  bool tempoFromNextTick = false;
  // The ticks of an EEx row's repeats play its effects as later ticks do;
  // a break, jump or E6x loop on it takes place after the repeats and skips
  // the row it leads to, and the repeats count no loop pass.
  bool patternDelayLikeProtracker = false;
  // 9xx moves the channel's sample start until the next sample number
  // (twice with a note, once without); an offset at or past the end plays
  // the loop, or nothing, and stops the sound that played.
  bool sampleOffsetMovesStart = false;

  bool operator==(const MOD_PLAY_RULES&) const = default;
};

// The rules of a play style.
MOD_PLAY_RULES ModPlayRules(PlayStyle style);
