// Files built to make a loader allocate far more than they hold: each one
// must end with its expected result and keep the load's peak memory within
// 64 MiB + 8 x what its samples can decode to. Those built to make a load
// go over the file again and again must also load within a few times what a
// plain file of their size takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>

#include "tests/robustness/format_table.h"
#include "tests/support/child_process.h"
#include "tests/support/play_through.h"

namespace {

constexpr unsigned kTimeLimitSeconds = 120;
// A bomb's load may take kSlowdown times the plain file's, or kFloorSeconds
// where that is more: below it, noise would decide.
constexpr double kSlowdown = 20;
constexpr double kFloorSeconds = 0.25;

struct BombCase {
  std::string format;
  MemoryBomb bomb;
};

std::vector<BombCase> AllBombs() {
  std::vector<BombCase> cases;
  for (const RobustnessFormat& format : RobustnessFormats())
    for (MemoryBomb& bomb : format.bombs()) cases.push_back({format.name, std::move(bomb)});
  return cases;
}

// Test names say which bomb; the bytes are not printed.
void PrintTo(const BombCase& c, std::ostream* out) { *out << c.format << " " << c.bomb.name; }

class MemoryBombs : public ::testing::TestWithParam<BombCase> {};

TEST_P(MemoryBombs, EndAsExpectedWithinTheMemoryTarget) {
  const MemoryBomb& bomb = GetParam().bomb;
  const ChildResult load = RunInChild(
      [&] { return LoadAndPlay(bomb.bytes.data(), bomb.bytes.size(), 50) ? 0 : 3; },
      kTimeLimitSeconds);
  if (bomb.message.empty()) {
    EXPECT_EQ(load.status, 0) << load.output;
    EXPECT_EQ(load.output, "");
  } else {
    EXPECT_EQ(load.status, 255);
    EXPECT_EQ(load.output, "Error: " + bomb.message + "\n");
  }
  EXPECT_LE(static_cast<uint64_t>(load.peakKiB) * 1024, MemoryTarget(bomb.decodableBytes))
      << load.peakKiB << " KiB for a " << bomb.bytes.size() << "-byte file";
}

std::string BombName(const ::testing::TestParamInfo<BombCase>& info) {
  std::string name = info.param.format + "_";
  for (char c : info.param.bomb.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, MemoryBombs, ::testing::ValuesIn(AllBombs()), BombName);

std::vector<BombCase> BombsToTime() {
  std::vector<BombCase> cases = AllBombs();
  std::erase_if(cases, [](const BombCase& c) { return c.bomb.sameSizePlain.empty(); });
  return cases;
}

// Wall-clock seconds of a load in a child process, the fork included (the
// same for both files compared).
double LoadSeconds(const std::vector<uint8_t>& bytes, unsigned timeLimitSeconds) {
  const auto start = std::chrono::steady_clock::now();
  const ChildResult load = RunInChild(
      [&] { return LoadAndPlay(bytes.data(), bytes.size(), 0) ? 0 : 3; }, timeLimitSeconds);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(load.status, 0) << (load.status == 1000 + SIGALRM ? "cut off at the time limit"
                                                              : load.output);
  return elapsed.count();
}

class TimedBombs : public ::testing::TestWithParam<BombCase> {};

TEST_P(TimedBombs, LoadWithinAFewTimesAPlainFileOfTheirSize) {
  const MemoryBomb& bomb = GetParam().bomb;
  ASSERT_EQ(bomb.sameSizePlain.size(), bomb.bytes.size());
  double plain = kTimeLimitSeconds;
  for (int run = 0; run < 3; run++)
    plain = std::min(plain, LoadSeconds(bomb.sameSizePlain, kTimeLimitSeconds));
  const double bound = std::max(kSlowdown * plain, kFloorSeconds);
  // A slow load is cut off soon after the bound; the best of a few runs counts.
  const unsigned limit = static_cast<unsigned>(std::ceil(bound)) + 1;
  double loaded = limit;
  for (int run = 0; run < 3 && loaded > bound; run++)
    loaded = std::min(loaded, LoadSeconds(bomb.bytes, limit));
  RecordProperty("slowdown", std::to_string(loaded / plain));
  EXPECT_LE(loaded, bound) << "the plain file loads in " << plain << " s";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, TimedBombs, ::testing::ValuesIn(BombsToTime()), BombName);

}  // namespace
