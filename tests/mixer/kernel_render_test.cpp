// Whole renders must come out byte for byte the same whichever instruction
// set mixes them: songs from the builders in every output mode, and a
// voice that plays a filtered ping-pong loop with changing volume.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/mod/mod_format.h"
#include "formats/s3m/s3m_format.h"
#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/mix_kernel.h"
#include "module/qmodule.h"
#include "tests/mixer/mixer_fixture.h"
#include "tests/support/busy_songs.h"

namespace {

using mixer_fixture::TestMixer;

constexpr uint32_t kFrames = 3 * 44100;

// Restores the fastest set however the test ends.
struct KernelSetGuard {
  ~KernelSetGuard() { UseKernelSet(FastestKernelSet()); }
};

std::vector<uint8_t> RenderBuiltSong(const ModuleFormat& format, const std::vector<uint8_t>& file,
                                unsigned mode) {
  TestMixer mixer;
  mixer.mixingRate = 44100;
  mixer.modeFlags = static_cast<uint16_t>(mode);
  mixer.voiceCount = 32;
  mixer.Init();
  QINPUT_MEMORY input(file.data(), file.size());
  std::unique_ptr<QMODULE> song(format.Create(&mixer, &input));
  mixer.onTick = [&song] { song->Tick(); };
  mixer.voiceCount = static_cast<uint16_t>(song->GetNumChannels());
  mixer.PlayStart();
  song->Start();
  std::vector<uint8_t> out(mixer.FramesToBytes(kFrames));
  mixer.FillFrames(out.data(), kFrames);
  song->Stop();
  return out;
}

// One voice of an 8-bit or 16-bit sample in a ping-pong loop, its filter,
// volume and pitch changing from tick to tick.
std::vector<uint8_t> RenderPingPong(bool sixteenBit, unsigned mode) {
  TestMixer mixer;
  mixer.mixingRate = 44100;
  mixer.modeFlags = static_cast<uint16_t>(mode);
  mixer.voiceCount = 2;
  mixer.Init();
  // Noise: every difference between neighbours occurs, odd ones included.
  std::vector<uint8_t> body(sixteenBit ? 4000 : 2000);
  uint32_t noise = 1;
  for (uint8_t& byte : body) {
    noise = noise * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(noise >> 24);
  }
  const unsigned flags = SF_SIGNED | SF_LOOP | SF_BIDI | (sixteenBit ? SF_16BIT : 0u);
  QINPUT_MEMORY input(body.data(), body.size());
  input.SetLittleEndian(1);
  const int sample = mixer.SampleLoad(&input, 2000, 300, 1700, flags);
  mixer.PlayStart();
  mixer.SetTempo(125);
  for (int v = 0; v < 2; ++v) {
    mixer.AllocateVoice();
    mixer.StartVoice(v, sample, 0, 2000, 300, 1700, 0, 0, flags | (v ? SF_SURROUND : 0u));
  }
  mixer.onTick = [&mixer] {
    for (int v = 0; v < 2; ++v) {
      mixer.SetVoiceVolume(v, (mixer.ticks * 37 + v * 90) % 256);
      mixer.SetVoicePanning(v, (mixer.ticks * 11) % 256);
      // Steps from a fraction of a frame to several frames, across the
      // kernels' windowed and gathered paths.
      mixer.SetVoiceFrequency(v, 8000 + static_cast<unsigned>((mixer.ticks * 2311) % 200000));
      mixer.SetVoiceFilter(v, 20 + mixer.ticks % 100, mixer.ticks % 3 == 0 ? 0 : 90);
    }
  };
  std::vector<uint8_t> out(mixer.FramesToBytes(kFrames / 3));
  mixer.FillFrames(out.data(), kFrames / 3);
  return out;
}

const unsigned kModes[] = {
    MODE_16BIT | MODE_STEREO,
    MODE_16BIT | MODE_STEREO | MODE_INTERPOLATE,
    MODE_16BIT | MODE_STEREO | MODE_NOCLICK,
    MODE_INTERPOLATE,  // 8-bit mono
};

TEST(KernelRenders, EverySetRendersTheReferenceBytes) {
  KernelSetGuard guard;
  struct Song {
    const char* name;
    const ModuleFormat& format;
    std::vector<uint8_t> file;
  };
  const Song songs[] = {{"mod 8ch", MODFormat, BusyMod(8, "8CHN", 1)},
                        {"s3m 16-bit", S3MFormat, BusyS3m(true, 1)}};
  for (unsigned mode : kModes) {
    ASSERT_TRUE(UseKernelSet(KERNEL_SET_SCALAR));
    std::vector<std::vector<uint8_t>> reference;
    for (const Song& song : songs) {
      reference.push_back(RenderBuiltSong(song.format, song.file, mode));
    }
    reference.push_back(RenderPingPong(false, mode));
    reference.push_back(RenderPingPong(true, mode));
    for (unsigned set = KERNEL_SET_SCALAR + 1; set < KERNEL_SETS; ++set) {
      if (!UseKernelSet(static_cast<KERNEL_SET>(set))) continue;
      SCOPED_TRACE(testing::Message() << KernelSetName(static_cast<KERNEL_SET>(set)) << " mode "
                                      << mode);
      for (size_t s = 0; s < std::size(songs); ++s) {
        EXPECT_TRUE(RenderBuiltSong(songs[s].format, songs[s].file, mode) == reference[s])
            << songs[s].name;
      }
      EXPECT_TRUE(RenderPingPong(false, mode) == reference[2]) << "8-bit ping-pong";
      EXPECT_TRUE(RenderPingPong(true, mode) == reference[3]) << "16-bit ping-pong";
    }
  }
}

}  // namespace
