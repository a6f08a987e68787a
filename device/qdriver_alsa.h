// QDRIVER_ALSA: the software mixer playing through an ALSA PCM. Init opens
// and configures it (the PCM may change the rate), each Update mixes one
// period and writes it with a blocking write that paces the caller, Exit
// plays out what is queued and closes it. About 100 ms are buffered, in
// four periods, so Drop and Pause are heard at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/alsa_calls.h"
#include "device/qdriver_playback.h"

constexpr unsigned kAlsaBufferMilliseconds = 100;
constexpr unsigned kAlsaPeriodsPerBuffer = 4;

// The buffer time asked of the PCM: TARVEX_ALSA_BUFFER_MS as a decimal
// number of milliseconds, 10 to 2000 (its leading number; anything else,
// or no text, gives the default), for a sound server that needs more. A
// number out of range adds a line saying so to *warnings.
unsigned AlsaBufferMilliseconds(const char* text, std::string* warnings = nullptr);

class QDRIVER_ALSA : public QDRIVER_PLAYBACK {
 public:
  QDRIVER_ALSA(std::string pcm, std::unique_ptr<ALSA_CALLS> calls);
  QDRIVER_ALSA(const QDRIVER_ALSA&) = delete;
  QDRIVER_ALSA& operator=(const QDRIVER_ALSA&) = delete;
  ~QDRIVER_ALSA() override;

  void Init() override;
  void Exit() override;
  void Update() override;
  void UpdatePartial(uint32_t frames) override;
  uint32_t BlockFrames() const override { return blockFrames_; }
  void Drop() override;
  void Pause(bool paused) override;

  const ALSA_GRANT& Grant() const { return grant_; }

 private:
  void WriteAll(const uint8_t* data, uint32_t frames);
  void CloseDevice();

  std::string pcm_;
  std::unique_ptr<ALSA_CALLS> calls_;
  bool open_ = false;
  bool paused_ = false;
  bool pausedByDrop_ = false;  // the PCM cannot pause: the pause dropped instead
  ALSA_GRANT grant_;
  uint32_t blockFrames_ = 0;  // the period, within bounds
  uint8_t* outputBuffer_ = nullptr;
};
