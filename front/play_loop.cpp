#include "front/play_loop.h"

#include <fcntl.h>
#include <unistd.h>

#include "device/qdriver_playback.h"

uint64_t PlayUntilKey(QDRIVER_PLAYBACK& driver, uint64_t frameLimit) {
  // Without a terminal every read fails and playback goes on until the
  // process is stopped from outside.
  int tty = open("/dev/tty", O_RDONLY | O_NONBLOCK);
  uint64_t written = 0;
  char key;
  while (!(tty >= 0 && read(tty, &key, 1) == 1) && written < frameLimit) {
    uint64_t left = frameLimit - written;
    uint32_t block = driver.BlockFrames();
    if (left >= block) {
      driver.Update();
      written += block;
    } else {
      driver.UpdatePartial(static_cast<uint32_t>(left));
      written += left;
    }
  }
  if (tty >= 0) close(tty);
  // Stopped by a key: what the device still holds is not played out.
  if (written < frameLimit) driver.Drop();
  return written;
}
