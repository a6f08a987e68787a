// IT instrument envelopes as tables of one value per tick, and the walk of
// one voice through such a table with its loop and sustain loop.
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

// Fills `table` from the envelope's nodes: values (signed or not) times
// `scale`, kept to -limit..limit (0..limit when unsigned). Empty without
// nodes.
template <typename Entry>
void ItBuildEnvelopeTable(IT_ENVELOPE& envelope, std::vector<Entry>& table, int scale, int limit,
                          bool signedValues);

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
