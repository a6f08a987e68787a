#include "device/qdriver_wav.h"

#include <cstring>

#include "device/wav_header.h"
#include "input/fatal.h"
#include "mixer/flags.h"

namespace {
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);
}

bool QDRIVER_WAV::Raw() const { return std::strcmp(path_, "-") == 0; }

int QDRIVER_WAV::FrameBytes() const {
  return (modeFlags & MODE_16BIT ? 2 : 1) * (modeFlags & MODE_STEREO ? 2 : 1);
}

uint64_t QDRIVER_WAV::FrameCapacity() const {
  return Raw() ? UINT64_MAX : kMaxWavDataBytes / static_cast<uint64_t>(FrameBytes());
}

void QDRIVER_WAV::WriteOrFail(const void* data, std::size_t bytes) {
  if (std::fwrite(data, 1, bytes, file_) != bytes) Fatal("Cannot write output file");
}

void QDRIVER_WAV::WriteHeader() {
  uint8_t header[kWavHeaderBytes];
  BuildWavHeader(header, mixingRate, modeFlags & MODE_STEREO ? 2 : 1,
                 modeFlags & MODE_16BIT ? 16 : 8, static_cast<uint32_t>(bytesWritten_));
  WriteOrFail(header, sizeof header);
}

void QDRIVER_WAV::Init() {
  file_ = Raw() ? stdout : std::fopen(path_, "wb");
  if (!file_) Fatal("Cannot open output file");
  bytesWritten_ = 0;
  // Until Exit the header describes an empty file, which stays valid if the
  // run ends early.
  if (!Raw()) WriteHeader();
  QDRIVER_MIXER::Init();
}

void QDRIVER_WAV::Exit() {
  if (file_) {
    bool failed = false;
    if (!Raw()) {
      failed = std::fseek(file_, 0, SEEK_SET) != 0;
      if (!failed) WriteHeader();
      failed = std::fclose(file_) != 0 || failed;
    } else {
      failed = std::fflush(file_) != 0;
    }
    file_ = nullptr;
    if (failed) Fatal("Cannot write output file");
  }
  QDRIVER_MIXER::Exit();
}

void QDRIVER_WAV::Render(uint32_t frames) {
  uint32_t bufferFrames = static_cast<uint32_t>(kBufferBytes / FrameBytes());
  while (frames > 0) {
    uint32_t n = frames < bufferFrames ? frames : bufferFrames;
    FillFrames(buffer_, n);
    std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(FrameBytes());
    WriteOrFail(buffer_, bytes);
    bytesWritten_ += bytes;
    frames -= n;
  }
}

void QDRIVER_WAV::HoldFrame() { FillFrames(held_, 1); }

void QDRIVER_WAV::WriteHeldFrame() {
  WriteOrFail(held_, static_cast<std::size_t>(FrameBytes()));
  bytesWritten_ += static_cast<uint64_t>(FrameBytes());
}

void QDRIVER_WAV::Update() { Render(static_cast<uint32_t>(4096 / FrameBytes())); }
