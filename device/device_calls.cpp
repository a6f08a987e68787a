#include "device/device_calls.h"

#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

class SYSTEM_DEVICE_CALLS : public DEVICE_CALLS {
 public:
  // The flags stay a compile-time constant: with _FORTIFY_SOURCE a variable
  // flag word turns open() into __open_2, which OSS emulation libraries such
  // as libaoss do not intercept.
  int OpenWriteOnly(const char* path) override { return ::open(path, O_WRONLY); }
  int Ioctl(int fd, unsigned long request, int* argument) override {
    return ::ioctl(fd, request, argument);
  }
  long Write(int fd, const void* data, std::size_t bytes) override {
    return ::write(fd, data, bytes);
  }
  long OutputSpace(int fd) override {
    audio_buf_info space{};
    if (::ioctl(fd, SNDCTL_DSP_GETOSPACE, &space) < 0) return -1;
    return space.bytes;
  }
  int Close(int fd) override { return ::close(fd); }
};

}  // namespace

DEVICE_CALLS& SystemDeviceCalls() {
  static SYSTEM_DEVICE_CALLS calls;
  return calls;
}
