// QDRIVER_WAV: renders a RIFF WAVE file (PCM at the mixing rate and in the
// mode's sample format), or headerless PCM: on standard output when the
// name is "-", or into the named file when asked for raw output.
#pragma once

#include <cstdint>
#include <cstdio>

#include "device/qdriver_render.h"
#include "device/wav_header.h"

class QDRIVER_WAV : public QDRIVER_RENDER {
 public:
  // maxDataBytes: less than a header can describe only in tests.
  explicit QDRIVER_WAV(const char* path, bool raw = false,
                       uint64_t maxDataBytes = kMaxWavDataBytes);
  QDRIVER_WAV(const QDRIVER_WAV&) = delete;
  QDRIVER_WAV& operator=(const QDRIVER_WAV&) = delete;

  void Init() override;  // opens the output and writes a provisional header
  void Exit() override;  // completes the header and closes the output
  // A WAV file's sizes are 32-bit; raw output has no limit.
  uint64_t FrameCapacity() const override;
  const char* CapacityReason() const override;

 protected:
  void WriteFrames(const uint8_t* data, uint32_t frames) override;

 private:
  bool ToStandardOutput() const;
  void WriteHeader();
  void WriteOrFail(const void* data, std::size_t bytes);

  const char* path_;
  bool raw_;
  uint64_t maxDataBytes_;
  bool seekable_ = false;
  std::FILE* file_ = nullptr;
};
