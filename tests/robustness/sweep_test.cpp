// The truncation and mutation sweep: every cut of a generated song's header
// area, evenly spaced cuts through the rest and seeded byte mutations each
// either load and play through the real mixer or end with one of the
// messages of the format's loader; none may crash, hang or pass the memory
// target. Each file runs in a child process, since load errors end it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "formats/registry.h"
#include "input/qinput_memory.h"
#include "tests/robustness/format_table.h"
#include "tests/support/child_process.h"
#include "tests/support/play_through.h"

namespace {

constexpr int kTicksPerMode = 40;
constexpr unsigned kTimeLimitSeconds = 60;
constexpr int kEvenCuts = 64;
constexpr int kMutations = 300;
constexpr int kUnknown = 3;  // child status: no format took the file

struct SweepCase {
  const RobustnessFormat* format;
  GeneratedSong song;
};

std::vector<SweepCase> AllSongs() {
  std::vector<SweepCase> cases;
  for (const RobustnessFormat& format : RobustnessFormats())
    for (GeneratedSong& song : format.songs()) cases.push_back({&format, std::move(song)});
  return cases;
}

const RobustnessFormat* FormatNamed(const char* name) {
  for (const RobustnessFormat& format : RobustnessFormats())
    if (std::string(format.name) == name) return &format;
  return nullptr;
}

// Checks one variant of a song; returns false after the first fault.
bool Survives(const std::vector<uint8_t>& bytes, const std::string& what) {
  std::vector<uint8_t> block = bytes;
  if (block.empty()) block.push_back(0);  // a memory stream needs a block
  QINPUT_MEMORY probe(block.data(), block.size());
  const RegisteredFormat* identified = IdentifyFormat(&probe);
  const ChildResult run = RunInChild(
      [&] { return LoadAndPlay(block.data(), block.size(), kTicksPerMode) ? 0 : kUnknown; },
      kTimeLimitSeconds);
  SCOPED_TRACE(what + ", " + std::to_string(block.size()) + " bytes");
  if (run.status == kUnknown) {
    EXPECT_EQ(identified, nullptr);
    return identified == nullptr;
  }
  const RobustnessFormat* format = identified ? FormatNamed(identified->name) : nullptr;
  EXPECT_NE(format, nullptr) << "a format without robustness cases took the file";
  if (!format) return false;
  if (run.status == 0) {
    EXPECT_EQ(run.output, "");
  } else {
    EXPECT_EQ(run.status, 255) << run.output;
    if (run.status != 255) return false;
    const bool known = std::any_of(
        format->messages.begin(), format->messages.end(),
        [&](const std::string& message) { return run.output == "Error: " + message + "\n"; });
    EXPECT_TRUE(known) << run.output;
    if (!known) return false;
  }
  // The samples of a file can decode to at most its size times the ratio.
  const uint64_t target = MemoryTarget(block.size() * format->decodeRatio);
  EXPECT_LE(static_cast<uint64_t>(run.peakKiB) * 1024, target) << run.peakKiB << " KiB";
  return static_cast<uint64_t>(run.peakKiB) * 1024 <= target;
}

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.format->name << " " << c.song.name;
}

class Sweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(Sweep, CutsAndMutationsPlayOrEndWithTheirMessage) {
  const SweepCase& c = GetParam();
  const std::vector<uint8_t>& song = c.song.bytes;
  auto check = [](const std::vector<uint8_t>& bytes, const std::string& what) {
    return Survives(bytes, what);
  };

  ASSERT_TRUE(check(song, "whole song"));
  const std::size_t header = std::min(c.song.headerBytes, song.size());
  for (std::size_t cut = 0; cut < header; cut++)
    ASSERT_TRUE(check({song.begin(), song.begin() + static_cast<long>(cut)},
                      "cut at " + std::to_string(cut)));
  for (int step = 0; step < kEvenCuts; step++) {
    const std::size_t cut = header + (song.size() - header) * step / kEvenCuts;
    ASSERT_TRUE(check({song.begin(), song.begin() + static_cast<long>(cut)},
                      "cut at " + std::to_string(cut)));
  }
  std::mt19937 random(20261220);
  for (int round = 0; round < kMutations; round++) {
    std::vector<uint8_t> bytes = song;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; i++) {
      // Most changes fall in the header, where counts and offsets live.
      const std::size_t span = random() % 4 && header ? header : bytes.size();
      bytes[random() % span] = static_cast<uint8_t>(random());
    }
    ASSERT_TRUE(check(bytes, "mutation " + std::to_string(round)));
  }
}

std::string SongName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(info.param.format->name) + "_" + info.param.song.name;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Sweep, ::testing::ValuesIn(AllSongs()), SongName);

}  // namespace
