// A sample queued on a playing voice takes over where the voice's pass
// ends: at its loop end, or at its end without a loop.
#include <gtest/gtest.h>

#include <vector>

#include "mixer/flags.h"
#include "tests/mixer/mixer_fixture.h"

namespace {

using mixer_fixture::Load16;
using mixer_fixture::MakeMixer;
using mixer_fixture::Play;
using mixer_fixture::Ramp;
using mixer_fixture::Render16;
using mixer_fixture::SlotValue;
using mixer_fixture::TestMixer;
using mixer_fixture::VoiceStart;

constexpr int kNone = -1;  // a frame of silence

std::vector<int> Values(const TestMixer& mixer, const std::vector<std::pair<int, int>>& reads) {
  std::vector<int> values;
  for (const auto& [sample, index] : reads)
    values.push_back(sample == kNone ? 0 : SlotValue(mixer, sample, static_cast<uint32_t>(index)));
  return values;
}

TEST(QueuedSample, TakesOverWhereThePassEnds) {
  struct Case {
    const char* name;
    bool looped;       // the playing sample loops over 10..20
    bool queueLooped;  // the queued one over 30..40
    bool restart;      // a start after the queue drops it
    unsigned start;
    std::vector<std::pair<int, int>> reads;  // (0 playing / 1 queued / kNone, slot index)
  };
  // clang-format off
  const Case cases[] = {
      // 20 is the guard past the loop (the loop start's value), then the
      // queued loop goes on one frame in.
      {"at the loop end", true, true, false, 17,
       {{0, 17}, {0, 18}, {0, 19}, {0, 20}, {1, 31}, {1, 32}}},
      // The frame at the end itself is played, as the voice alone would.
      {"at the end without a loop", false, true, false, 47,
       {{0, 47}, {0, 48}, {0, 49}, {0, 50}, {1, 31}}},
      {"into a queued sample without a loop: silence", true, false, false, 18,
       {{0, 18}, {0, 19}, {0, 20}, {kNone, 0}, {kNone, 0}}},
      {"a start drops the queue", true, true, true, 17,
       {{0, 17}, {0, 18}, {0, 19}, {0, 20}, {0, 11}, {0, 12}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto mixer = MakeMixer();
    const unsigned loop = c.looped ? unsigned{SF_LOOP} : 0u;
    VoiceStart s;
    s.sample = Load16(*mixer, Ramp(50), loop, 10, 20);
    s.length = 50;
    s.start = c.start;
    s.loopStart = 10;
    s.loopEnd = 20;
    s.flags = SF_16BIT | loop;
    const unsigned queueLoop = c.queueLooped ? unsigned{SF_LOOP} : 0u;
    std::vector<int16_t> other = Ramp(50);
    for (int16_t& v : other) v = static_cast<int16_t>(-v);
    const int queued = Load16(*mixer, other, queueLoop, 30, 40);
    Play(*mixer, 0, s);
    mixer->QueueVoiceSample(0, queued, 50, 30, 40, SF_16BIT | queueLoop);
    if (c.restart) Play(*mixer, 0, s);
    std::vector<std::pair<int, int>> reads = c.reads;
    for (auto& read : reads) {
      if (read.first != kNone) read.first = read.first == 0 ? s.sample : queued;
    }
    EXPECT_EQ(Render16(*mixer, static_cast<uint32_t>(reads.size())), Values(*mixer, reads))
        << c.name;
    if (!c.queueLooped) {
      EXPECT_EQ(mixer->IsVoiceActive(0), 0) << c.name;
    }
  }
}

}  // namespace
