// Packed IT pattern rows into the internal row form, and row fetches.
#include <cstring>

#include "formats/it/it_module.h"

namespace {

// Reads the packed rows once, channel memories fresh, handing each row's
// cells (mask 0 for channels the row does not name) to the visitor.
template <typename Visit>
void UnpackRows(const uint8_t* packed, int size, int rowCount, Visit visit) {
  // The memory lasts across rows but starts anew on each call, so ItDecodePattern's two passes see
  // identical cells.
  IT_CELL memory[kItChannels] = {};
  IT_CELL row[kItChannels];
  int at = 0;
  auto byte = [&](uint8_t* out) {
    // Once the data runs out this fails on each later call too, which leaves the remaining rows
    // empty.
    if (at >= size) return false;
    *out = packed[at++];
    return true;
  };
  for (int r = 0; r < rowCount; r++) {
    for (IT_CELL& cell : row) cell.mask = 0;
    uint8_t lead = 0;
    while (byte(&lead) && lead != 0) {
      // The mask keeps the index within 0..63 for any lead byte: 01h and 81h both name channel 0,
      // and 80h gives 63.
      const int channel = (lead - 1) & 63;
      // Copied before any new bytes are read, so the cell already holds the remembered values that
      // the high mask bits call for.
      IT_CELL cell = memory[channel];
      bool complete = true;
      // Without bit 7 in the lead byte, the channel's previous mask applies again.
      if (lead & 0x80) complete = byte(&memory[channel].mask);
      const uint8_t m = memory[channel].mask;
      cell.mask = m;
      if (complete && (m & kItMaskNote)) complete = byte(&memory[channel].note);
      if (complete && (m & kItMaskInstrument)) complete = byte(&memory[channel].instrument);
      if (complete && (m & kItMaskVolume)) complete = byte(&memory[channel].volume);
      if (complete && (m & kItMaskCommand))
        complete = byte(&memory[channel].command) && byte(&memory[channel].parameter);
      // An entry cut short by the end of the data is dropped.
      if (!complete) break;
      if (m & kItMaskNote) cell.note = memory[channel].note;
      if (m & kItMaskInstrument) cell.instrument = memory[channel].instrument;
      if (m & kItMaskVolume) cell.volume = memory[channel].volume;
      if (m & kItMaskCommand) {
        cell.command = memory[channel].command;
        cell.parameter = memory[channel].parameter;
      }
      // Low bits mark fields read from the data and high bits fields recalled from memory; both
      // count as present. A mask of 21h, a new note with the remembered instrument, becomes 3.
      cell.mask = static_cast<uint8_t>((m & 0x0F) | (m >> 4));
      // If a row names a channel twice, the later entry replaces the earlier one entirely.
      row[channel] = cell;
    }
    visit(row);
  }
}

// Must agree with what ItDecodePattern writes, since the buffer is sized from it. A cell with note
// and command takes 5 bytes: channel, mask, note, command and parameter.
int StoredSize(const IT_CELL& cell) {
  return 2 + ((cell.mask & kItMaskNote) ? 1 : 0) + ((cell.mask & kItMaskInstrument) ? 1 : 0) +
         ((cell.mask & kItMaskVolume) ? 1 : 0) + ((cell.mask & kItMaskCommand) ? 2 : 0);
}

}  // namespace

// Unpacks twice, first to measure and then to fill, so the data is allocated once at its exact
// size. Each row costs at least its end byte: three rows with no input give three zeros at offsets
// 0, 1 and 2.
void ItDecodePattern(const uint8_t* packed, int size, int rowCount, IT_PATTERN& pattern) {
  std::size_t total = 0;
  UnpackRows(packed, size, rowCount, [&](const IT_CELL* row) {
    total += 1;
    for (int c = 0; c < kItChannels; c++)
      if (row[c].mask) total += static_cast<std::size_t>(StoredSize(row[c]));
  });
  pattern.data.assign(total, 0);
  pattern.rowOffsets.assign(static_cast<std::size_t>(rowCount), 0);
  pattern.rowCount = static_cast<uint16_t>(rowCount);
  std::size_t at = 0;
  int r = 0;
  UnpackRows(packed, size, rowCount, [&](const IT_CELL* row) {
    pattern.rowOffsets[static_cast<std::size_t>(r++)] = static_cast<uint32_t>(at);
    uint8_t* out = pattern.data.data();
    for (int c = 0; c < kItChannels; c++) {
      const IT_CELL& cell = row[c];
      if (!cell.mask) continue;
      // Stored from 1 so that channel 0 cannot be mistaken for the end of the row.
      out[at++] = static_cast<uint8_t>(c + 1);
      out[at++] = cell.mask;
      if (cell.mask & kItMaskNote) out[at++] = cell.note;
      if (cell.mask & kItMaskInstrument) out[at++] = cell.instrument;
      if (cell.mask & kItMaskVolume) out[at++] = cell.volume;
      if (cell.mask & kItMaskCommand) {
        out[at++] = cell.command;
        out[at++] = cell.parameter;
      }
    }
    out[at++] = 0;
  });
}

// Rows without data read as empty, so the empty pattern keeps none: songs
// may declare thousands of patterns that no order names.
void ItMakeEmptyPattern(IT_PATTERN& pattern) {
  pattern.rowCount = kItEmptyPatternRows;
  pattern.data.clear();
  pattern.rowOffsets.clear();
}

// Clears only the masks, so fields whose bit is unset keep values from earlier fetches and must
// not be read. Rows out of range, and patterns without offsets, come back empty.
void ItFetchRow(const IT_PATTERN& pattern, int row, IT_CELL cells[kItChannels]) {
  for (int c = 0; c < kItChannels; c++) cells[c].mask = 0;
  if (row < 0 || row >= pattern.rowCount || pattern.rowOffsets.empty()) return;
  const uint8_t* p = pattern.data.data() + pattern.rowOffsets[static_cast<std::size_t>(row)];
  // The walk has no bounds check of its own; it relies on the 0 byte ItDecodePattern puts after
  // each row.
  while (*p != 0) {
    IT_CELL& cell = cells[*p++ - 1];
    cell.mask = *p++;
    if (cell.mask & kItMaskNote) cell.note = *p++;
    if (cell.mask & kItMaskInstrument) cell.instrument = *p++;
    if (cell.mask & kItMaskVolume) cell.volume = *p++;
    if (cell.mask & kItMaskCommand) {
      cell.command = *p++;
      cell.parameter = *p++;
    }
  }
}
