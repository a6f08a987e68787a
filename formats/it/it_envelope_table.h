// IT instrument envelopes: the node lists as loaded, expanded once into one
// value per tick, and the per-voice state that walks such a table with its
// loop and sustain loop.
//
// Guards for what files can hold but the tracker never writes: at most 25
// nodes count; node ticks never fall and stop at kItEnvelopeMaxTick, so a
// table has at most 32767 entries and positions cannot wrap; a loop or
// sustain loop naming a node at or beyond the node count is dropped; table
// values are kept in their range (0..64, -32..32, -256..256) even where
// the first node's tick is not 0 and the table is extrapolated.
#pragma once

#include <cstdint>

constexpr int kItEnvelopeNodes = 25;
constexpr uint16_t kItEnvelopeMaxTick = 32766;

// Envelope flag bits.
constexpr uint8_t ENV_ON = 0x01;
constexpr uint8_t ENV_LOOP = 0x02;
constexpr uint8_t ENV_SUSTAIN = 0x04;
constexpr uint8_t ENV_ENDED = 0x40;   // state only
constexpr uint8_t ENV_FILTER = 0x80;  // pitch envelope only

struct IT_ENVELOPE_NODE {
  uint8_t value;  // unsigned for volume, signed for panning and pitch
  uint16_t tick;
};

class IT_ENVELOPE {
 public:
  IT_ENVELOPE() = default;
  IT_ENVELOPE(const IT_ENVELOPE&) = delete;
  IT_ENVELOPE& operator=(const IT_ENVELOPE&) = delete;

  // Makes the table from the nodes; nothing when there are no nodes.
  virtual void BuildTable() = 0;

  uint8_t flags = 0;
  uint8_t nodeCount = 0;
  uint8_t loopBegin = 0;
  uint8_t loopEnd = 0;
  uint8_t sustainBegin = 0;
  uint8_t sustainEnd = 0;
  IT_ENVELOPE_NODE nodes[kItEnvelopeNodes] = {};

  // Entries in the table: last node's tick + 1, or 0 without a table.
  int TableLength() const { return tableLength_; }

 protected:
  // Never deleted through the base: every instrument holds its three
  // envelopes by their own class.
  ~IT_ENVELOPE();

  // Applies the guards above, then fills a table of `Entry` values with
  // node values times `scale` kept to -limit..limit (0..limit unsigned).
  template <typename Entry>
  Entry* Build(int scale, int limit, bool signedValues);

  void* table_ = nullptr;
  int tableLength_ = 0;
};

class IT_ENVELOPE_VOLUME : public IT_ENVELOPE {
 public:
  void BuildTable() override;
  int Entry(int tick) const { return static_cast<const uint8_t*>(table_)[tick]; }
};

class IT_ENVELOPE_PANNING : public IT_ENVELOPE {
 public:
  void BuildTable() override;
  int Entry(int tick) const { return static_cast<const int8_t*>(table_)[tick]; }
};

// Node values times 8, so one node step is half a semitone of the slide
// tables (or a 1/32 step of the filter factor).
class IT_ENVELOPE_PITCH : public IT_ENVELOPE {
 public:
  void BuildTable() override;
  int Entry(int tick) const { return static_cast<const int16_t*>(table_)[tick]; }
};

// Where one voice is in one envelope.
struct IT_ENVSTATE {
  uint16_t loopBegin = 0;
  uint16_t loopEnd = 0;
  uint16_t sustainBegin = 0;
  uint16_t sustainEnd = 0;
  uint16_t position = 0;
  uint16_t lastTick = 0;
  uint8_t flags = 0;

  // From the start of the envelope, as at a new note.
  void Start(const IT_ENVELOPE& envelope);
  // One tick on; the sustain loop holds while the key is on.
  void Advance(bool keyOn);
  bool On() const { return (flags & ENV_ON) != 0; }
  bool Ended() const { return (flags & ENV_ENDED) != 0; }

  // The table value at the position, or `off` while the envelope is off.
  template <typename Envelope>
  int Value(const Envelope& envelope, int off) const {
    if (!On() || position >= envelope.TableLength()) return off;
    return envelope.Entry(position);
  }
};
