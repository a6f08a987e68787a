// A sample changed under a playing voice goes on from the position the voice
// has reached, or stops the voice when that is past the new sample's end.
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
using mixer_fixture::VoiceStart;

TEST(ChangedSample, GoesOnAtThePositionOrStops) {
  const struct {
    const char* name;
    int newLength;
    bool active;
  } cases[] = {
      {"inside the new sample", 50, true},
      {"past the new sample's end", 8, false},
  };
  for (const auto& c : cases) {
    // A new mixer for each case keeps voice 0 and the loaded samples independent of the case
    // before.
    auto mixer = MakeMixer();
    VoiceStart s;
    s.sample = Load16(*mixer, Ramp(50));
    s.length = 50;
    s.start = 5;
    std::vector<int16_t> other = Ramp(c.newLength);
    // Negated values differ from the first ramp, so the output shows which sample is being read.
    for (int16_t& v : other) v = static_cast<int16_t>(-v);
    const int changed = Load16(*mixer, other);
    Play(*mixer, 0, s);
    // Three frames from position 5 play 5, 6 and 7, leaving the voice at 8 when its sample
    // changes.
    EXPECT_EQ(Render16(*mixer, 3),
              (std::vector<int>{SlotValue(*mixer, s.sample, 5), SlotValue(*mixer, s.sample, 6),
                                SlotValue(*mixer, s.sample, 7)}))
        << c.name;
    mixer->ChangeVoiceSample(0, changed, static_cast<unsigned>(c.newLength), 0, 0, SF_16BIT);
    // With 50 values the voice goes on at 8 and 9. With 8 the last valid position is 7, so
    // position 8 is already the end: silence follows and the voice is inactive.
    const std::vector<int> after =
        c.active ? std::vector<int>{SlotValue(*mixer, changed, 8), SlotValue(*mixer, changed, 9)}
                 : std::vector<int>{0, 0};
    EXPECT_EQ(Render16(*mixer, 2), after) << c.name;
    EXPECT_EQ(mixer->IsVoiceActive(0), c.active ? 1 : 0) << c.name;
  }
}

}  // namespace
