// Walking and decoding packed XM rows. Pattern data comes from the file
// unchecked, so neither the walk nor the decoder ever reads at or past the
// bytes the pattern holds.
#include "formats/xm/xm_module.h"

namespace {

constexpr uint32_t kMaxRowOffset = 65530;

// Bytes one packed note takes, from its first byte.
uint32_t PackedNoteSize(uint8_t first) {
  if (!(first & 0x80)) return 5;
  uint32_t size = 1;
  for (int bit = 0; bit < 5; bit++) size += (first >> bit) & 1;
  return size;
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
  uint8_t* fields[5] = {&note.note, &note.instrument, &note.volume, &note.effect, &note.parameter};
  if (!(first & 0x80)) {
    note.note = first;
    for (int f = 1; f < 5 && offset < size; f++) *fields[f] = data[offset++];
    return offset;
  }
  for (int f = 0; f < 5 && offset < size; f++)
    if (first & (1 << f)) *fields[f] = data[offset++];
  return offset;
}
