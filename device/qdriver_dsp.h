// QDRIVER_DSP: the software mixer playing through the OSS device "/dev/dsp".
// Init opens and configures the device, each Update mixes one device block
// and writes it (the blocking write paces the caller), Exit closes it.
#pragma once

#include <cstdint>

#include "device/device_calls.h"
#include "mixer/qdriver_mixer.h"

// Used when the device reports no usable block size.
constexpr int kFallbackBlockBytes = 4096;

class QDRIVER_DSP : public QDRIVER_MIXER {
 public:
  explicit QDRIVER_DSP(DEVICE_CALLS& calls = SystemDeviceCalls()) : calls_(calls) {}
  QDRIVER_DSP(const QDRIVER_DSP&) = delete;
  QDRIVER_DSP& operator=(const QDRIVER_DSP&) = delete;

  void Init() override;
  void Exit() override;
  void PlayStart() override;
  void PlayStop() override;
  void Update() override;

  // Mixes and writes only the first `frames` frames of a block (at most one
  // block): the last piece of a play with a time limit.
  void UpdatePartial(uint32_t frames);

  int BlockSize() const { return blockSize_; }
  uint32_t BlockFrames() const;

 private:
  void Configure(unsigned long request, int value, int* answer);
  void UseBlockSize(int reported, int requestResult);

  DEVICE_CALLS& calls_;
  int device_ = -1;
  int blockSize_ = 0;
  uint8_t* outputBuffer_ = nullptr;
};
