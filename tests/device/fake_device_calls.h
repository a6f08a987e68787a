// A stand-in for the sound device: logs every call as a line of text,
// answers the requests as configured, and can refuse any of them.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "device/device_calls.h"

class FakeDeviceCalls : public DEVICE_CALLS {
 public:
  int OpenWriteOnly(const char* path) override;
  int Ioctl(int fd, unsigned long request, int* argument) override;
  long Write(int fd, const void* data, std::size_t bytes) override;
  long OutputSpace(int fd) override;
  int Close(int fd) override;

  int openResult = 5;             // below 0: fails with ENOENT
  std::set<std::string> refused;  // request names answered with -1 (EINVAL)
  int answeredRate = 0;           // 0 keeps the requested rate
  int blockSize = 65536;          // written back by GETBLKSIZE
  long outputSpace = -1;          // answered by OutputSpace
  bool echo = false;              // also print each line on stderr (death tests)
  std::vector<std::string> log;

 private:
  void Note(const std::string& line);
};
