#include "input/sample_bodies.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SAMPLE_BODIES::Body At(uint64_t offset, uint64_t bytes, uint32_t loopEnd = 0) {
  return {offset, bytes, static_cast<uint32_t>(bytes), 0, loopEnd, 0};
}

// What the distinct stored bytes decode to as bodies come in: overlaps and
// touching ranges count each stored byte once, wherever they fall.
TEST(SampleBodies, DistinctStoredBytesCountOnce) {
  const struct {
    const char* what;
    std::vector<SAMPLE_BODIES::Body> bodies;
    uint64_t decodable;
  } cases[] = {
      {"apart", {At(0, 100), At(200, 50)}, 150},
      {"touching", {At(0, 100), At(100, 100)}, 200},
      {"overlapping", {At(0, 100), At(50, 100)}, 150},
      {"inside", {At(0, 100), At(10, 20, 5)}, 100},
      {"bridging two", {At(0, 10), At(20, 10), At(5, 20)}, 30},
      {"before all", {At(100, 10), At(200, 10), At(0, 300)}, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SAMPLE_BODIES bodies;
    for (const SAMPLE_BODIES::Body& body : c.bodies)
      EXPECT_TRUE(bodies.Admit(body, body.storedBytes));
    EXPECT_EQ(bodies.DecodableBytes(), c.decodable);
  }
}

TEST(SampleBodies, CopiesOfSharedBytesStopAtTheBudget) {
  SAMPLE_BODIES bodies;
  for (uint64_t i = 0; i < kBodyCopyFactor; i++) EXPECT_TRUE(bodies.Admit(At(0, 100, i), 100)) << i;
  EXPECT_FALSE(bodies.Admit(At(0, 100, 99), 100));
  EXPECT_EQ(bodies.DecodedBytes(), kBodyCopyFactor * 100);
  // New stored bytes widen the budget again; a refused body claimed none.
  EXPECT_TRUE(bodies.Admit(At(100, 100), 100));
  EXPECT_EQ(bodies.DecodableBytes(), 200u);
  // A body decoding to more than it stores (compression) counts what it
  // decodes to.
  EXPECT_TRUE(bodies.Admit(At(1000, 10), 160));
  EXPECT_EQ(bodies.DecodableBytes(), 360u);
}

TEST(SampleBodies, OnlyAnEqualLoadedBodyIsShared) {
  SAMPLE_BODIES bodies;
  const SAMPLE_BODIES::Body body = At(16, 100, 50);
  EXPECT_EQ(bodies.Shared(body), -1);
  bodies.Loaded(body, 3);
  EXPECT_EQ(bodies.Shared(body), 3);
  SAMPLE_BODIES::Body otherLoop = body;
  otherLoop.loopStart = 1;
  SAMPLE_BODIES::Body otherFlags = body;
  otherFlags.flags = 1;
  EXPECT_EQ(bodies.Shared(otherLoop), -1);
  EXPECT_EQ(bodies.Shared(otherFlags), -1);
  bodies.Loaded(otherLoop, -1);  // the driver refused it: nothing to share
  EXPECT_EQ(bodies.Shared(otherLoop), -1);
}

}  // namespace
