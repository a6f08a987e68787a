// Files built to make a loader allocate far more than they hold: each one
// must end as specified and keep the load's peak memory within
// 64 MiB + 8 x what its samples can decode to.
#include <gtest/gtest.h>

#include "tests/robustness/format_table.h"
#include "tests/support/child_process.h"
#include "tests/support/play_through.h"

namespace {

constexpr unsigned kTimeLimitSeconds = 120;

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

TEST_P(MemoryBombs, EndAsSpecifiedWithinTheMemoryTarget) {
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

}  // namespace
