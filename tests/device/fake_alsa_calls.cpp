/*
 * Each call that acts on the PCM adds its line to the log before a result is chosen, so a call
 * that fails is logged as well. The results come from fields the test sets, and bytes are kept for
 * the frames a write reports as taken and no others, which lets a test compare the sound received.
 */
#include "tests/device/fake_alsa_calls.h"

#include <cstring>

int FakeAlsaCalls::Open(const char* name) {
  log.push_back(std::string("open ") + name);
  return openResult;
}

int FakeAlsaCalls::Configure(const ALSA_REQUEST& request, ALSA_GRANT* granted,
                             const char** step) {
  log.push_back("configure " + std::to_string(request.sixteenBit ? 16 : 8) + " " +
                std::to_string(request.channels) + " " + std::to_string(request.rate) + " " +
                std::to_string(request.bufferMicroseconds) + " " +
                std::to_string(request.periodMicroseconds));
  // A refused request leaves the grant as the caller had it.
  if (configureResult < 0) {
    *step = failedStep;
    return configureResult;
  }
  *granted = grant;
  if (grantAsked) granted->rate = request.rate;
  return 0;
}

long FakeAlsaCalls::Write(const void* data, unsigned long frames) {
  log.push_back("write " + std::to_string(frames));
  long result = static_cast<long>(frames);
  if (!writeScript.empty()) {
    result = writeScript.front();
    writeScript.pop_front();
  }
  // Errors and zero take nothing; 500 frames of 4 bytes add 2000 bytes.
  if (result > 0) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    written.insert(written.end(), bytes, bytes + result * frameBytes);
  }
  return result;
}

int FakeAlsaCalls::Recover(int error) {
  log.push_back("recover " + std::to_string(error));
  return recoverResult;
}

int FakeAlsaCalls::Pause(bool paused) {
  log.push_back(paused ? "pause 1" : "pause 0");
  return pauseResult;
}

int FakeAlsaCalls::Drop() {
  log.push_back("drop");
  return 0;
}

int FakeAlsaCalls::Prepare() {
  log.push_back("prepare");
  return 0;
}

int FakeAlsaCalls::Drain() {
  log.push_back("drain");
  return 0;
}

int FakeAlsaCalls::Close() {
  log.push_back("close");
  return 0;
}

// Errors are negative errno values: -ENOENT gives the text of ENOENT.
const char* FakeAlsaCalls::Describe(int error) { return std::strerror(-error); }
