#include "device/qdriver_wav.h"

#include <cerrno>
#include <cstring>

#include "device/wav_header.h"
#include "input/fatal.h"
#include "mixer/flags.h"

QDRIVER_WAV::QDRIVER_WAV(const char* path, bool raw, uint64_t maxDataBytes)
    : path_(path), raw_(raw || std::strcmp(path, "-") == 0), maxDataBytes_(maxDataBytes) {}

bool QDRIVER_WAV::ToStandardOutput() const { return std::strcmp(path_, "-") == 0; }

uint64_t QDRIVER_WAV::FrameCapacity() const {
  return raw_ ? UINT64_MAX : maxDataBytes_ / static_cast<uint64_t>(FrameBytes());
}

const char* QDRIVER_WAV::CapacityReason() const {
  return "a WAV file holds at most 4 GiB; -o NAME.flac renders longer";
}

void QDRIVER_WAV::WriteOrFail(const void* data, std::size_t bytes) {
  if (std::fwrite(data, 1, bytes, file_) != bytes)
    FatalAbout("Cannot write output file", path_, errno);
}

// An output that cannot seek never gets its header completed: its sizes
// say "as long as can be", as streamed WAV files do.
void QDRIVER_WAV::WriteHeader() {
  uint64_t frames = seekable_ ? FramesWritten() : FrameCapacity();
  uint8_t header[kWavHeaderBytes];
  BuildWavHeader(header, mixingRate, modeFlags & MODE_STEREO ? 2 : 1,
                 modeFlags & MODE_16BIT ? 16 : 8,
                 static_cast<uint32_t>(frames * static_cast<uint64_t>(FrameBytes())));
  WriteOrFail(header, sizeof header);
}

void QDRIVER_WAV::Init() {
  file_ = ToStandardOutput() ? stdout : std::fopen(path_, "wb");
  if (!file_) FatalAbout("Cannot open output file", path_, errno);
  // The frames arrive in large pieces already; stdio's buffer would only
  // copy them and split each write in two.
  if (!ToStandardOutput()) std::setvbuf(file_, nullptr, _IONBF, 0);
  QDRIVER_RENDER::Init();
  // Until Exit the header of a file describes it empty, which stays valid
  // if the run ends early.
  seekable_ = std::fseek(file_, 0, SEEK_CUR) == 0;
  if (!raw_) WriteHeader();
  leadBytes_ = raw_ ? 0 : kWavHeaderBytes;
}

void QDRIVER_WAV::Exit() {
  if (file_) {
    Flush();
    bool failed = false;
    int error = 0;
    if (!raw_ && seekable_) {
      failed = std::fseek(file_, 0, SEEK_SET) != 0;
      if (failed) error = errno;
      if (!failed) WriteHeader();
    }
    bool closed = ToStandardOutput() ? std::fflush(file_) == 0 : std::fclose(file_) == 0;
    if (!closed && !failed) error = errno;
    failed = !closed || failed;
    file_ = nullptr;
    if (failed) FatalAbout("Cannot write output file", path_, error);
  }
  QDRIVER_RENDER::Exit();
}

void QDRIVER_WAV::WriteFrames(const uint8_t* data, uint32_t frames) {
  WriteOrFail(data, static_cast<std::size_t>(frames) * static_cast<std::size_t>(FrameBytes()));
}
