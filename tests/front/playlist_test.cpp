/*
 * Checks that stepping stops at both ends: Previous stays on the first file, and Next returns
 * false on the last without moving the index.
 */
#include "front/playlist.h"

#include <gtest/gtest.h>

namespace {

TEST(Playlist, StepsAndStopsAtItsEnds) {
  Playlist list({"a.mod", "b.s3m", "c.xm"});
  EXPECT_EQ(list.Count(), 3u);
  list.Previous();  // the first file starts again
  EXPECT_STREQ(list.Current(), "a.mod");
  EXPECT_TRUE(list.Next());
  EXPECT_TRUE(list.Next());
  EXPECT_STREQ(list.Current(), "c.xm");
  EXPECT_FALSE(list.Next());
  EXPECT_EQ(list.Index(), 2u);
  list.Previous();
  EXPECT_STREQ(list.Current(), "b.s3m");
}

}  // namespace
