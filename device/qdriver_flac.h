// QDRIVER_FLAC: renders a FLAC file through libFLAC, lossless: decoded, it
// gives the samples a WAV render holds (8-bit output as signed samples, as
// FLAC stores them). The song's texts go into its Vorbis comment block
// (TITLE, COMMENT).
#pragma once

#include <cstdint>
#include <cstdio>

#include "device/flac_library.h"
#include "device/qdriver_render.h"

class QDRIVER_FLAC : public QDRIVER_RENDER {
 public:
  // library: the libFLAC file to load, by default the one found at build time.
  explicit QDRIVER_FLAC(const char* path, const char* library = kFlacLibrary)
      : path_(path), library_(library) {}
  QDRIVER_FLAC(const QDRIVER_FLAC&) = delete;
  QDRIVER_FLAC& operator=(const QDRIVER_FLAC&) = delete;
  ~QDRIVER_FLAC() override;

  void Init() override;  // loads libFLAC and opens the output
  void Exit() override;  // finishes the stream (its summary block) and closes it
  // The stream's sample count is a 36-bit field.
  uint64_t FrameCapacity() const override { return (uint64_t{1} << 36) - 1; }
  const char* CapacityReason() const override {
    return "a FLAC file counts at most 2^36 - 1 frames";
  }

 protected:
  void WriteFrames(const uint8_t* data, uint32_t frames) override;

 private:
  static constexpr int kChunkValues = 8192;

  // Writes the stream's header, with the tags known by then: at the first
  // frame, or at the end of a render that has none.
  void StartStream();

  const char* path_;
  const char* library_;
  FLAC_FUNCTIONS flac_{};
  std::FILE* file_ = nullptr;
  FLAC__StreamEncoder* encoder_ = nullptr;
  FLAC__StreamMetadata* comments_ = nullptr;  // must outlive the encoder's use
  bool started_ = false;
  FLAC__int32 samples_[kChunkValues];
};
