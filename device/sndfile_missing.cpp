// Built in place of the libsndfile writer when the library was not found.
#include <new>

#include "device/sndfile_driver.h"
#include "input/fatal.h"

namespace {

class QDRIVER_SNDFILE_MISSING : public QDRIVER_RENDER {
 public:
  void Init() override {
    Fatal("This player was built without Ogg Vorbis, Opus and MP3 output (libsndfile)");
  }
  uint64_t FrameCapacity() const override { return 0; }

 protected:
  void WriteFrames(const uint8_t*, uint32_t) override {}
};

}  // namespace

QDRIVER_RENDER* NewSndfileDriver(const char*, RenderEncoding) {
  return new (std::nothrow) QDRIVER_SNDFILE_MISSING();
}
