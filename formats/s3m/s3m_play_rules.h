// How Scream Tracker 3 itself played a song where this engine differs on
// purpose. All off for the player's own style; --accurate turns on the set.
#pragma once

#include "module/play_style.h"

struct S3M_PLAY_RULES {
  // Slides stop at period 32767; one that reaches 0 cuts the note; the
  // driver gets at most the frequency of period 64.
  bool periodLimits = false;
  // D E F I J K L Q R S with 0 recall the last value any of them (or G)
  // was given; G keeps its own speed, O its own offset, H and U their own
  // speed and depth.
  bool sharedEffectMemory = false;
  // An offset past a looped sample's end wraps into the loop; past an
  // unlooped one's end the note stops.
  bool offsetWrapsOrStops = false;
  // SBx without SB0 loops to the pattern's first row, and a finished loop
  // starts the next one after itself.
  bool loopRestartsAfterLoop = false;
  // With SEx on several channels of one row, the first one counts.
  bool firstPatternDelayWins = false;
  // A note with G or L on a channel that has no pitch yet plays at once.
  bool tonePortamentoStartsIdleChannel = false;
  // SC0 is no cut at all.
  bool noteCutZeroIgnored = false;
  // AdLib channels have no voice, but their commands (speed, tempo, jumps,
  // loops) still run.
  bool adlibChannelsRunCommands = false;
  // Files that Impulse Tracker wrote play in equal temperament, as it
  // played them, not from the fixed note table.
  bool equalTemperamentForImpulseFiles = false;
  // A sample parapointer of 0 is an empty slot, not a broken file; packed
  // patterns may be as long as 32 full channels make them.
  bool acceptTrackerFiles = false;
  // Pan positions 0..15 span the whole width (x * 17) under the linear law,
  // 0 the left side alone; a song without the stereo bit (master volume
  // bit 7) starts every channel in the middle (S8x still pans it).
  bool trackerPanning = false;
  // Dxy reads xF (x > 0) as fine up, Fy (y > 0) as fine down, and any other
  // value as a slide down by y, or up by x when y is 0 (D0F, DF0, D11).
  bool trackerVolumeSlides = false;
  // Songs with the fast slides flag (0x40) or from version 3.00 slide the
  // volume on the row's first tick too.
  bool fastVolumeSlides = false;
  // SDx holds the cell's note, instrument and volume until tick x; with x
  // past the row's last tick, or SD0, they never come.
  bool noteDelayHoldsTheCell = false;
  // The square waveform goes both ways; the ramp starts at 0 with the pitch
  // rising; S4x picks the tremolo's waveform from its low two bits.
  bool trackerWaveforms = false;
  // A note that G or L slides to leaves the vibrato and tremolo where they
  // are.
  bool slidingNoteKeepsWaveforms = false;
  // Each new pattern starts with its first row as the loop's start.
  bool newPatternResetsLoopStart = false;
  // A retrigger that falls on a row's first tick changes the volume there
  // too, unless the row's note starts on it.
  bool retriggerVolumeOnFirstTick = false;
  // A note that starts begins the tremor's on time afresh, and so does a
  // count that is past a new, shorter cycle.
  bool noteRestartsTremor = false;
  // An instrument number past the song's instruments selects silence: its
  // note, and the notes after it, stop the channel.
  bool missingSampleSilences = false;
  // Songs with the Amiga limits flag (0x10) keep notes and slides within
  // periods 452..3424, B-5 to C-3.
  bool amigaLimits = false;
  // In files Scream Tracker wrote, a note without an instrument number
  // starts where the channel's last note started (an offset past an
  // unlooped end keeps it silent); one with an instrument number starts at
  // 0 or at its own offset.
  bool noteKeepsLastOffset = false;
  // E and F on the row after an arpeggio slide from the arpeggio's last
  // note, not from the note's own period.
  bool slideFromArpeggioNote = false;
  // T0x slides the tempo down by x on each tick after the row's first, T1x
  // up, within 32..255; T00 does again what the last T did.
  bool tempoSlides = false;
  // In files Scream Tracker wrote, a sample's C2 speed above 65535 plays
  // at 65535.
  bool c2SpeedLimit = false;
  // A retrigger without the row's note restarts a voice that has stopped
  // only after the row's first tick (and never on a Sound Blaster).
  bool stoppedVoiceRetriggersLate = false;
  // Q6x takes the volume to five eighths (rounded), not two thirds.
  bool retriggerFiveEighths = false;
  // The driver's volume (0..255) is the channel's and the global volume's
  // product rounded, not cut down.
  bool roundedVoiceVolume = false;
  // S1x turns glissando on (x > 0) or off: a tone portamento is heard in
  // semitones, each tick at the first note at or above its pitch. S2x sets
  // the channel's C2 speed from the finetune table, for the playing note
  // too, until the next instrument number.
  bool glissandoAndFinetune = false;
  // Cxy breaks to row x * 10 + y; past row 63 it does nothing.
  bool patternBreakInDecimal = false;
  // A header tempo below 32 starts at 125, a header speed of 0 at 6.
  bool trackerHeaderDefaults = false;
  // In files Scream Tracker wrote, a note off also mutes the channel until
  // the next instrument number: notes without one stay silent after it.
  bool noteOffMutesUntilInstrument = false;
  // In files Scream Tracker wrote, SCx silences the channel but keeps its
  // volume: the next note or instrument number sounds at it again, a
  // volume alone does not.
  bool noteCutMutesUntilNote = false;
  // In files Scream Tracker wrote on a Sound Blaster (every sample's GUS
  // address 0 or 1), an instrument number without a note (or with a note
  // slid to) puts its sample under the playing voice where it is, a note
  // off leaves the muted voice running, and a retrigger without the row's
  // note restarts only a sample still sounding.
  bool soundBlasterSamples = false;
};

inline S3M_PLAY_RULES S3mPlayRules(PlayStyle style) {
  if (style == PlayStyle::kPlayer) return S3M_PLAY_RULES{};
  S3M_PLAY_RULES rules;
  rules.periodLimits = true;
  rules.sharedEffectMemory = true;
  rules.offsetWrapsOrStops = true;
  rules.loopRestartsAfterLoop = true;
  rules.firstPatternDelayWins = true;
  rules.tonePortamentoStartsIdleChannel = true;
  rules.noteCutZeroIgnored = true;
  rules.adlibChannelsRunCommands = true;
  rules.equalTemperamentForImpulseFiles = true;
  rules.acceptTrackerFiles = true;
  rules.trackerPanning = true;
  rules.trackerVolumeSlides = true;
  rules.fastVolumeSlides = true;
  rules.noteDelayHoldsTheCell = true;
  rules.trackerWaveforms = true;
  rules.slidingNoteKeepsWaveforms = true;
  rules.newPatternResetsLoopStart = true;
  rules.retriggerVolumeOnFirstTick = true;
  rules.noteRestartsTremor = true;
  rules.missingSampleSilences = true;
  rules.amigaLimits = true;
  rules.noteKeepsLastOffset = true;
  rules.slideFromArpeggioNote = true;
  rules.tempoSlides = true;
  rules.c2SpeedLimit = true;
  rules.stoppedVoiceRetriggersLate = true;
  rules.retriggerFiveEighths = true;
  rules.roundedVoiceVolume = true;
  rules.glissandoAndFinetune = true;
  rules.patternBreakInDecimal = true;
  rules.trackerHeaderDefaults = true;
  rules.noteOffMutesUntilInstrument = true;
  rules.noteCutMutesUntilNote = true;
  rules.soundBlasterSamples = true;
  return rules;
}
