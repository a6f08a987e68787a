// Walking packed S3M rows. Pattern data comes from the file, so every walk
// is bounded by the data's size: rows the data does not reach are empty and
// an entry cut short by the end is dropped.
#include "formats/s3m/s3m_module.h"

namespace {

// Bytes taken by the entry that starts with this leading byte.
int EntrySize(uint8_t lead) {
  return 1 + ((lead & 0x20) ? 2 : 0) + ((lead & 0x40) ? 1 : 0) + ((lead & 0x80) ? 2 : 0);
}

}  // namespace

void S3mBuildRowIndex(const uint8_t* data, int size, uint16_t rowIndex[kS3mRows]) {
  int offset = 0;
  for (int row = 0; row < kS3mRows; row++) {
    rowIndex[row] = static_cast<uint16_t>(offset);
    while (offset < size) {
      const uint8_t lead = data[offset];
      offset += lead == 0 ? 1 : EntrySize(lead);
      if (lead == 0) break;
    }
    if (offset > size) offset = size;
  }
}

uint32_t S3mUnpackRow(const uint8_t* data, int size, int offset, S3M_CELL cells[kS3mFileChannels]) {
  uint32_t present = 0;
  while (offset < size) {
    const uint8_t lead = data[offset];
    if (lead == 0) break;
    const int next = offset + EntrySize(lead);
    if (next > size) break;
    present |= 1u << (lead & 31);
    S3M_CELL& cell = cells[lead & 31];
    const uint8_t* p = data + offset + 1;
    if (lead & 0x20) {
      cell.note = *p++;
      cell.instrument = *p++;
    }
    if (lead & 0x40) cell.volume = *p++;
    if (lead & 0x80) {
      cell.command = *p++;
      cell.info = *p++;
    }
    offset = next;
  }
  return present;
}
