// Walking and decoding packed XM rows. Pattern data comes from the file
// unchecked, so neither the walk nor the decoder ever reads at or past the
// bytes the pattern holds.
#include "formats/xm/xm_module.h"

#include <array>

namespace {

constexpr uint32_t kMaxRowOffset = 65530;

// Bytes a packed note takes after its first byte flags some of the five
// fields in its low bits: one, and one for each field flagged. Looked up:
// loading walks every note of every pattern.
constexpr std::array<uint8_t, 32> kPackedNoteSizes = [] {
  std::array<uint8_t, 32> sizes{};
  for (unsigned flags = 0; flags < 32; flags++) {
    sizes[flags] = 1;
    for (unsigned bit = 0; bit < 5; bit++) sizes[flags] += (flags >> bit) & 1;
  }
  return sizes;
}();

// Bytes one packed note takes, from its first byte.
uint32_t PackedNoteSize(uint8_t first) {
  return (first & 0x80) ? kPackedNoteSizes[first & 31] : 5;
}

}  // namespace

int XmBuildRowOffsets(const uint8_t* data, uint32_t size, int rows, int channels,
                      uint16_t* rowOffsets) {
  uint32_t offset = 0;
  int stored = 0;
  // Without stored channels no row takes a byte: none needs an offset.
  if (channels <= 0) return 0;
  for (int r = 0; r < rows && offset < size; r++) {
    if (offset > kMaxRowOffset) return -1;
    rowOffsets[stored++] = static_cast<uint16_t>(offset);
    for (int c = 0; c < channels && offset < size; c++) offset += PackedNoteSize(data[offset]);
  }
  return stored;
}

uint32_t XmDecodeNote(const uint8_t* data, uint32_t size, uint32_t offset, XM_NOTE& note) {
  note = XM_NOTE{};
  if (offset >= size) return offset;
  const uint8_t first = data[offset++];
  // Unpacked, the first byte is the note and the other four fields follow.
  unsigned flags = 0x1E;
  if (first & 0x80) {
    flags = first;
  } else {
    note.note = first;
  }
  // Field by field, each while the data lasts; every row is decoded at
  // every tick.
  auto field = [&](unsigned bit, uint8_t& value) {
    if ((flags & bit) && offset < size) value = data[offset++];
  };
  field(0x01, note.note);
  field(0x02, note.instrument);
  field(0x04, note.volume);
  field(0x08, note.effect);
  field(0x10, note.parameter);
  return offset;
}
