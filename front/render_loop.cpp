#include "front/render_loop.h"

#include "device/qdriver_wav.h"
#include "module/qmodule.h"

uint64_t RenderSong(QMODULE& module, QDRIVER_WAV& driver, uint64_t frameLimit) {
  if (frameLimit > driver.FrameCapacity()) frameLimit = driver.FrameCapacity();
  uint64_t written = 0;
  bool ticked = false;
  while (written < frameLimit) {
    uint64_t frames = driver.TickRemaining();
    if (frames == 0) {
      if (ticked && module.IsFinished()) break;
      frames = 1;  // starts the next tick, which tells how long it is
      ticked = true;
    }
    if (frames > frameLimit - written) frames = frameLimit - written;
    driver.Render(static_cast<uint32_t>(frames));
    written += frames;
  }
  return written;
}
