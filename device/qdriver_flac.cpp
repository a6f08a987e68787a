#include "device/qdriver_flac.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "device/flac_driver.h"
#include "input/fatal.h"
#include "mixer/flags.h"

namespace {

constexpr unsigned kCompressionLevel = 5;  // libFLAC's default balance

// The stream goes through stdio rather than libFLAC's own file handling,
// which refuses outputs it cannot tell a position in: a FIFO then gets a
// whole stream, only without the sample count and signature that the
// encoder writes back at the start of a seekable file.
FLAC__StreamEncoderWriteStatus WriteBytes(const FLAC__StreamEncoder*, const FLAC__byte bytes[],
                                          std::size_t count, uint32_t, uint32_t, void* file) {
  return std::fwrite(bytes, 1, count, static_cast<std::FILE*>(file)) == count
             ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
             : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* file) {
  if (offset > static_cast<FLAC__uint64>(INT64_MAX)) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
  return fseeko(static_cast<std::FILE*>(file), static_cast<off_t>(offset), SEEK_SET) == 0
             ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
             : FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
}

FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* file) {
  off_t at = ftello(static_cast<std::FILE*>(file));
  if (at < 0) return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
  *offset = static_cast<FLAC__uint64>(at);
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// A Vorbis comment block holding the tags given, or null without any.
FLAC__StreamMetadata* CommentBlock(const FLAC_FUNCTIONS& flac, const RenderTags& tags) {
  const std::pair<const char*, const std::string*> fields[] = {{"TITLE", &tags.title},
                                                               {"COMMENT", &tags.comment}};
  FLAC__StreamMetadata* block = nullptr;
  for (const auto& [name, value] : fields) {
    if (value->empty()) continue;
    if (!block) block = flac.FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    if (!block ||
        !flac.FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name,
                                                                             value->c_str()) ||
        !flac.FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false))
      Fatal("Out of memory");
  }
  return block;
}

}  // namespace

QDRIVER_RENDER* NewFlacDriver(const char* path) { return new (std::nothrow) QDRIVER_FLAC(path); }

QDRIVER_FLAC::~QDRIVER_FLAC() {
  if (encoder_) flac_.FLAC__stream_encoder_delete(encoder_);
  if (comments_) flac_.FLAC__metadata_object_delete(comments_);
  if (file_) std::fclose(file_);
}

void QDRIVER_FLAC::Init() {
  std::string failure;
  if (!LoadFlac(library_, &flac_, &failure)) Fatal(failure.c_str());
  encoder_ = flac_.FLAC__stream_encoder_new();
  if (!encoder_) Fatal("Out of memory");
  unsigned channels = modeFlags & MODE_STEREO ? 2 : 1;
  flac_.FLAC__stream_encoder_set_channels(encoder_, channels);
  flac_.FLAC__stream_encoder_set_bits_per_sample(encoder_, modeFlags & MODE_16BIT ? 16 : 8);
  flac_.FLAC__stream_encoder_set_sample_rate(encoder_, mixingRate);
  flac_.FLAC__stream_encoder_set_compression_level(encoder_, kCompressionLevel);
  // Rates that a frame header cannot state (above 65535 Hz and not a
  // multiple of 10) are still valid FLAC, only outside the streamable subset.
  if (!flac_.FLAC__format_sample_rate_is_subset(mixingRate))
    flac_.FLAC__stream_encoder_set_streamable_subset(encoder_, false);
  file_ = std::fopen(path_, "wb");
  if (!file_) FatalAbout("Cannot open output file", path_, errno);
  started_ = false;
  QDRIVER_RENDER::Init();
}

void QDRIVER_FLAC::StartStream() {
  if (started_) return;
  started_ = true;
  comments_ = CommentBlock(flac_, Tags());
  if (comments_) flac_.FLAC__stream_encoder_set_metadata(encoder_, &comments_, 1);
  if (flac_.FLAC__stream_encoder_init_stream(encoder_, WriteBytes, Seek, Tell, nullptr, file_) !=
      FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    Fatal("Cannot write output file");
}

void QDRIVER_FLAC::Exit() {
  if (encoder_) {
    Flush();
    StartStream();
    // Writes the last frame and, where the output can seek, the summary.
    bool finished = flac_.FLAC__stream_encoder_finish(encoder_);
    flac_.FLAC__stream_encoder_delete(encoder_);
    encoder_ = nullptr;
    // The encoder's own failures carry no system reason; the file's do.
    int error = 0;
    if (std::fclose(file_) != 0) {
      error = errno;
      finished = false;
    }
    file_ = nullptr;
    if (!finished) FatalAbout("Cannot write output file", path_, error);
  }
  QDRIVER_RENDER::Exit();
}

// FLAC takes 32-bit samples, signed also at 8 bits.
void QDRIVER_FLAC::WriteFrames(const uint8_t* data, uint32_t frames) {
  StartStream();
  bool sixteenBit = modeFlags & MODE_16BIT;
  uint32_t channels = modeFlags & MODE_STEREO ? 2 : 1;
  uint32_t framesPerChunk = kChunkValues / channels;
  while (frames > 0) {
    uint32_t n = frames < framesPerChunk ? frames : framesPerChunk;
    uint32_t values = n * channels;
    if (sixteenBit) {
      for (uint32_t i = 0; i < values; i++)
        samples_[i] = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    } else {
      for (uint32_t i = 0; i < values; i++) samples_[i] = static_cast<FLAC__int32>(data[i]) - 128;
    }
    if (!flac_.FLAC__stream_encoder_process_interleaved(encoder_, samples_, n))
      Fatal("Cannot write output file");
    data += values * (sixteenBit ? 2 : 1);
    frames -= n;
  }
}
