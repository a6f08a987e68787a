/*
 * Feeds packed pattern bytes to ItDecodePattern and reads the stored form back with ItFetchRow.
 * Decode builds the pattern, Row fetches one row and keeps just the channels that hold something,
 * and the tests compare those cells with what the bytes mean. Some inputs are written out by hand;
 * others come from PackItPattern, so those tests check packer and decoder against each other.
 */
#include <gtest/gtest.h>

#include "tests/formats/it/it_harness.h"

namespace {

struct Fetched {
  int channel;
  IT_CELL cell;
};

std::vector<Fetched> Row(const IT_PATTERN& pattern, int row) {
  IT_CELL cells[kItChannels];
  // Stale contents with a nonzero mask: ItFetchRow has to clear the mask of channels absent from
  // the row, or they would turn up in the result.
  for (IT_CELL& cell : cells) cell = IT_CELL{0xFF, 1, 2, 3, 4, 5};
  ItFetchRow(pattern, row, cells);
  std::vector<Fetched> found;
  for (int c = 0; c < kItChannels; c++)
    if (cells[c].mask) found.push_back({c, cells[c]});
  return found;
}

IT_PATTERN Decode(const std::vector<uint8_t>& packed, int rows) {
  IT_PATTERN pattern;
  ItDecodePattern(packed.data(), static_cast<int>(packed.size()), rows, pattern);
  return pattern;
}

TEST(ItPattern, RememberedMasksAndValues) {
  // Row 0: 81h mask 01h note 60. Row 1: 81h mask 10h (last note). Row 2: 01h
  // alone, so the last mask 10h again.
  const IT_PATTERN pattern = Decode({0x81, 0x01, 60, 0, 0x81, 0x10, 0, 0x01, 0}, 3);
  for (int row = 0; row < 3; row++) {
    SCOPED_TRACE(row);
    const auto cells = Row(pattern, row);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].channel, 0);
    // The packed mask was 10h in rows 1 and 2, yet the decoded one is the plain note bit: a
    // repeated value is stored as if it had been written out.
    EXPECT_EQ(cells[0].cell.mask, kItMaskNote);
    EXPECT_EQ(cells[0].cell.note, 60);
  }
}

TEST(ItPattern, EveryFieldRepeatsFromItsMemory) {
  const IT_PATTERN pattern =
      Decode({0x83, 0x0F, 50, 7, 33, 19, 0xD2, 0,   // channel 2: all four fields
              0x83, 0xF0, 0,                         // all four repeated
              0x83, 0x12, 9, 0},                     // new instrument, last note
             3);
  const auto all = Row(pattern, 1);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].channel, 2);
  const IT_CELL c = all[0].cell;
  EXPECT_EQ(c.mask, 0x0F);
  EXPECT_EQ((std::vector<int>{c.note, c.instrument, c.volume, c.command, c.parameter}),
            (std::vector<int>{50, 7, 33, 19, 0xD2}));
  const auto mixed = Row(pattern, 2);
  ASSERT_EQ(mixed.size(), 1u);
  // 12h is a new instrument (02h) plus the remembered note (10h), so volume and command stay out
  // although their memories are filled.
  EXPECT_EQ(mixed[0].cell.mask, kItMaskNote | kItMaskInstrument);
  EXPECT_EQ(mixed[0].cell.note, 50);
  EXPECT_EQ(mixed[0].cell.instrument, 9);
}

TEST(ItPattern, ChannelBytesWrapAndALaterEntryReplacesAnEarlierOne) {
  // 41h and 01h both name channel 0; the second entry wins.
  const IT_PATTERN pattern = Decode({0xC1, 0x01, 30, 0x81, 0x02, 4, 0}, 1);
  // C1h without its mask flag is 41h = 65; less one and taken modulo 64 that is channel 0.
  const auto cells = Row(pattern, 0);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].channel, 0);
  // The replacement is whole: note 30 of the first entry is not merged in.
  EXPECT_EQ(cells[0].cell.mask, kItMaskInstrument);
  EXPECT_EQ(cells[0].cell.instrument, 4);
  EXPECT_EQ(pattern.data.size(), 2u + 1u + 1u);  // one stored cell and the row end
}

TEST(ItPattern, FetchesOutsideTheRowsAndTheEmptyPattern) {
  const IT_PATTERN pattern = Decode({0x81, 0x01, 60, 0, 0x81, 0x01, 61, 0}, 2);
  EXPECT_TRUE(Row(pattern, -1).empty());
  EXPECT_TRUE(Row(pattern, 2).empty());
  EXPECT_EQ(Row(pattern, 1).at(0).cell.note, 61);
  IT_PATTERN empty;
  ItMakeEmptyPattern(empty);
  EXPECT_EQ(empty.rowCount, 64);
  for (int row = 0; row < 64; row++) EXPECT_TRUE(Row(empty, row).empty()) << row;
}

TEST(ItPattern, DataThatEndsEarlyLeavesTheRestEmpty) {
  // An entry counts once its last value is there. Mask 09h asks for a note and a command with its
  // parameter; the data ends after the command byte 3, so the note 60 already read is dropped too.
  const struct {
    const char* what;
    std::vector<uint8_t> packed;
    int cellsInRow0;
  } cases[] = {
      {"rows missing", {0x81, 0x01, 60, 0}, 1},
      {"entry cut in its mask", {0x81}, 0},
      {"entry cut in its command", {0x81, 0x09, 60, 3}, 0},
      {"row end missing", {0x81, 0x01, 60}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const IT_PATTERN pattern = Decode(c.packed, 40);
    EXPECT_EQ(pattern.rowCount, 40);
    EXPECT_EQ(Row(pattern, 0).size(), static_cast<std::size_t>(c.cellsInRow0));
    for (int row = 1; row < 40; row++) EXPECT_TRUE(Row(pattern, row).empty()) << row;
  }
}

TEST(ItPattern, DensePatternsKeepEveryRow) {
  // 200 rows of 64 full cells: past 65535 bytes of the internal form.
  std::vector<ItCell> cells;
  for (int row = 0; row < 200; row++)
    for (int c = 0; c < 64; c++)
      cells.push_back({.row = row, .channel = c, .note = (row + c) % 120, .instrument = 1 + row % 2,
                       .volume = row % 64, .command = 'H', .parameter = row});
  const IT_PATTERN pattern = Decode(PackItPattern(cells, 200), 200);
  // A stored cell takes two bytes plus its values, here seven, so 12800 cells and 200 row ends
  // come to 89800 bytes. A row offset held in 16 bits would wrap and spoil the last rows.
  EXPECT_GT(pattern.data.size(), 65535u);
  const auto last = Row(pattern, 199);
  ASSERT_EQ(last.size(), 64u);
  EXPECT_EQ(last[63].cell.note, (199 + 63) % 120);
  EXPECT_EQ(last[63].cell.parameter, 199);
}

TEST(ItPattern, TheBuilderPacksWithMemoriesAndTheLoaderUndoesThem) {
  const std::vector<ItCell> cells = {
      {.row = 0, .channel = 3, .note = 60, .instrument = 1, .volume = 64},
      {.row = 1, .channel = 3, .note = 60, .instrument = 1, .volume = 64},
      {.row = 2, .channel = 3, .note = 62, .instrument = 1},
      {.row = 2, .channel = 9, .command = 'A', .parameter = 3},
  };
  const std::vector<uint8_t> packed = PackItPattern(cells, 4);
  EXPECT_EQ(packed[5], 0);     // row 0 ends after channel byte, mask and three values
  EXPECT_EQ(packed[6], 0x84);  // row 1: a new mask with every value repeated
  EXPECT_EQ(packed[7], 0x70);
  const IT_PATTERN pattern = Decode(packed, 4);
  const auto row1 = Row(pattern, 1);
  ASSERT_EQ(row1.size(), 1u);
  EXPECT_EQ(row1[0].cell.mask, 7);
  EXPECT_EQ(row1[0].cell.volume, 64);
  const auto row2 = Row(pattern, 2);
  ASSERT_EQ(row2.size(), 2u);
  EXPECT_EQ(row2[0].cell.note, 62);
  // The volume 64 is still remembered from row 1, but a cell without a volume must not inherit it.
  EXPECT_EQ(row2[0].cell.mask, kItMaskNote | kItMaskInstrument);
  EXPECT_EQ(row2[1].channel, 9);
  // Command letters count from A = 1.
  EXPECT_EQ(row2[1].cell.command, 1);
}

}  // namespace
