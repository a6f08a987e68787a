#include "device/qdriver_render.h"

void QDRIVER_RENDER::Init() {
  framesWritten_ = 0;
  QDRIVER_MIXER::Init();
}

void QDRIVER_RENDER::Emit(const uint8_t* data, uint32_t frames) {
  WriteFrames(data, frames);
  framesWritten_ += frames;
}

void QDRIVER_RENDER::Render(uint32_t frames) {
  uint32_t bufferFrames = static_cast<uint32_t>(kBufferBytes / FrameBytes());
  while (frames > 0) {
    uint32_t n = frames < bufferFrames ? frames : bufferFrames;
    FillFrames(buffer_, n);
    Emit(buffer_, n);
    frames -= n;
  }
}

void QDRIVER_RENDER::HoldFrame() { FillFrames(held_, 1); }

void QDRIVER_RENDER::WriteHeldFrame() { Emit(held_, 1); }

void QDRIVER_RENDER::Update() { Render(static_cast<uint32_t>(4096 / FrameBytes())); }
