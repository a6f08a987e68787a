/*
 * Works out new frequencies for pitch slides and shifts, without keeping any state. Linear slides,
 * fine slides and shifts multiply by a table factor in 65536ths; the other slides move the Amiga
 * period, which is the clock divided by the frequency. Results are truncated and capped at
 * kMaxFrequency.
 */
#include "formats/it/it_slides.h"

#include "formats/it/it_tables.h"

namespace {

constexpr int64_t kAmigaClock = 14317456;
constexpr int64_t kMaxFrequency = 0x7FFFFFFF;

uint32_t Limit(int64_t frequency) {
  return static_cast<uint32_t>(frequency > kMaxFrequency ? kMaxFrequency : frequency);
}

// frequency x factor / 65536, truncated.
uint32_t Scale(uint32_t frequency, uint32_t factor) {
  return Limit(static_cast<int64_t>(frequency) * factor / 65536);
}

int TableIndex(int m) { return m < 0 ? 0 : m > 256 ? 256 : m; }

}  // namespace

uint32_t SlideFrequencyUp(uint32_t frequency, int m, bool linear) {
  if (linear) return Scale(frequency, SlideUpTable[TableIndex(m)]);
  // Takes 4 * m off the period: 8363 has period 1712, so m = 1 gives 1708 and a frequency of 8382.
  const int64_t divisor = kAmigaClock - 4 * static_cast<int64_t>(m) * frequency;
  // A period that would reach zero or less leaves the frequency as it was.
  if (divisor <= 0) return frequency;
  return Limit(static_cast<int64_t>(frequency) * kAmigaClock / divisor);
}

uint32_t SlideFrequencyDown(uint32_t frequency, int m, bool linear) {
  if (linear) return Scale(frequency, SlideDownTable[TableIndex(m)]);
  const int64_t divisor = kAmigaClock + 4 * static_cast<int64_t>(m) * frequency;
  return Limit(static_cast<int64_t>(frequency) * kAmigaClock / divisor);
}

uint32_t FineSlideFrequencyUp(uint32_t frequency, int y) {
  return Scale(frequency, FineSlideUpTable[y & 15]);
}

uint32_t FineSlideFrequencyDown(uint32_t frequency, int y) {
  return Scale(frequency, FineSlideDownTable[y & 15]);
}

uint32_t ShiftFrequency(uint32_t frequency, int amount) {
  if (amount > 0) return Scale(frequency, SlideUpTable[TableIndex(amount)]);
  if (amount < 0) return Scale(frequency, SlideDownTable[TableIndex(-amount)]);
  return frequency;
}
