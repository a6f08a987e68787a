#include "front/render_loop.h"

#include "device/qdriver_render.h"
#include "module/qmodule.h"

uint64_t RenderSong(QMODULE& module, QDRIVER_RENDER& driver, uint64_t frameLimit) {
  if (frameLimit > driver.FrameCapacity()) frameLimit = driver.FrameCapacity();
  uint64_t written = 0;
  while (written < frameLimit) {
    if (driver.TickRemaining() == 0) {
      // A song that finishes in this tick plays nothing in it, so none of
      // its frames belong to it.
      driver.BeginTick();
      if (module.IsFinished()) break;
    }
    uint64_t frames = driver.TickRemaining();
    if (frames > frameLimit - written) frames = frameLimit - written;
    driver.Render(static_cast<uint32_t>(frames));
    written += frames;
  }
  return written;
}
