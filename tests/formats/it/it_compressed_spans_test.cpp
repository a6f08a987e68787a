// The spans of compressed bodies, measured for all claims at once, against
// a walk of the blocks from each claim alone, on files of hostile counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "formats/it/it_compressed_spans.h"
#include "input/qinput_memory.h"

namespace {

// One claim on its own, block by block from its offset.
IT_COMPRESSED_SPAN Walk(const std::vector<uint8_t>& file, const IT_COMPRESSED_CLAIM& claim) {
  const uint64_t blockFrames = claim.wide ? 0x4000 : 0x8000;
  const uint64_t size = file.size();
  uint64_t at = claim.offset;
  uint64_t frames = 0;
  while (frames < claim.frames && at + 2 <= size) {
    const uint64_t count = file[at] | file[at + 1] << 8;
    const uint64_t held = std::min(count, size - at - 2);
    frames += std::min(blockFrames, held * 8);
    at += 2 + held;
  }
  return {static_cast<uint32_t>(std::min<uint64_t>(frames, claim.frames)), at - claim.offset};
}

void ExpectSpansOfWalks(const std::vector<uint8_t>& file,
                        const std::vector<IT_COMPRESSED_CLAIM>& claims) {
  QINPUT_MEMORY in(file.data(), file.size());
  const std::vector<IT_COMPRESSED_SPAN> spans =
      ItCompressedSpans(&in, static_cast<long>(file.size()), claims);
  ASSERT_EQ(spans.size(), claims.size());
  for (std::size_t c = 0; c < claims.size(); c++) {
    const IT_COMPRESSED_SPAN walked = Walk(file, claims[c]);
    ASSERT_EQ(spans[c].frames, walked.frames)
        << "claim " << c << " at " << claims[c].offset << " for " << claims[c].frames
        << (claims[c].wide ? " wide" : "");
    ASSERT_EQ(spans[c].storedBytes, walked.storedBytes)
        << "claim " << c << " at " << claims[c].offset;
  }
}

TEST(ItCompressedSpans, ShapesOfBlocks) {
  // Blocks of counts 4 and 4 (32 frames each at most), then a count past
  // the end of the file.
  const std::vector<uint8_t> blocks = {4, 0, 1, 2, 3, 4, 4, 0, 5, 6, 7, 8, 0xFF, 0xFF, 9};
  std::vector<uint8_t> empty(40 + 2 + 0x1000, 0);  // blocks of no bytes, then a long one
  empty[41] = 0x10;
  // A block of the most bytes a count names, from just behind a run ahead.
  std::vector<uint8_t> longest(70000, 0);
  longest[0] = 1;
  longest[2] = longest[3] = 0xFF;
  const struct {
    const char* what;
    const std::vector<uint8_t>& file;
    std::vector<IT_COMPRESSED_CLAIM> claims;
  } cases[] = {
      {"lengths within, at and past the blocks",
       blocks,
       {{0, false, 1},
        {0, false, 32},
        {0, false, 33},
        {0, false, 64},
        {0, false, 65},
        {0, true, 0x7FFFFFFF},
        {0, false, 0},
        {0, true, 0xFFFFFFFF}}},
      {"offsets inside the blocks, at the last byte and past the end",
       blocks,
       {{2, false, 100},
        {6, true, 40},
        {13, false, 8},
        {14, false, 8},
        {8, false, 1},
        {15, true, 8},
        {0xFFFFFFFF, false, 8}}},
      {"runs of empty blocks from even and odd offsets, meeting",
       empty,
       {{0, false, 0x7FFFFFFF},
        {2, false, 0x7FFFFFFF},
        {10, true, 1},
        {1, false, 0x8000},
        {3, true, 0x4001},
        {40, false, 0x8001},
        {0, true, 0x4000}}},
      {"the longest block", longest, {{0, false, 0x7FFFFFFF}, {2, false, 0x7FFFFFFF}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSpansOfWalks(c.file, c.claims);
  }
}

// Files mostly of small counts, so that runs from many offsets meet, skip
// one another and cross chunks; some past the largest block, whose runs
// wrap the table of runs ahead.
TEST(ItCompressedSpans, MatchWalkingEachClaimAloneOnRandomFiles) {
  std::mt19937 random(21);
  auto below = [&](uint64_t n) { return static_cast<uint32_t>(random() % n); };
  const uint32_t lengths[] = {0, 1, 8, 0x4000, 0x8001, 0x7FFFFFFF, 0xFFFFFFFF};
  for (int file = 0; file < 300; file++) {
    const std::size_t size = 1 + (file % 25 == 0 ? 100000 + below(200000) : below(3000));
    std::vector<uint8_t> bytes(size);
    const uint32_t zeroes = below(100);  // percent
    for (uint8_t& b : bytes) {
      const uint32_t kind = below(100);
      b = static_cast<uint8_t>(kind < zeroes ? 0 : kind % 4 ? below(16) : below(256));
    }
    std::vector<IT_COMPRESSED_CLAIM> claims;
    const uint32_t count = 1 + below(40);
    for (uint32_t c = 0; c < count; c++) {
      uint32_t offset = static_cast<uint32_t>(below(size));
      // Also at an earlier claim's offset or just past it.
      if (!claims.empty() && below(3) == 0)
        offset = std::min<uint32_t>(claims[below(claims.size())].offset + below(4),
                                    static_cast<uint32_t>(size - 1));
      const uint32_t frames =
          below(2) ? lengths[below(std::size(lengths))] : static_cast<uint32_t>(random());
      claims.push_back({offset, below(2) == 0, frames});
    }
    SCOPED_TRACE("file " + std::to_string(file) + ", " + std::to_string(size) + " bytes");
    ExpectSpansOfWalks(bytes, claims);
    if (HasFatalFailure()) return;
  }
}

// Counts the moves and the bytes a reader asks of a memory stream.
class CountingInput : public QINPUT {
 public:
  explicit CountingInput(const std::vector<uint8_t>& file) : inner_(file.data(), file.size()) {}
  int Eof() override { return inner_.Eof(); }
  void Seek(int offset, int whence) override {
    seeks++;
    inner_.Seek(offset, whence);
  }
  int Tell() override { return inner_.Tell(); }
  int GetByte() override {
    bytes++;
    return inner_.GetByte();
  }
  int Read(void* buffer, int count) override {
    bytes += count;
    return inner_.Read(buffer, count);
  }

  long seeks = 0;
  long bytes = 0;

 private:
  QINPUT_MEMORY inner_;
};

// A file stream refills its buffer on every seek: a seek for each block of
// a run of empty blocks read the file two bytes at a time, once a header.
TEST(ItCompressedSpans, ReadTheFileInChunksOncePerWidth) {
  const std::vector<uint8_t> file(1 << 20, 0);
  std::vector<IT_COMPRESSED_CLAIM> claims;
  for (uint32_t h = 0; h < 255; h++) {
    claims.push_back({1000, true, 0x7FFFFFFF});
    claims.push_back({1000 + 2 * h, false, 0x7FFFFFFF});
    claims.push_back({1001 + 6 * h, false, 0x7FFFFFFF});
  }
  CountingInput in(file);
  const std::vector<IT_COMPRESSED_SPAN> spans =
      ItCompressedSpans(&in, static_cast<long>(file.size()), claims);
  EXPECT_EQ(spans[0].storedBytes, file.size() - 1000);
  EXPECT_EQ(spans[2].storedBytes, file.size() - 1001 - 1);
  const long chunks = static_cast<long>(file.size() >> 16) + 1;
  EXPECT_LE(in.seeks, 2 * 2 * chunks);
  EXPECT_LE(in.bytes, 2 * static_cast<long>(file.size()) + 2 * 2 * chunks);
}

}  // namespace
