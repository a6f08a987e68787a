/*
 * Renders a song tick by tick up to a frame limit, then words the reason for an early stop.
 * RenderStopNote needs the limit as the caller gave it, since RenderSong lowers only its own copy
 * to the driver's capacity.
 */
#include "front/render_loop.h"

#include <cstdio>

#include "device/qdriver_render.h"
#include "front/frame_limit.h"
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
    // The limit can cut a tick short: with 882 frames left in the tick and 500 to the limit, 500
    // are rendered and the loop ends.
    if (frames > frameLimit - written) frames = frameLimit - written;
    driver.Render(static_cast<uint32_t>(frames));
    written += frames;
  }
  return written;
}

std::string RenderStopNote(QMODULE& module, const QDRIVER_RENDER& driver, uint64_t frameLimit,
                           bool timeGiven) {
  if (module.IsFinished()) return "";
  uint64_t written = driver.FramesWritten();
  // Capacity is tested first, so it is the reason given when it is the smaller limit.
  char line[200];
  if (frameLimit > driver.FrameCapacity() && written >= driver.FrameCapacity())
    std::snprintf(line, sizeof line, "Rendering stopped at %g seconds: %s\n",
                  static_cast<double>(written) / driver.mixingRate, driver.CapacityReason());
  else if (!timeGiven && written >= frameLimit)
    std::snprintf(line, sizeof line,
                  "Rendering stopped at the %g-second limit; --time=SECONDS renders longer\n",
                  kRenderSecondsCap);
  else
    return "";
  return line;
}
