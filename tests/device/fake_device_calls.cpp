/*
 * Plays the part of the sound device for driver tests: each open, request, write and close becomes
 * a line in the log, and the answer comes from fields the test sets beforehand. The name that
 * RequestName gives a request serves both the log and the lookup in the refused set.
 */
#include "tests/device/fake_device_calls.h"

#include <linux/soundcard.h>

#include <cerrno>
#include <cstdio>

namespace {

std::string RequestName(unsigned long request) {
  switch (request) {
    case SNDCTL_DSP_SETFRAGMENT: return "SETFRAGMENT";
    case SNDCTL_DSP_SETFMT: return "SETFMT";
    case SNDCTL_DSP_STEREO: return "STEREO";
    case SNDCTL_DSP_SPEED: return "SPEED";
    case SNDCTL_DSP_GETBLKSIZE: return "GETBLKSIZE";
    case SNDCTL_DSP_RESET: return "RESET";
    case SNDCTL_DSP_SETTRIGGER: return "SETTRIGGER";
    default: return "request " + std::to_string(request);
  }
}

}  // namespace

void FakeDeviceCalls::Note(const std::string& line) {
  log.push_back(line);
  if (echo) std::fprintf(stderr, "%s\n", line.c_str());
}

int FakeDeviceCalls::OpenWriteOnly(const char* path) {
  Note(std::string("open ") + path);
  if (openResult < 0) errno = ENOENT;
  return openResult;
}

int FakeDeviceCalls::Ioctl(int fd, unsigned long request, int* argument) {
  std::string name = RequestName(request);
  // Logged before an answer overwrites the argument, so the line shows what was asked: "5 SPEED
  // 44100" even when 48000 is answered. A refused request is logged too.
  Note(std::to_string(fd) + " " + name + " " + std::to_string(*argument));
  if (refused.count(name)) {
    errno = EINVAL;
    return -1;
  }
  if (request == SNDCTL_DSP_SPEED && answeredRate) *argument = answeredRate;
  if (request == SNDCTL_DSP_GETBLKSIZE) *argument = blockSize;
  return 0;
}

long FakeDeviceCalls::Write(int fd, const void*, std::size_t bytes) {
  Note(std::to_string(fd) + " write " + std::to_string(bytes));
  return static_cast<long>(bytes);
}

long FakeDeviceCalls::OutputSpace(int) { return outputSpace; }

int FakeDeviceCalls::Close(int fd) {
  Note(std::to_string(fd) + " close");
  return 0;
}
