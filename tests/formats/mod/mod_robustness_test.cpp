#include <gtest/gtest.h>

#include <random>

#include "formats/mod/mod_format.h"
#include "input/qinput_memory.h"
#include "tests/formats/mod/mod_harness.h"

namespace {

ModBuilder Fixture() {
  ModSampleHeader looped = LoopedSample();
  ModSampleHeader shortOne;
  shortOne.lengthWords = 5;
  shortOne.volume = 20;
  ModBuilder builder;
  builder.Sample(1, looped).Sample(3, shortOne).SongLength(2).Order(1, 1);
  builder.Cell(0, 0, 0, 1, 25, 0x3, 0x10).Cell(0, 1, 1, 3, 37, 0xE, 0x92);
  builder.Cell(1, 5, 2, 1, 60, 0x0, 0xFF).Cell(1, 6, 3, 0, 1, 0xE, 0x61);
  return builder;
}

int ProbeBytes(const std::vector<uint8_t>& bytes) {
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  return MODFormat.Probe(&stream);
}

// The expected end of a load of the fixture cut to `length` bytes.
std::string ExpectedOutput(int length, int bodyStart, int bodyEnd) {
  if (length <= 1084) return "Error: Not a MOD file\n";
  if (length <= bodyStart) return "Error: EOF while reading pattern data\n";
  if (length <= bodyEnd) return "Error: sample body corrupted\n";
  return "";
}

bool NearBoundary(int length, const ModBuilder& builder) {
  const int patternBytes = 64 * 4 * 4;
  const int bodyStart = builder.SampleBodyOffset();
  const int boundaries[] = {1084, 1084 + patternBytes, bodyStart, bodyStart + 64,
                            bodyStart + 64 + 10};
  for (int boundary : boundaries)
    if (length >= boundary - 2 && length <= boundary + 2) return true;
  return false;
}

TEST(ModRobustness, EveryCutLoadsOrEndsWithItsMessage) {
  ModBuilder builder = Fixture();
  builder.Trailing(1);
  const std::vector<uint8_t> full = builder.Build();
  const int bodyStart = builder.SampleBodyOffset();
  const int bodyEnd = static_cast<int>(full.size()) - 1;
  for (int length = 1; length <= static_cast<int>(full.size()); length++) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + length);
    EXPECT_EQ(ProbeBytes(cut), length > 1084) << length;
    // Loading runs in a child, which is slow under the sanitizer: load the
    // cuts next to each boundary and a sample of the rest.
    if (!NearBoundary(length, builder) && length % 17) continue;
    const ChildResult load = LoadInChild(MODFormat, cut);
    const std::string expected = ExpectedOutput(length, bodyStart, bodyEnd);
    EXPECT_EQ(load.status, expected.empty() ? 0 : 255) << length;
    EXPECT_EQ(load.output, expected) << length;
  }
}

// Random bytes over the header and the patterns: loop points, lengths,
// order entries, periods and effect values all take odd values.
TEST(ModRobustness, CorruptedFilesLoadOrFailCleanly) {
  const std::vector<uint8_t> clean = Fixture().Build();
  std::mt19937 random(1234);
  for (int round = 0; round < 100; round++) {
    std::vector<uint8_t> bytes = clean;
    for (int i = 0; i < 40; i++) {
      const size_t at = random() % (clean.size() - 200);
      if (at >= 1080 && at < 1084) continue;  // keep the signature
      bytes[at] = static_cast<uint8_t>(random());
    }
    const ChildResult load = LoadInChild(MODFormat, bytes);
    EXPECT_TRUE(load.status == 0 || load.status == 255) << round << " " << load.status;
    if (load.status == 255) {
      EXPECT_EQ(load.output.rfind("Error: ", 0), 0u) << load.output;
    }
  }
}

}  // namespace
