/*
 * Turns a play style into the set of switches that a QMODULE_XM copies at construction and keeps
 * constant.
 */
#include "formats/xm/xm_play_rules.h"

XM_PLAY_RULES XmPlayRules(PlayStyle style) {
  XM_PLAY_RULES rules;
  // Any style other than kAccurate gets the struct's defaults, so a rule added there stays off
  // until it is also set below.
  if (style != PlayStyle::kAccurate) return rules;
  rules.keyOffCutsAtOnce = true;
  rules.noteDelayRestrikes = true;
  rules.instrumentSwitchesWithNote = true;
  rules.offsetPastEndStops = true;
  rules.noteRangeSkipsNote = true;
  rules.rowRepeatsRunLaterTicks = true;
  rules.tonePortamentoAsTracker = true;
  rules.arpeggioAsTracker = true;
  rules.tremoloRampFromVibrato = true;
  rules.glissando = true;
  // Already read while loading: BuildEnvelope passes it to Build as onePointPlays, so the rules
  // must be chosen before the module is constructed.
  rules.envelopePositionAsTracker = true;
  rules.tremorAndRetriggerAsTracker = true;
  rules.patternLoopPerChannel = true;
  rules.finetuneInSixteenths = true;
  rules.volumeColumnSlidesWait = true;
  rules.fadeoutBeforeVolume = true;
  rules.fadedNoteStops = true;
  rules.retriggerKeepsRelease = true;
  rules.volumeColumnVibratoAsEffect = true;
  rules.tremoloFromTickZero = true;
  rules.positionChangesAsTracker = true;
  rules.amigaSlideUpPastTopStops = true;
  rules.squareRootPanning = true;
  return rules;
}
