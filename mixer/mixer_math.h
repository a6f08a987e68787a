// The per-tick arithmetic of the mixer: tick length, master gain, panning
// laws, volume ramp length and resonant-filter coefficients. Each result is
// rounded to a 32-bit float at the same points as the mixer always has, so
// rendered output stays comparable bit for bit.
#pragma once

#include <cstdint>

// Frames per tick: rate * 125 / (tempo * 50). A tempo of 0 counts as 1 and
// the result is at least one frame, so a bad tempo can neither divide by
// zero nor stall the tick loop.
uint32_t TickFrames(uint32_t mixingRate, unsigned tempo);

// voices^0.52 / voices, / 256 for 8-bit output, * amplification / 100.
// No voices counts as one.
float ComputeMasterGain(unsigned voices, unsigned amplification, bool sixteenBit);

// Integer side levels (0..255) of a volume at a panning position.
struct PAN_LEVELS {
  int left;
  int right;
};
// Balance law: the middle gives both sides (nearly) full level.
PAN_LEVELS BalanceLevels(int volume, int panning);
// Linear law: the level moves from one side to the other.
PAN_LEVELS LinearLevels(int volume, int panning);

struct VOICE_GAINS {
  float left;
  float right;
};
// Square-root law: each side's power follows the panning, so the middle
// gives both sides sqrt(1/2); panning p of 0..255 counts as p/256.
VOICE_GAINS SquareRootGains(float masterGain, int volume, int panning);
// Target gains of a voice; flags are its SF_* word. In mono only the left
// gain is used.
VOICE_GAINS TargetGains(float masterGain, int volume, int panning, unsigned flags, bool stereo);

// Frames of one volume ramp (rate / 344, about 2.9 ms); 0 below 344 Hz.
uint16_t RampFrames(uint32_t mixingRate);

// Two-pole resonant low-pass: y = a*x + b*y1 + c*y2.
struct FILTER_COEFFICIENTS {
  float a;
  float b;
  float c;
};
// Cutoff 127 with resonance 0 is no filter at all.
inline bool FilterEnabled(int cutoff, int resonance) { return cutoff != 127 || resonance != 0; }
FILTER_COEFFICIENTS FilterCoefficients(int cutoff, int resonance, uint32_t mixingRate);
// Impulse Tracker's own: the same cutoff and damping, but damped once where
// the player's filter damps twice, so middle cutoffs keep more level.
FILTER_COEFFICIENTS TrackerFilterCoefficients(int cutoff, int resonance, uint32_t mixingRate);
