// Envelope tables built from their nodes, a voice's walk through them, and
// the filter envelope's cutoff.
#include "formats/it/it_envelope_rules.h"

#include <algorithm>

#include "module/envelope_line.h"

namespace {

// Fills `table` from the envelope's nodes: values (signed or not) times
// `scale`, kept to -limit..limit (0..limit when unsigned). Empty without
// nodes.
template <typename Entry>
void BuildEnvelopeTable(IT_ENVELOPE& envelope, std::vector<Entry>& table, int scale, int limit,
                        bool signedValues) {
  // Cleared before the early return, so an envelope without nodes has an empty table and
  // ItEnvelopeValue gives its `off` value.
  table.clear();
  const int count = std::min<int>(envelope.nodeCount, kItEnvelopeNodes);
  if (count == 0) return;
  IT_ENVELOPE_NODE* nodes = envelope.nodes;
  for (int k = 0; k < count; k++) {
    // The corrected ticks are written back to the nodes, because ItStartEnvelope reads them there
    // and its positions must fit the table.
    nodes[k].tick = std::min(nodes[k].tick, kItEnvelopeMaxTick);
    if (k > 0) nodes[k].tick = std::max(nodes[k].tick, nodes[k - 1].tick);
  }
  auto value = [&](int k) {
    const int v = signedValues ? static_cast<int8_t>(nodes[k].value) : nodes[k].value;
    return v * scale;
  };
  const int low = signedValues ? -limit : 0;
  const int length = nodes[count - 1].tick + 1;
  table.resize(static_cast<std::size_t>(length));
  int k = 0;
  for (int t = 0; t < length; t++) {
    // A single node (or the last one) holds its value.
    const int next = k + 1 < count ? k + 1 : k;
    const int a = nodes[k].tick;
    const int b = nodes[next].tick;
    const int va = value(k);
    const int vb = value(next);
    const int entry = EnvelopeLineValue(a, va, b, vb, t);
    table[t] = static_cast<Entry>(std::clamp(entry, low, limit));
    // Moves on only after the entry at b is written, so a node's own tick still belongs to the
    // segment that ends there.
    if (t == b) k = next;
  }
}

}  // namespace

void IT_ENVELOPE_VOLUME::BuildTable() { BuildEnvelopeTable(*this, table, 1, 64, false); }
void IT_ENVELOPE_PANNING::BuildTable() { BuildEnvelopeTable(*this, table, 1, 32, true); }
// Node values are read as signed bytes: 20 becomes 160, while 40 would be 320 and is kept to 256.
void IT_ENVELOPE_PITCH::BuildTable() { BuildEnvelopeTable(*this, table, 8, 256, true); }

void ItStartEnvelope(IT_ENVSTATE& state, const IT_ENVELOPE& envelope) {
  const int count = std::min<int>(envelope.nodeCount, kItEnvelopeNodes);
  state.flags = envelope.flags;
  if (count == 0) {
    // With the envelope off, ItAdvanceEnvelope leaves the state alone and readers get their `off`
    // value.
    state.flags &= static_cast<uint8_t>(~(kItEnvelopeOn | kItEnvelopeLoop | kItEnvelopeSustain));
    state.lastTick = 0;
    state.position = 0;
    return;
  }
  // Indices past the nodes count as the last node.
  auto tickOf = [&](int node) { return envelope.nodes[std::min(node, count - 1)].tick; };
  state.lastTick = tickOf(count - 1);
  // Loop ticks are set only with their flag. Older values may stay in the state otherwise, but
  // ItAdvanceEnvelope tests the flag before it reads them.
  if (state.flags & kItEnvelopeLoop) {
    state.loopBegin = tickOf(envelope.loopBegin);
    state.loopEnd = tickOf(envelope.loopEnd);
  }
  if (state.flags & kItEnvelopeSustain) {
    state.sustainBegin = tickOf(envelope.sustainBegin);
    state.sustainEnd = tickOf(envelope.sustainEnd);
  }
  state.position = 0;
}

void ItAdvanceEnvelope(IT_ENVSTATE& state, bool keyOn) {
  if (!(state.flags & kItEnvelopeOn)) return;
  int position = state.position + 1;
  // While the key is on, a sustain loop takes the place of the normal loop, which applies after
  // release. The end tick is still played: with sustain 10..20, position 20 steps to 21 and goes
  // back to 10.
  if (keyOn && (state.flags & kItEnvelopeSustain)) {
    if (position > state.sustainEnd) position = state.sustainBegin;
  } else if ((state.flags & kItEnvelopeLoop) && position > state.loopEnd) {
    position = state.loopBegin;
  }
  // Tested after the loops, so a loop ending on the last tick jumps back without setting the ended
  // flag. VolumeEnvelopeFinished relies on that flag.
  if (position > state.lastTick) {
    position = state.lastTick;
    state.flags |= kItEnvelopeEnded;
  }
  state.position = static_cast<uint16_t>(position);
}

int ItFilterEnvelopeCutoff(int cutoff, int value, bool on) {
  // Cutoff 100 with value 0 gives 100 * 64 / 127 = 50, and with value -128 the factor is 32 and
  // the result 25.
  const int factor = on ? (value >> 2) + 64 : 0;
  return static_cast<uint8_t>(cutoff * factor / 127);
}
