#include "device/qdriver_render.h"

#include <cstring>

void QDRIVER_RENDER::Init() {
  framesWritten_ = 0;
  bytesHandedOver_ = 0;
  filled_ = 0;
  QDRIVER_MIXER::Init();
}

void QDRIVER_RENDER::Flush() {
  const auto frameBytes = static_cast<uint32_t>(FrameBytes());
  const uint32_t frames = filled_ / frameBytes;
  filled_ = 0;
  bytesHandedOver_ += static_cast<uint64_t>(frames) * frameBytes;
  if (frames > 0) WriteFrames(buffer_, frames);
}

void QDRIVER_RENDER::FlushToPage() {
  const auto frameBytes = static_cast<uint32_t>(FrameBytes());
  const auto past = static_cast<uint32_t>((leadBytes_ + bytesHandedOver_ + filled_) % kPageBytes);
  // Whole frames only: a header that leaves the frames off the page grid
  // (none does) would make every write a whole buffer.
  const uint32_t bytes = past < filled_ && past % frameBytes == 0 ? filled_ - past : filled_;
  const uint32_t frames = bytes / frameBytes;
  if (frames == 0) return;
  const uint32_t handed = frames * frameBytes;
  WriteFrames(buffer_, frames);
  bytesHandedOver_ += handed;
  filled_ -= handed;
  std::memmove(buffer_, buffer_ + handed, filled_);
}

// The mix is converted straight into the collecting buffer. Where a
// request is cut into pieces decides where the mixer's runs end, and so the
// rounding of the voices' positions: the pieces are the same whatever the
// buffer holds already, and a piece that does not fit flushes it first. The
// first frame of a tick begun ahead comes on top of the tick's first piece
// (the mixer ends every voice's run after that frame).
void QDRIVER_RENDER::Render(uint32_t frames) {
  const auto frameBytes = static_cast<uint32_t>(FrameBytes());
  const uint32_t pieceFrames = kPieceBytes / frameBytes;
  while (frames > 0) {
    const uint32_t most = pieceFrames + (TickBegunAhead() ? 1 : 0);
    const uint32_t n = frames < most ? frames : most;
    if (filled_ >= kWriteBytes) FlushToPage();
    if (n * frameBytes > kBufferBytes - filled_) Flush();
    FillFrames(buffer_ + filled_, n);
    filled_ += n * frameBytes;
    framesWritten_ += n;
    frames -= n;
  }
}

void QDRIVER_RENDER::Update() { Render(static_cast<uint32_t>(4096 / FrameBytes())); }
