/*
 * Feeds the mixed PCM to libsndfile as floats and lends it stdio calls for its output. Init loads
 * the library, opens the output and then the encoder, passing the driver itself as the callbacks'
 * user data. Frames collected by the base class arrive in WriteFrames, which stores the tags ahead
 * of the first ones; the encoded bytes come back through OUTPUT::Write. A short write there only
 * sets writeFailed_, which WriteFrames and Exit turn into a fatal error.
 */
#include "device/qdriver_sndfile.h"

#include <sys/stat.h>

#include <new>
#include <string>

#include "device/sndfile_driver.h"
#include "input/fatal.h"
#include "mixer/flags.h"

namespace {

// kWav, kFlac and kRaw are not refused: they give Ogg Vorbis, as kVorbis does.
int SndfileFormat(RenderEncoding encoding) {
  switch (encoding) {
    case RenderEncoding::kOpus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case RenderEncoding::kMp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case RenderEncoding::kVorbis:
    case RenderEncoding::kWav:
    case RenderEncoding::kFlac:
    case RenderEncoding::kRaw: break;
  }
  return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
}

}  // namespace

struct QDRIVER_SNDFILE::OUTPUT {
  static QDRIVER_SNDFILE& Of(void* driver) { return *static_cast<QDRIVER_SNDFILE*>(driver); }

  static sf_count_t Length(void* driver) {
    struct stat info;
    return fstat(fileno(Of(driver).output_), &info) == 0 ? info.st_size : -1;
  }
  // An output that cannot seek (a FIFO) says so; the Ogg writers never
  // need to, and LAME's summary frame is then left out.
  static sf_count_t Seek(sf_count_t offset, int whence, void* driver) {
    // fseeko tells only success or failure, so the new position comes from ftello.
    std::FILE* output = Of(driver).output_;
    return fseeko(output, static_cast<off_t>(offset), whence) == 0 ? ftello(output) : -1;
  }
  static sf_count_t Read(void* into, sf_count_t count, void* driver) {
    return static_cast<sf_count_t>(
        std::fread(into, 1, static_cast<size_t>(count), Of(driver).output_));
  }
  static sf_count_t Write(const void* bytes, sf_count_t count, void* driver) {
    QDRIVER_SNDFILE& self = Of(driver);
    const size_t written = std::fwrite(bytes, 1, static_cast<size_t>(count), self.output_);
    if (written != static_cast<size_t>(count)) self.writeFailed_ = true;
    return static_cast<sf_count_t>(written);
  }
  static sf_count_t Tell(void* driver) { return ftello(Of(driver).output_); }
};

// Gives null, rather than throwing, when there is no memory for the driver.
QDRIVER_RENDER* NewSndfileDriver(const char* path, RenderEncoding encoding) {
  return new (std::nothrow) QDRIVER_SNDFILE(path, encoding);
}

// Closing the encoder may still write through output_, so it goes first. After Exit both pointers
// are null and nothing is left to do.
QDRIVER_SNDFILE::~QDRIVER_SNDFILE() {
  if (file_) sndfile_.sf_close(file_);
  if (output_) std::fclose(output_);
}

void QDRIVER_SNDFILE::FailIfWriteFailed() {
  if (writeFailed_) Fatal("Cannot write output file");
}

// A failed write is named ahead of the library's own error. When opening failed, file_ is null and
// sf_strerror gives the error of that open.
void QDRIVER_SNDFILE::Fail(const char* what) {
  FailIfWriteFailed();
  const std::string message = std::string(what) + ": " + sndfile_.sf_strerror(file_);
  Fatal(message.c_str());
}

void QDRIVER_SNDFILE::Init() {
  std::string failure;
  if (!LoadSndfile(library_, &sndfile_, &failure)) Fatal(failure.c_str());
  SF_INFO info{};
  info.samplerate = static_cast<int>(mixingRate);
  info.channels = modeFlags & MODE_STEREO ? 2 : 1;
  info.format = SndfileFormat(encoding_);
  // A file opens for reading too, as libsndfile may read back what it
  // wrote; a FIFO or a device only for writing, as the other writers open
  // it (waiting for a reader).
  struct stat target;
  // A path that does not exist yet fails stat and counts as a regular file, which "w+b" creates.
  const bool special = stat(path_, &target) == 0 && !S_ISREG(target.st_mode);
  output_ = std::fopen(path_, special ? "wb" : "w+b");
  if (!output_) Fatal("Cannot open output file");
  writeFailed_ = false;
  static SF_VIRTUAL_IO calls = {OUTPUT::Length, OUTPUT::Seek, OUTPUT::Read, OUTPUT::Write,
                                OUTPUT::Tell};
  file_ = sndfile_.sf_open_virtual(&calls, SFM_WRITE, &info, this);
  if (!file_) Fail("Cannot open output file");
  tagsStored_ = false;
  QDRIVER_RENDER::Init();
}

void QDRIVER_SNDFILE::Exit() {
  if (file_) {
    Flush();
    StoreTags();  // a song without a frame still gets them
    // Encodes the last frames and writes the stream's end.
    const int closed = sndfile_.sf_close(file_);
    file_ = nullptr;
    // Bytes still in stdio's buffer go out here, so a full disk may first show in this result.
    const bool flushed = std::fclose(output_) == 0;
    output_ = nullptr;
    if (closed != 0 || !flushed) Fatal("Cannot write output file");
    // Looked at after sf_close, whose last writes can still set the flag.
    FailIfWriteFailed();
  }
  QDRIVER_RENDER::Exit();
}

void QDRIVER_SNDFILE::StoreTags() {
  if (tagsStored_) return;
  tagsStored_ = true;
  const RenderTags& tags = Tags();
  if (!tags.title.empty() && sndfile_.sf_set_string(file_, SF_STR_TITLE, tags.title.c_str()) != 0)
    Fail("Cannot write output file");
  if (!tags.comment.empty() &&
      sndfile_.sf_set_string(file_, SF_STR_COMMENT, tags.comment.c_str()) != 0)
    Fail("Cannot write output file");
}

void QDRIVER_SNDFILE::WriteFrames(const uint8_t* data, uint32_t frames) {
  StoreTags();
  const bool sixteenBit = modeFlags & MODE_16BIT;
  const uint32_t channels = modeFlags & MODE_STEREO ? 2 : 1;
  // 8192 frames in mono, 4096 in stereo: 10000 stereo frames go out as 4096, 4096 and 1808.
  const uint32_t framesPerChunk = kChunkValues / channels;
  while (frames > 0) {
    const uint32_t n = frames < framesPerChunk ? frames : framesPerChunk;
    const uint32_t values = n * channels;
    if (sixteenBit) {
      // Low byte first: 0x00 0x80 makes 0x8000, as int16_t -32768, and so -1.0; 32767 stays just
      // below 1.0.
      for (uint32_t i = 0; i < values; i++)
        samples_[i] = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8) / 32768.0f;
    } else {
      // Unsigned bytes centre on 128: 0 gives -1.0, 128 gives 0 and 255 gives 127/128.
      for (uint32_t i = 0; i < values; i++) samples_[i] = (data[i] - 128) / 128.0f;
    }
    if (sndfile_.sf_writef_float(file_, samples_, n) != n || writeFailed_)
      Fail("Cannot write output file");
    data += values * (sixteenBit ? 2 : 1);
    frames -= n;
  }
}
