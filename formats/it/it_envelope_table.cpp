/*
 * Turns envelope nodes into a table with one value per tick and walks a voice's position along it.
 * The three BuildTable variants share Build, which replaces the table the envelope owns and
 * corrects the node ticks in place. Start must come after it, since it treats a table length of 0
 * as having no nodes and copies the corrected ticks into the state. Advance then works from the
 * state alone.
 */
#include "formats/it/it_envelope_table.h"

#include <cstdlib>

#include "module/helpers.h"

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

IT_ENVELOPE::~IT_ENVELOPE() { FreeIfSet(table_); }

template <typename Entry>
Entry* IT_ENVELOPE::Build(int scale, int limit, bool signedValues) {
  FreeIfSet(table_);
  // Reset before the early return, so an envelope without nodes keeps no pointer to the freed
  // table and the destructor cannot free it twice.
  table_ = nullptr;
  tableLength_ = 0;
  if (nodeCount > kItEnvelopeNodes) nodeCount = kItEnvelopeNodes;
  if (nodeCount == 0) return nullptr;

  uint16_t floor = 0;
  for (int k = 0; k < nodeCount; k++) {
    uint16_t tick = nodes[k].tick;
    if (tick > kItEnvelopeMaxTick) tick = kItEnvelopeMaxTick;
    // Ticks may not fall: 0, 20, 12 becomes 0, 20, 20.
    if (k > 0 && tick < floor) tick = floor;
    nodes[k].tick = floor = tick;
  }

  const int length = nodes[nodeCount - 1].tick + 1;
  Entry* table = static_cast<Entry*>(AllocZeroed(static_cast<std::size_t>(length), sizeof(Entry)));
  auto value = [&](int k) {
    const int v = signedValues ? static_cast<int8_t>(nodes[k].value) : nodes[k].value;
    return v * scale;
  };
  const int low = signedValues ? -limit : 0;
  int k = 0;
  for (int t = 0; t < length; t++) {
    // A single node (or the last one) holds its value.
    const int next = k + 1 < nodeCount ? k + 1 : k;
    const int a = nodes[k].tick;
    const int b = nodes[next].tick;
    const int va = value(k);
    const int vb = value(next);
    // Equal ticks would divide by zero. From 64 at tick 0 to 0 at tick 10, tick 3 gives 64 + -192
    // / 10 = 45.
    const int entry = a == b ? va : va + (t - a) * (vb - va) / (b - a);
    table[t] = static_cast<Entry>(Clamp(entry, low, limit));
    if (t == b) k = next;
  }
  table_ = table;
  tableLength_ = length;
  return table;
}

void IT_ENVELOPE_VOLUME::BuildTable() { Build<uint8_t>(1, 64, false); }
void IT_ENVELOPE_PANNING::BuildTable() { Build<int8_t>(1, 32, true); }
void IT_ENVELOPE_PITCH::BuildTable() { Build<int16_t>(8, 256, true); }

void IT_ENVSTATE::Start(const IT_ENVELOPE& envelope) {
  flags = envelope.flags;
  const int count = envelope.TableLength() > 0 ? envelope.nodeCount : 0;
  if (count == 0) flags &= static_cast<uint8_t>(~ENV_ON);
  lastTick = count > 0 ? envelope.nodes[count - 1].tick : 0;
  if (flags & ENV_LOOP) {
    // A loop naming a node outside the count is dropped instead of being moved to the last node.
    if (envelope.loopBegin < count && envelope.loopEnd < count) {
      loopBegin = envelope.nodes[envelope.loopBegin].tick;
      loopEnd = envelope.nodes[envelope.loopEnd].tick;
    } else {
      flags &= static_cast<uint8_t>(~ENV_LOOP);
    }
  }
  if (flags & ENV_SUSTAIN) {
    if (envelope.sustainBegin < count && envelope.sustainEnd < count) {
      sustainBegin = envelope.nodes[envelope.sustainBegin].tick;
      sustainEnd = envelope.nodes[envelope.sustainEnd].tick;
    } else {
      flags &= static_cast<uint8_t>(~ENV_SUSTAIN);
    }
  }
  position = 0;
}

void IT_ENVSTATE::Advance(bool keyOn) {
  if (!On()) return;
  position++;
  if (keyOn && (flags & ENV_SUSTAIN)) {
    if (position > sustainEnd) position = sustainBegin;
  } else if ((flags & ENV_LOOP) && position > loopEnd) {
    position = loopBegin;
  }
  // Reached only when no loop has taken the position back; the envelope then stays on its last
  // tick.
  if (position > lastTick) {
    position = lastTick;
    flags |= ENV_ENDED;
  }
}
