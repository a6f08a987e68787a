// QDRIVER_RENDER: the software mixer rendering into a file instead of a
// sound device, on the same mixing path; the base of the WAV/raw and FLAC
// writers. Rendering never changes the mixing rate.
#pragma once

#include <cstdint>
#include <utility>

#include "device/render_tags.h"
#include "mixer/qdriver_mixer.h"

class QDRIVER_RENDER : public QDRIVER_MIXER {
 public:
  void Init() override;    // the writers open their output first
  void Update() override;  // one 4096-byte block's worth of frames

  // Mixes exactly `frames` frames for the output. They are collected and
  // reach the writer in large pieces; Flush hands over the rest.
  void Render(uint32_t frames);
  // Frames rendered for the output, handed over or not.
  uint64_t FramesWritten() const { return framesWritten_; }
  // The most frames the output can hold.
  virtual uint64_t FrameCapacity() const = 0;
  // Why, for the message of a render that stops there.
  virtual const char* CapacityReason() const { return "the output holds no more"; }
  // The song's texts, for the writers that store them (before the first
  // frame; WAV and raw PCM leave them out).
  void SetTags(RenderTags tags) { tags_ = std::move(tags); }

 protected:
  // Writes frames in the mode's output format (16-bit signed little-endian
  // or 8-bit unsigned, left first in stereo); a failure ends the process.
  virtual void WriteFrames(const uint8_t* data, uint32_t frames) = 0;
  int FrameBytes() const { return static_cast<int>(FramesToBytes(1)); }
  // Hands the collected frames to WriteFrames; the writers call it first
  // thing in Exit.
  void Flush();
  // Bytes the writer puts before the frames (a header), so that the
  // writes can end on the output's page boundaries.
  uint32_t leadBytes_ = 0;
  const RenderTags& Tags() const { return tags_; }

 private:
  // The most one FillFrames call mixes: a whole number of frames in every
  // mode. Renders have always been cut at this size.
  static constexpr uint32_t kPieceBytes = 16384;
  // Few system calls per second of audio: writes of about 64 KiB, each
  // ending on a page boundary of the output, so that no page of the file is
  // written in two pieces and file systems can take whole large pages;
  // what lies past the boundary waits for the next write.
  static constexpr uint32_t kWriteBytes = 65536;
  static constexpr uint32_t kPageBytes = 4096;
  // A piece may carry the first frame of a tick begun ahead on top: one
  // frame of the widest mode.
  static constexpr uint32_t kBufferBytes = kWriteBytes + kPieceBytes + 4;

  // Hands over the collected frames up to the last page boundary of the
  // output among them.
  void FlushToPage();

  RenderTags tags_;
  uint64_t framesWritten_ = 0;
  uint64_t bytesHandedOver_ = 0;
  uint32_t filled_ = 0;  // bytes of buffer_ waiting for WriteFrames
  uint8_t buffer_[kBufferBytes];
};
