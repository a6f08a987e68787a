/*
 * Turns a play style into the set of replay switches that a MOD module keeps and consults while
 * playing.
 */
#include "formats/mod/mod_play_rules.h"

MOD_PLAY_RULES ModPlayRules(PlayStyle style) {
  if (style == PlayStyle::kPlayer) return MOD_PLAY_RULES{};
  // A switch left out of this list would stay false, its default. The loader resets the whole set
  // when the file's signature is not one Protracker writes.
  return MOD_PLAY_RULES{
      .amigaPalClock = true,
      .amigaChannelSides = true,
      .periodLimits = true,
      .portamentoWithoutMemory = true,
      .volumeSlideUpFirst = true,
      .sampleSwapWithoutNote = true,
      .tonePortamentoKeepsTarget = true,
      .notesUseChannelFinetune = true,
      .tonePortamentoKeepsPositions = true,
      .waveformKeepBit4 = true,
      .modulationFromSecondTick = true,
      .arpeggioFromPeriod = true,
      .glissando = true,
      .patternLoopPerChannel = true,
      .tremoloRampFollowsVibrato = true,
      .retriggerOnTickMultiples = true,
      .noteDelayNeedsNote = true,
      .tempoFromNextTick = true,
      .patternDelayLikeProtracker = true,
      .sampleOffsetMovesStart = true,
  };
}
