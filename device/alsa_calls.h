// The few libasound calls the ALSA driver makes, behind an interface so
// tests can stand in for a PCM and drive every failure path. Results are 0
// or more on success and ALSA's negative error codes (-errno) on failure.
#pragma once

#include <memory>

struct ALSA_REQUEST {
  bool sixteenBit;  // S16_LE, else U8
  unsigned channels;
  unsigned rate;
  unsigned bufferMicroseconds;  // wanted, the nearest the PCM allows
  unsigned periodMicroseconds;
};

struct ALSA_GRANT {
  unsigned rate = 0;
  unsigned long periodFrames = 0;
  unsigned long bufferFrames = 0;
  bool canPause = false;
};

class ALSA_CALLS {
 public:
  virtual ~ALSA_CALLS() = default;
  // Opens the PCM for blocking playback.
  virtual int Open(const char* name) = 0;
  // Sets interleaved access, format, channels, the nearest rate, then the
  // buffering and the start threshold. On failure *failedStep names what
  // the PCM refused.
  virtual int Configure(const ALSA_REQUEST& request, ALSA_GRANT* grant,
                        const char** failedStep) = 0;
  // Frames written (possibly fewer than asked), or an error.
  virtual long Write(const void* data, unsigned long frames) = 0;
  // Makes the PCM writable again after an underrun (-EPIPE), a suspend
  // (-ESTRPIPE) or an interruption (-EINTR); other errors stay errors.
  virtual int Recover(int error) = 0;
  virtual int Pause(bool paused) = 0;
  virtual int Drop() = 0;  // discards what is queued and stops
  virtual int Prepare() = 0;
  virtual int Drain() = 0;  // plays out what is queued
  virtual int Close() = 0;
  // ALSA's text for an error code.
  virtual const char* Describe(int error) = 0;
};

// libasound itself, opened by the first Open; without ALSA support built
// in, calls whose Open fails with a reason that says so. If the library or
// one of its functions cannot be loaded, Open fails and Describe says why.
std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls();
// The same from the named library file in place of the one found at build time.
std::unique_ptr<ALSA_CALLS> NewSystemAlsaCalls(const char* library);
bool AlsaBuiltIn();
