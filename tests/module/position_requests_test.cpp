/*
 * Checks that position and row requests are stored as the target plus one, which leaves 0 free to
 * mean no request, and that filling a playback state reports the record size with or without a
 * record.
 */
#include "module/position_requests.h"

#include <gtest/gtest.h>

TEST(PositionRequests, StoreTargetsPlusOne) {
  PositionRequests<uint16_t> requests;
  // The position after 3 is 4, stored as 5.
  requests.Next(3);
  EXPECT_EQ(requests.position, 5);
  requests.Previous(0);  // nothing before the first position
  EXPECT_EQ(requests.position, 0);
  requests.Restore(PlaybackState{7, 63, 6, 125});
  EXPECT_EQ(requests.position, 8);
  EXPECT_EQ(requests.row, 64);
  requests.Clear();
  EXPECT_EQ(requests.position | requests.row, 0);
}

TEST(PositionRequests, EightBitRequestsKeepTheLowByte) {
  PositionRequests<uint8_t> requests;
  requests.Restore(PlaybackState{0x1FF, 0x100, 6, 125});
  EXPECT_EQ(requests.position, 0);  // 0x1FF + 1 wraps to none
  // 0x100 + 1 is 0x101, whose low byte 1 reads as a request for row 0.
  EXPECT_EQ(requests.row, 1);
}

TEST(PositionRequests, FillPlaybackStateAnswersTheSizeWithoutARecord) {
  EXPECT_EQ(FillPlaybackState(nullptr, 1, 2, 3, 4), 6);
  PlaybackState state{};
  EXPECT_EQ(FillPlaybackState(&state, 1, 2, 3, 4), 6);
  EXPECT_EQ(state.position, 1);
  EXPECT_EQ(state.row, 2);
  EXPECT_EQ(state.speed, 3);
  EXPECT_EQ(state.tempo, 4);
}
