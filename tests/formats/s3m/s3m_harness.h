// The S3M tests' harness: the shared song harness on QMODULE_S3M, whose runs
// check what the driver got from the channel's output on every tick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/s3m/s3m_format.h"
#include "formats/s3m/s3m_module.h"
#include "tests/support/s3m_builder.h"
#include "tests/support/song_harness.h"

class S3mSong : public SongHarnessOf<QMODULE_S3M> {
 public:
  explicit S3mSong(const std::vector<uint8_t>& bytes, bool start = true,
                   PlayStyle style = PlayStyle::kPlayer)
      : SongHarnessOf(S3MFormat, bytes, start, 128, style) {}
  explicit S3mSong(const S3mSongPlan& plan, bool start = true, PlayStyle style = PlayStyle::kPlayer)
      : S3mSong(BuildS3m(plan).bytes, start, style) {}

  // Runs ticks, recording channel `voice` (volume 0..64) and its voice, and
  // checks that the driver got frequency 14317056 / period and volume
  // (v x global x 255) >> 12 on every one.
  std::vector<ChannelTick> Run(int ticks, int voice = 0) {
    int i = 0;
    return Trace(ticks, [&] {
      const S3M_CHANNEL& channel = (*this)->channels[voice];
      const ChannelTick tick{Driven(voice), channel.outputPeriod, channel.outputVolume};
      if (tick.period != 0) {
        EXPECT_EQ(tick.frequency, 14317056u / tick.period) << "tick " << i;
      }
      EXPECT_EQ(tick.driverVolume, (tick.volume * (*this)->globalVolume * 255) >> 12)
          << "tick " << i;
      i++;
      return tick;
    });
  }
  std::vector<int> Periods(int ticks, int voice = 0) { return PeriodsOf(Run(ticks, voice)); }
  std::vector<int> Volumes(int ticks, int voice = 0) { return VolumesOf(Run(ticks, voice)); }
  std::vector<int> StartTicks(int ticks, int voice = 0) { return StartTicksOf(Run(ticks, voice)); }
};

// A song of one pattern holding the given cells, at the given speed.
inline S3mSongPlan SongWithCells(std::vector<S3mCell> cells, int speed = 4) {
  S3mSongPlan plan;
  plan.speed = speed;
  plan.patterns[0].cells = std::move(cells);
  return plan;
}

constexpr int kC4 = S3mNote(4, 0);
constexpr int kD4 = S3mNote(4, 2);
constexpr int kE4 = S3mNote(4, 4);
