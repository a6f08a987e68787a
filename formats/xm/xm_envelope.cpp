// XM envelopes: the points expanded into one value per tick at load time,
// and the per-tick step with sustain and loop.
#include <algorithm>

#include "formats/xm/xm_module.h"
#include "module/envelope_line.h"

namespace {

constexpr int kMaxEnvelopeValue = 64;
// Envelope ticks are 16-bit in the file; a table of 64K ticks per envelope
// would let a small file claim gigabytes, so points beyond about 40 seconds
// of ticks are drawn at the last tick kept.
constexpr int kMaxEnvelopeTicks = 2048;

int LimitValue(int value) { return std::clamp(value, 0, kMaxEnvelopeValue); }

}  // namespace

void XM_ENVELOPE::Build(const Point points[kXmEnvelopePoints], int count, uint8_t flagBits,
                        int sustainIndex, int loopStartIndex, int loopEndIndex, int tickLimit,
                        bool onePointPlays) {
  flags = flagBits;
  if (count < (onePointPlays ? 1 : 2)) flags &= static_cast<uint8_t>(~XM_ENVELOPE_ON);
  if (!On()) return;
  // Only points 0..11 exist: a sustain or loop on a point past them is off.
  if (sustainIndex >= kXmEnvelopePoints) flags &= static_cast<uint8_t>(~XM_ENVELOPE_SUSTAIN);
  if (loopStartIndex >= kXmEnvelopePoints || loopEndIndex >= kXmEnvelopePoints)
    flags &= static_cast<uint8_t>(~XM_ENVELOPE_LOOP);

  const int n = count < kXmEnvelopePoints ? count : kXmEnvelopePoints;
  const int limit = tickLimit < kMaxEnvelopeTicks ? tickLimit : kMaxEnvelopeTicks;
  Point kept[kXmEnvelopePoints];
  for (int i = 0; i < kXmEnvelopePoints; i++) {
    kept[i] = points[i];
    if (kept[i].tick >= limit) kept[i].tick = static_cast<uint16_t>(limit - 1);
  }
  points = kept;
  length = static_cast<uint16_t>(points[n - 1].tick + 1);
  table = std::make_unique<uint8_t[]>(length);
  // Segments whose ticks go backwards write nothing; what they leave holds
  // the value before it. Entries are written in tick order below.
  std::vector<bool> written(length);
  for (int i = 0; i + 1 < n; i++) {
    const Point& a = points[i];
    const Point& b = points[i + 1];
    for (int t = a.tick; t < b.tick && t < length; t++) {
      const int value = EnvelopeLineValue(a.tick, a.value, b.tick, b.value, t);
      table[t] = static_cast<uint8_t>(LimitValue(value));
      written[t] = true;
    }
  }
  table[length - 1] = static_cast<uint8_t>(LimitValue(points[n - 1].value));
  written[length - 1] = true;
  uint8_t held = static_cast<uint8_t>(LimitValue(points[0].value));
  for (int t = 0; t < length; t++) {
    if (written[t]) held = table[t];
    table[t] = held;
  }

  // Points past the table's end hold or loop at its last tick.
  const auto tickOf = [&](int index) {
    const uint16_t t = points[index].tick;
    return t < length ? t : LastTick();
  };
  if (flags & XM_ENVELOPE_SUSTAIN) sustainTick = tickOf(sustainIndex);
  if (flags & XM_ENVELOPE_LOOP) {
    loopStartTick = tickOf(loopStartIndex);
    loopEndTick = tickOf(loopEndIndex);
  }
}

int XM_ENVELOPE::Step(uint16_t& position, bool keyOn, bool exact) const {
  if (!table) return kMaxEnvelopeValue;
  const int value = table[position < length ? position : LastTick()];
  const bool atSustain = exact ? position == sustainTick : position >= sustainTick;
  if ((flags & XM_ENVELOPE_SUSTAIN) && keyOn && atSustain) {
    position = sustainTick;
  } else {
    position++;
    // Exactly, a loop that starts where it ends, or after it, jumps once and
    // lets the envelope run on.
    const bool atLoopEnd = exact ? position == loopEndTick : position >= loopEndTick;
    if ((flags & XM_ENVELOPE_LOOP) && atLoopEnd)
      position = loopStartTick;
    else if (position > LastTick())
      position = LastTick();
  }
  return value;
}
