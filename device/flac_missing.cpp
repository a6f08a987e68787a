// Built in place of the FLAC writer when libFLAC was not found.
#include <new>

#include "device/flac_driver.h"
#include "input/fatal.h"

namespace {

class QDRIVER_FLAC_MISSING : public QDRIVER_RENDER {
 public:
  void Init() override { Fatal("This player was built without FLAC output (libFLAC)"); }
  uint64_t FrameCapacity() const override { return 0; }

 protected:
  void WriteFrames(const uint8_t*, uint32_t) override {}
};

}  // namespace

QDRIVER_RENDER* NewFlacDriver(const char*) { return new (std::nothrow) QDRIVER_FLAC_MISSING(); }
