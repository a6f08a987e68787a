#include "front/play_loop.h"

#include "device/qdriver_playback.h"
#include "front/keys.h"
#include "front/listener_keys.h"
#include "front/play_display.h"
#include "front/status_line.h"
#include "front/terminal.h"
#include "module/qmodule.h"

namespace {

constexpr int kPausedPollMilliseconds = 100;

// With keys, the terminal is looked at after every twentieth of a second of
// sound at the most, rather than once a device block (which may hold
// seconds of it).
constexpr uint32_t kKeySlicesPerSecond = 20;

// While the device has no room for a slice, the keys are looked at this
// often; after kMostRoomWaits looks the slice is written anyway, so a
// device that never reports room still plays.
constexpr int kRoomPollMilliseconds = 10;
constexpr int kMostRoomWaits = 100;

// One device block, or what is left of the limit; returns the frames.
uint64_t FeedOneBlock(QDRIVER_PLAYBACK& driver, uint64_t left) {
  uint32_t block = driver.BlockFrames();
  if (left >= block) {
    driver.Update();
    return block;
  }
  driver.UpdatePartial(static_cast<uint32_t>(left));
  return left;
}

uint32_t SliceFrames(const QDRIVER_PLAYBACK& driver, uint64_t left) {
  uint64_t slice = driver.mixingRate / kKeySlicesPerSecond;
  if (slice == 0) slice = 1;
  if (slice > driver.BlockFrames()) slice = driver.BlockFrames();
  if (slice > left) slice = left;
  return static_cast<uint32_t>(slice);
}

}  // namespace

PlayEnd PlayUntilKey(QDRIVER_PLAYBACK& driver, Terminal& terminal, QMODULE* endingSong,
                     uint64_t frameLimit) {
  // Without a terminal every read fails and playback goes on until the
  // process is stopped from outside.
  uint64_t written = 0;
  while (terminal.ReadByte() < 0) {
    if (written >= frameLimit) return PlayEnd::kTimeUp;
    if (endingSong && endingSong->IsFinished()) return PlayEnd::kSongEnded;
    written += FeedOneBlock(driver, frameLimit - written);
  }
  return PlayEnd::kQuit;
}

PlayEnd PlayWithKeys(QDRIVER_PLAYBACK& driver, Terminal& terminal, const KeyPlay& play,
                     uint64_t frameLimit) {
  KeyDecoder keys;
  bool paused = false;
  uint64_t written = 0;
  uint64_t songFrames = play.startFrames;  // where the song is; seeks move it
  int roomWaits = 0;
  // A play that ends leaves the device running.
  auto end = [&](PlayEnd how) {
    if (paused) driver.Pause(false);
    return how;
  };
  for (;;) {
    bool acted = false;
    for (int byte; (byte = terminal.ReadByte()) >= 0;) {
      switch (keys.Feed(static_cast<unsigned char>(byte))) {
        case KeyCommand::kQuit: return end(PlayEnd::kQuit);
        case KeyCommand::kNextFile: return end(PlayEnd::kNextFile);
        case KeyCommand::kPrevFile: return end(PlayEnd::kPrevFile);
        case KeyCommand::kPause:
          paused = !paused;
          driver.Pause(paused);
          break;
        case KeyCommand::kNextPosition: play.song.NextPosition(); break;
        case KeyCommand::kPrevPosition: play.song.PrevPosition(); break;
        case KeyCommand::kHelp: play.status.Interject(kKeyHelp); break;
        case KeyCommand::kSeekBack:
          songFrames = SeekBy(play.song, driver, songFrames, -kSeekStepSeconds, paused);
          break;
        case KeyCommand::kSeekOn:
          songFrames = SeekBy(play.song, driver, songFrames, kSeekStepSeconds, paused);
          break;
        case KeyCommand::kSeekFarBack:
          songFrames = SeekBy(play.song, driver, songFrames, -kSeekFarSeconds, paused);
          break;
        case KeyCommand::kSeekFarOn:
          songFrames = SeekBy(play.song, driver, songFrames, kSeekFarSeconds, paused);
          break;
        case KeyCommand::kVolumeDown:
          StepVolume(driver, play.gainDecibels, -kVolumeStepDecibels);
          break;
        case KeyCommand::kVolumeUp:
          StepVolume(driver, play.gainDecibels, kVolumeStepDecibels);
          break;
        case KeyCommand::kNone: continue;
      }
      acted = true;
    }
    // Counted in frames written, not in the song's rounded tick times.
    const int elapsed =
        driver.mixingRate ? static_cast<int>(songFrames * 10 / driver.mixingRate) : 0;
    play.status.Show(play.song, elapsed, play.durationTenths, paused, acted);
    if (paused) {
      terminal.WaitForInput(kPausedPollMilliseconds);
      continue;
    }
    if (written >= frameLimit) return PlayEnd::kTimeUp;
    if (play.endWithSong && play.song.IsFinished()) return PlayEnd::kSongEnded;
    const uint32_t slice = SliceFrames(driver, frameLimit - written);
    // A write into a full device lasts until a whole fragment has played;
    // waiting on the keys instead keeps them prompt.
    if (!driver.HasRoomFor(slice) && ++roomWaits < kMostRoomWaits) {
      terminal.WaitForInput(kRoomPollMilliseconds);
      continue;
    }
    roomWaits = 0;
    driver.UpdatePartial(slice);
    written += slice;
    songFrames += slice;
  }
}
