/*
 * Checks the steps from an output name to a render writer: the name's extension picks an encoding,
 * the encoding says which sample rates it is limited to, and name and encoding together give the
 * writer. The tests take these steps one at a time, the later two starting from encodings given
 * directly. No driver is initialized and nothing is rendered, so no sound is needed.
 */
#include "device/render_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "device/qdriver_wav.h"

namespace {

TEST(RenderChoice, EncodingFollowsTheExtension) {
  struct NameCase {
    const char* name;
    std::optional<RenderEncoding> encoding;
  };
  // Only what follows the last dot of the last path part counts, in upper or lower case:
  // song.flac.wav is WAV, while dir.wav/song has no extension. A single dash is raw output; two
  // are an unknown name.
  const NameCase cases[] = {
      {"-", RenderEncoding::kRaw},
      {"song.flac", RenderEncoding::kFlac},
      {"SONG.FLAC", RenderEncoding::kFlac},
      {"dir.wav/song.FlAc", RenderEncoding::kFlac},
      {".flac", RenderEncoding::kFlac},
      {"song.wav", RenderEncoding::kWav},
      {"song.flac.wav", RenderEncoding::kWav},
      {"song.raw", RenderEncoding::kRaw},
      {"song.Ogg", RenderEncoding::kVorbis},
      {"song.OPUS", RenderEncoding::kOpus},
      {"a/b.c/song.mp3", RenderEncoding::kMp3},
      {"songflac", std::nullopt},
      {"flac", std::nullopt},
      {"song.flac ", std::nullopt},
      {"song.", std::nullopt},
      {"dir.wav/song", std::nullopt},
      {"song.mod", std::nullopt},
      {"song.oga", std::nullopt},
      {"--", std::nullopt},
      {"", std::nullopt},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(EncodingForName(c.name), c.encoding) << "'" << c.name << "'";
  EXPECT_EQ(ExtensionOf("dir.wav/song"), "");
  EXPECT_EQ(ExtensionOf("dir/song.tar.XYZ"), ".XYZ");
}

TEST(RenderChoice, OnlyOpusAndMp3LimitTheRate) {
  // An empty list means that the encoding sets no limit.
  for (RenderEncoding any :
       {RenderEncoding::kWav, RenderEncoding::kFlac, RenderEncoding::kRaw, RenderEncoding::kVorbis})
    EXPECT_TRUE(EncodableRates(any).empty()) << EncodingName(any);
  // The last is the one an Opus render takes when no rate is asked for.
  EXPECT_EQ(EncodableRates(RenderEncoding::kOpus).back(), 48000u);
  EXPECT_EQ(EncodableRates(RenderEncoding::kMp3).size(), 9u);
}

TEST(RenderChoice, WavAndRawAreTheWavWriter) {
  std::unique_ptr<QDRIVER_RENDER> wav(NewRenderDriver("out.wav", RenderEncoding::kWav));
  std::unique_ptr<QDRIVER_RENDER> raw(NewRenderDriver("-", RenderEncoding::kRaw));
  std::unique_ptr<QDRIVER_RENDER> rawFile(NewRenderDriver("out.raw", RenderEncoding::kRaw));
  EXPECT_NE(dynamic_cast<QDRIVER_WAV*>(wav.get()), nullptr);
  EXPECT_NE(dynamic_cast<QDRIVER_WAV*>(raw.get()), nullptr);
  EXPECT_NE(dynamic_cast<QDRIVER_WAV*>(rawFile.get()), nullptr);
  // A raw render has no size fields to run out of.
  EXPECT_EQ(raw->FrameCapacity(), UINT64_MAX);
  EXPECT_EQ(rawFile->FrameCapacity(), UINT64_MAX);
  // A WAV header keeps its sizes in 32-bit fields, which bounds the frames it can describe.
  EXPECT_LT(wav->FrameCapacity(), UINT64_MAX);
}

}  // namespace
