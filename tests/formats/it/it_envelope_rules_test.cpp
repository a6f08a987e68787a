#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "formats/it/it_envelope_rules.h"
#include "formats/it/it_module.h"

namespace {

// nodes as {tick, value}
template <typename Envelope>
void SetNodes(Envelope& envelope, std::initializer_list<std::pair<int, int>> nodes,
              uint8_t flags = kItEnvelopeOn) {
  envelope.flags = flags;
  envelope.nodeCount = static_cast<uint8_t>(nodes.size());
  int k = 0;
  for (const auto& [tick, value] : nodes) {
    envelope.nodes[k].tick = static_cast<uint16_t>(tick);
    envelope.nodes[k].value = static_cast<uint8_t>(value);
    k++;
  }
  envelope.BuildTable();
}

template <typename Envelope>
std::vector<int> Table(const Envelope& envelope) {
  std::vector<int> values;
  for (auto entry : envelope.table) values.push_back(entry);
  return values;
}

// The value at each tick, advancing after each one, with the key released
// after `heldTicks` ticks.
template <typename Envelope>
std::vector<int> Walk(const Envelope& envelope, int ticks, int heldTicks,
                      IT_ENVSTATE* out = nullptr) {
  IT_ENVSTATE state;
  ItStartEnvelope(state, envelope);
  std::vector<int> values;
  for (int i = 0; i < ticks; i++) {
    values.push_back(ItEnvelopeValue(state, envelope.table, -1));
    ItAdvanceEnvelope(state, i < heldTicks);
  }
  if (out) *out = state;
  return values;
}

TEST(ItEnvelopeRules, InterpolatesBetweenNodesTruncatingTowardZero) {
  IT_ENVELOPE_VOLUME volume;
  SetNodes(volume, {{0, 64}, {10, 0}});
  EXPECT_EQ(Table(volume), (std::vector<int>{64, 58, 52, 45, 39, 32, 26, 20, 13, 7, 0}));

  IT_ENVELOPE_PANNING panning;  // signed values: -32 up to 32
  SetNodes(panning, {{0, static_cast<uint8_t>(-32)}, {3, 32}, {4, 32}});
  EXPECT_EQ(Table(panning), (std::vector<int>{-32, -11, 10, 32, 32}));

  IT_ENVELOPE_PITCH pitch;  // eight times the node values
  SetNodes(pitch, {{0, 0}, {2, static_cast<uint8_t>(-32)}});
  EXPECT_EQ(Table(pitch), (std::vector<int>{0, -128, -256}));
}

TEST(ItEnvelopeRules, SustainLoopHoldsUntilReleaseThenRunsToTheEnd) {
  IT_ENVELOPE_VOLUME volume;
  volume.sustainBegin = 0;
  volume.sustainEnd = 1;
  SetNodes(volume, {{0, 64}, {4, 64}, {8, 0}}, kItEnvelopeOn | kItEnvelopeSustain);
  IT_ENVSTATE state;
  // Held for 12 ticks: positions 0..4, 0..4, 0, 1, all at 64. Released, the
  // position runs on from 2 to 8 and stays there.
  EXPECT_EQ(Walk(volume, 12, 12),
            (std::vector<int>{64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}));
  EXPECT_EQ(Walk(volume, 22, 12, &state),
            (std::vector<int>{64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64,  //
                              64, 64, 64, 48, 32, 16, 0, 0, 0, 0}));
  EXPECT_TRUE(state.flags & kItEnvelopeEnded);
  EXPECT_EQ(state.position, 8);
}

TEST(ItEnvelopeRules, PositionsOfLoopsAndEnds) {
  struct Case {
    const char* name;
    uint8_t flags;
    int heldTicks;
    std::vector<int> positions;
    bool ended;
  };
  // Nodes at ticks 0, 2, 4, 6; loop over nodes 1..2 (ticks 2..4), sustain
  // loop over nodes 0..1 (ticks 0..2). Values equal the ticks.
  const Case cases[] = {
      {"no loop", kItEnvelopeOn, 99, {0, 1, 2, 3, 4, 5, 6, 6, 6}, true},
      {"loop plays on after release",
       kItEnvelopeOn | kItEnvelopeLoop,
       0,
       {0, 1, 2, 3, 4, 2, 3, 4, 2},
       false},
      {"sustain wins while held",
       kItEnvelopeOn | kItEnvelopeLoop | kItEnvelopeSustain,
       99,
       {0, 1, 2, 0, 1, 2, 0, 1, 2},
       false},
      {"loop takes over on release",
       kItEnvelopeOn | kItEnvelopeLoop | kItEnvelopeSustain,
       4,
       {0, 1, 2, 0, 1, 2, 3, 4, 2},
       false},
      {"off stays put", kItEnvelopeLoop, 99, {-1, -1, -1, -1}, false},
  };
  for (const Case& c : cases) {
    IT_ENVELOPE_VOLUME volume;
    volume.loopBegin = 1;
    volume.loopEnd = 2;
    volume.sustainBegin = 0;
    volume.sustainEnd = 1;
    SetNodes(volume, {{0, 0}, {2, 2}, {4, 4}, {6, 6}}, c.flags);
    IT_ENVSTATE state;
    EXPECT_EQ(Walk(volume, static_cast<int>(c.positions.size()), c.heldTicks, &state), c.positions)
        << c.name;
    EXPECT_EQ((state.flags & kItEnvelopeEnded) != 0, c.ended) << c.name;
  }
}

TEST(ItEnvelopeRules, OneNodeAtTickZeroEndsOnTheFirstAdvance) {
  IT_ENVELOPE_PANNING panning;
  SetNodes(panning, {{0, 12}});
  EXPECT_EQ(Table(panning), (std::vector<int>{12}));
  IT_ENVSTATE state;
  ItStartEnvelope(state, panning);
  EXPECT_FALSE(state.flags & kItEnvelopeEnded);
  ItAdvanceEnvelope(state, true);
  EXPECT_TRUE(state.flags & kItEnvelopeEnded);
  EXPECT_EQ(state.position, 0);
  EXPECT_EQ(ItEnvelopeValue(state, panning.table, 0), 12);
}

TEST(ItEnvelopeRules, ANewStartForgetsTheEndAndThePosition) {
  IT_ENVELOPE_VOLUME volume;
  SetNodes(volume, {{0, 10}, {1, 20}});
  IT_ENVSTATE state;
  ItStartEnvelope(state, volume);
  for (int i = 0; i < 3; i++) ItAdvanceEnvelope(state, false);
  ASSERT_TRUE(state.flags & kItEnvelopeEnded);
  ItStartEnvelope(state, volume);
  EXPECT_FALSE(state.flags & kItEnvelopeEnded);
  EXPECT_EQ(ItEnvelopeValue(state, volume.table, -1), 10);
}

TEST(ItEnvelopeRules, GuardsAgainstNodesNoTrackerWrites) {
  // Ticks stop at 32767 and never fall.
  IT_ENVELOPE_PITCH huge;
  SetNodes(huge, {{0, 0}, {40000, 32}, {65535, 32}, {3, 0}});
  EXPECT_EQ(huge.table.size(), 32768u);
  EXPECT_EQ(huge.table[32767], 256);  // nodes on one tick: the first one counts
  EXPECT_EQ(huge.nodes[3].tick, 32767);
  IT_ENVSTATE state;
  ItStartEnvelope(state, huge);
  EXPECT_EQ(state.lastTick, 32767);

  // A first node after tick 0 extrapolates, limited to the value range.
  IT_ENVELOPE_VOLUME late;
  SetNodes(late, {{4, 64}, {5, 0}});
  EXPECT_EQ(Table(late), (std::vector<int>{64, 64, 64, 64, 64, 0}));

  // Values out of range are limited; more than 25 nodes count as 25.
  IT_ENVELOPE_PANNING loud;
  loud.flags = kItEnvelopeOn;
  loud.nodeCount = 200;
  for (int k = 0; k < kItEnvelopeNodes; k++) {
    loud.nodes[k].tick = static_cast<uint16_t>(k);
    loud.nodes[k].value = 100;
  }
  loud.BuildTable();
  EXPECT_EQ(Table(loud), std::vector<int>(25, 32));

  // Loop nodes beyond the count act as the last node; no nodes keep the
  // envelope off whatever its flags say.
  IT_ENVELOPE_VOLUME badLoop;
  badLoop.loopBegin = 200;
  badLoop.loopEnd = 200;
  SetNodes(badLoop, {{0, 0}, {2, 2}}, kItEnvelopeOn | kItEnvelopeLoop);
  EXPECT_EQ(Walk(badLoop, 5, 0), (std::vector<int>{0, 1, 2, 2, 2}));
  IT_ENVELOPE_VOLUME empty;
  empty.sustainEnd = 255;
  SetNodes(empty, {}, kItEnvelopeOn | kItEnvelopeSustain);
  EXPECT_TRUE(empty.table.empty());
  EXPECT_EQ(Walk(empty, 2, 2), (std::vector<int>{-1, -1}));
}

TEST(ItEnvelopeRules, FilterEnvelopeScalesTheCutoff) {
  EXPECT_EQ(ItFilterEnvelopeCutoff(127, 0, true), 64);
  EXPECT_EQ(ItFilterEnvelopeCutoff(127, 256, true), 128);  // the driver takes it as 127
  EXPECT_EQ(ItFilterEnvelopeCutoff(127, -256, true), 0);
  EXPECT_EQ(ItFilterEnvelopeCutoff(100, -3, true), 100 * 63 / 127);  // arithmetic shift
  EXPECT_EQ(ItFilterEnvelopeCutoff(127, 256, false), 0);
}

}  // namespace
