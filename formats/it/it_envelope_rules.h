// Pure rules of IT instrument envelopes: the table of one value per tick
// built from the nodes, one voice's walk through such a table with its loop
// and sustain loop, and the cutoff a filter envelope sends.
//
// Guards for what files can hold but the tracker never writes (the loader
// has already kept loop and sustain nodes below the node count and made
// node ticks rise): node ticks stop at kItEnvelopeMaxTick, so a table has at
// most 32768 entries and a position never wraps; table values are kept in
// their range (0..64, -32..32, -256..256), also where a first node after
// tick 0 makes the start of the table an extrapolation.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/it/it_module.h"

constexpr uint16_t kItEnvelopeMaxTick = 32767;

// The tables themselves are built by IT_ENVELOPE_*::BuildTable (it_module.h),
// defined with these rules: volume 0..64, panning -32..32, pitch the node
// values times 8.

// From the start of the envelope, as at a new note.
void ItStartEnvelope(IT_ENVSTATE& state, const IT_ENVELOPE& envelope);
// One tick on; the sustain loop holds while the key is on.
void ItAdvanceEnvelope(IT_ENVSTATE& state, bool keyOn);

// The table value at the state's position, or `off` while it is off.
template <typename Entry>
int ItEnvelopeValue(const IT_ENVSTATE& state, const std::vector<Entry>& table, int off) {
  if (!(state.flags & kItEnvelopeOn) || state.position >= table.size()) return off;
  return table[state.position];
}

// The cutoff a filter envelope sends: cutoff x ((value >> 2) + 64) / 127,
// with value the envelope's -256..256, or 0 while the envelope is off.
int ItFilterEnvelopeCutoff(int cutoff, int value, bool on);
