/*
 * Checks the two steps from an output name to a driver: EncodingForName turns the name into an
 * encoding, and NewRenderDriver turns an encoding into a driver object. The tests look at the
 * returned type and its capacity and render nothing.
 */
#include "device/render_choice.h"

#include <gtest/gtest.h>

#include <memory>

#include "device/qdriver_wav.h"

namespace {

TEST(RenderChoice, EncodingFollowsTheName) {
  struct NameCase {
    const char* name;
    RenderEncoding encoding;
  };
  // The ending must close the name and its case is ignored, so a trailing space or a further .wav
  // gives WAV, as does a name without the dot.
  const NameCase cases[] = {
      {"-", RenderEncoding::kRaw},
      {"song.flac", RenderEncoding::kFlac},
      {"SONG.FLAC", RenderEncoding::kFlac},
      {"dir.wav/song.FlAc", RenderEncoding::kFlac},
      {".flac", RenderEncoding::kFlac},
      {"song.wav", RenderEncoding::kWav},
      {"song.flac.wav", RenderEncoding::kWav},
      {"songflac", RenderEncoding::kWav},
      {"flac", RenderEncoding::kWav},
      {"song.flac ", RenderEncoding::kWav},
      {"--", RenderEncoding::kWav},
      {"", RenderEncoding::kWav},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(EncodingForName(c.name), c.encoding) << "'" << c.name << "'";
}

TEST(RenderChoice, WavAndRawAreTheWavWriter) {
  std::unique_ptr<QDRIVER_RENDER> wav(NewRenderDriver("out.wav", RenderEncoding::kWav));
  std::unique_ptr<QDRIVER_RENDER> raw(NewRenderDriver("-", RenderEncoding::kRaw));
  EXPECT_NE(dynamic_cast<QDRIVER_WAV*>(wav.get()), nullptr);
  EXPECT_NE(dynamic_cast<QDRIVER_WAV*>(raw.get()), nullptr);
  // A raw render has no size fields to run out of.
  EXPECT_EQ(raw->FrameCapacity(), UINT64_MAX);
  // A WAV header holds its sizes in 32 bits, which bounds the frames.
  EXPECT_LT(wav->FrameCapacity(), UINT64_MAX);
}

}  // namespace
