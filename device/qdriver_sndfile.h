// QDRIVER_SNDFILE: renders Ogg Vorbis, Ogg Opus or MP3 through libsndfile,
// which drives libvorbis, libopus and LAME and writes their containers and
// tags. The mix reaches the encoder at the mixing rate (the caller keeps to
// the rates the encoding takes) as floating-point samples, which hold the
// 8- and 16-bit output exactly: libsndfile 1.2.0's MP3 encoder mixes the
// channels of stereo given as 16-bit samples.
#pragma once

#include <cstdint>
#include <cstdio>

#include "device/qdriver_render.h"
#include "device/render_choice.h"
#include "device/sndfile_library.h"

class QDRIVER_SNDFILE : public QDRIVER_RENDER {
 public:
  struct OUTPUT;  // the stdio calls libsndfile is given
  // library: the libsndfile file to load, by default the one found at build time.
  QDRIVER_SNDFILE(const char* path, RenderEncoding encoding, const char* library = kSndfileLibrary)
      : path_(path), encoding_(encoding), library_(library) {}
  QDRIVER_SNDFILE(const QDRIVER_SNDFILE&) = delete;
  QDRIVER_SNDFILE& operator=(const QDRIVER_SNDFILE&) = delete;
  ~QDRIVER_SNDFILE() override;

  void Init() override;  // loads libsndfile and opens the output
  void Exit() override;  // encodes what is left and closes the output
  // libsndfile counts frames in 64 bits, signed.
  uint64_t FrameCapacity() const override { return INT64_MAX; }

 protected:
  void WriteFrames(const uint8_t* data, uint32_t frames) override;

 private:
  static constexpr int kChunkValues = 8192;

  void Fail(const char* what);
  void FailIfWriteFailed();
  // The tags go in before the first frame, where the containers keep them.
  void StoreTags();

  const char* path_;
  RenderEncoding encoding_;
  const char* library_;
  SNDFILE_FUNCTIONS sndfile_{};
  // The output, through stdio, so that a failed write is seen: libsndfile
  // does not report the ones its encoders make.
  std::FILE* output_ = nullptr;
  bool writeFailed_ = false;
  SNDFILE* file_ = nullptr;
  bool tagsStored_ = false;
  float samples_[kChunkValues];
};
