// A stand-in for an ALSA PCM: logs every call as a line of text, grants
// what it is configured to, keeps what is written, and answers writes from
// a script of results.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "device/alsa_calls.h"

class FakeAlsaCalls : public ALSA_CALLS {
 public:
  int Open(const char* name) override;
  int Configure(const ALSA_REQUEST& request, ALSA_GRANT* grant,
                const char** failedStep) override;
  long Write(const void* data, unsigned long frames) override;
  int Recover(int error) override;
  int Pause(bool paused) override;
  int Drop() override;
  int Prepare() override;
  int Drain() override;
  int Close() override;
  const char* Describe(int error) override;  // strerror of -error

  int openResult = 0;
  int configureResult = 0;
  const char* failedStep = "rate";  // reported when configureResult < 0
  ALSA_GRANT grant{44100, 1102, 4410, true};
  bool grantAsked = false;  // 0 in the grant's rate keeps the asked one
  // Results of the next writes: a frame count (at most what is asked) or
  // an error; all frames are taken once the script is used up.
  std::deque<long> writeScript;
  int recoverResult = 0;
  int pauseResult = 0;
  int frameBytes = 4;       // to keep the written bytes
  std::vector<uint8_t> written;
  std::vector<std::string> log;
};
