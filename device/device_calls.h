// The few system calls the sound device driver makes, behind an interface so
// tests can stand in for the device and drive every failure path.
#pragma once

#include <cstddef>

class DEVICE_CALLS {
 public:
  virtual ~DEVICE_CALLS() = default;
  // Opens the device write-only; a descriptor, or -1.
  virtual int OpenWriteOnly(const char* path) = 0;
  // One request taking a pointer to an int the device may rewrite.
  virtual int Ioctl(int fd, unsigned long request, int* argument) = 0;
  virtual long Write(int fd, const void* data, std::size_t bytes) = 0;
  // Bytes the device takes at once without blocking, or -1 when it cannot
  // tell (SNDCTL_DSP_GETOSPACE).
  virtual long OutputSpace(int fd) = 0;
  virtual int Close(int fd) = 0;
};

// The operating system's own calls.
DEVICE_CALLS& SystemDeviceCalls();
