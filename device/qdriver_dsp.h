// QDRIVER_DSP: the software mixer playing through the OSS device "/dev/dsp".
// Init opens and configures the device, each Update mixes one device block
// and writes it (the blocking write paces the caller), Exit closes it.
// Drop and Pause act on the device at once rather than letting its
// fragments (up to seconds of sound) play out. A caller sees keys only
// between writes, and with the default fragments one block holds 0.7 s or
// more of 16-bit stereo at 44100 Hz: smaller QV_FRAGSIZE values, or
// feeding the device through UpdatePartial, make a stop sooner.
#pragma once

#include <cstdint>

#include "device/device_calls.h"
#include "device/qdriver_playback.h"

// Used when the device reports no usable block size.
constexpr int kFallbackBlockBytes = 4096;

class QDRIVER_DSP : public QDRIVER_PLAYBACK {
 public:
  explicit QDRIVER_DSP(DEVICE_CALLS& calls = SystemDeviceCalls()) : calls_(calls) {}
  QDRIVER_DSP(const QDRIVER_DSP&) = delete;
  QDRIVER_DSP& operator=(const QDRIVER_DSP&) = delete;

  void Init() override;
  void Exit() override;
  void PlayStart() override;
  void PlayStop() override;
  void Update() override;

  void UpdatePartial(uint32_t frames) override;
  uint32_t BlockFrames() const override;
  // SNDCTL_DSP_RESET: the device forgets what it has not played yet.
  void Drop() override;
  // SNDCTL_DSP_SETTRIGGER stops and restarts the output; a device that
  // refuses it drops what it holds instead, so the pause is still heard.
  void Pause(bool paused) override;

  int BlockSize() const { return blockSize_; }

 private:
  void Configure(unsigned long request, int value, int* answer);
  void UseBlockSize(int reported, int requestResult);

  DEVICE_CALLS& calls_;
  int device_ = -1;
  int blockSize_ = 0;
  uint8_t* outputBuffer_ = nullptr;
  bool paused_ = false;
  bool triggerStopped_ = false;  // the pause stopped the output by trigger
};
