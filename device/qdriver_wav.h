// QDRIVER_WAV: the software mixer rendering into a file instead of the sound
// device, on the same mixing path: a RIFF WAVE file (PCM at the mixing rate
// and in the mode's sample format), or headerless PCM on standard output
// when the name is "-". The rate is never changed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "mixer/qdriver_mixer.h"

class QDRIVER_WAV : public QDRIVER_MIXER {
 public:
  explicit QDRIVER_WAV(const char* path) : path_(path) {}
  QDRIVER_WAV(const QDRIVER_WAV&) = delete;
  QDRIVER_WAV& operator=(const QDRIVER_WAV&) = delete;

  void Init() override;    // opens the output and writes a provisional header
  void Exit() override;    // completes the header and closes the output
  void Update() override;  // one 4096-byte block's worth of frames

  // Mixes and writes exactly `frames` frames.
  void Render(uint32_t frames);
  // Mixes one frame but keeps it back until WriteHeldFrame: a render that
  // ends instead drops it.
  void HoldFrame();
  void WriteHeldFrame();
  uint64_t FramesWritten() const { return bytesWritten_ / FrameBytes(); }
  // The most frames the output can hold (a WAV file's sizes are 32-bit).
  uint64_t FrameCapacity() const;

 private:
  static constexpr int kBufferBytes = 16384;

  bool Raw() const;
  int FrameBytes() const;
  void WriteHeader();
  void WriteOrFail(const void* data, std::size_t bytes);

  const char* path_;
  std::FILE* file_ = nullptr;
  uint64_t bytesWritten_ = 0;
  uint8_t buffer_[kBufferBytes];
  uint8_t held_[4];  // one frame of the widest mode
};
