// Without --accurate every song plays as it always has: renders of a busy
// song of each format, in two mixing modes, keep the fingerprints they had
// before the trackers' own rules were added (the same whichever kernels
// mix them: kernel_render_test). A change that alters one was
// meant to change the player's sound, or leaks a tracker rule into it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/load_song.h"
#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "module/qmodule.h"
#include "tests/mixer/mixer_fixture.h"
#include "tests/support/busy_songs.h"

namespace {

// FNV-1a over the 16-bit stereo frames of 4 seconds at 44100 Hz.
uint64_t RenderFingerprint(const std::vector<uint8_t>& file, unsigned mode) {
  mixer_fixture::TestMixer mixer;
  mixer.mixingRate = 44100;
  mixer.modeFlags = static_cast<uint16_t>(MODE_16BIT | MODE_STEREO | mode);
  mixer.voiceCount = 32;
  mixer.Init();
  QINPUT_MEMORY input(file.data(), file.size());
  LoadedSong loaded = LoadSongInto(mixer, input);
  if (!loaded.song) {
    ADD_FAILURE() << "no format took the song";
    return 0;
  }
  mixer.PlayStart();
  loaded.song->Start();
  constexpr uint32_t kFrames = 4 * 44100;
  std::vector<uint8_t> out(mixer.FramesToBytes(kFrames));
  mixer.FillFrames(out.data(), kFrames);
  loaded.song->Stop();
  uint64_t hash = 0xcbf29ce484222325u;
  for (uint8_t byte : out) hash = (hash ^ byte) * 0x100000001b3u;
  return hash;
}

TEST(DefaultRenders, KeepTheirFingerprints) {
#if defined(__clang__)
  // The fingerprints are of g++'s build; clang contracts and orders the
  // mixer's float arithmetic otherwise, so its bytes differ in the last bit.
  GTEST_SKIP() << "fingerprints of the g++ build";
#endif
  const struct {
    const char* song;
    std::vector<uint8_t> file;
    uint64_t plain, interpolated;  // no interpolation; -i -n
  } cases[] = {
      {"MOD", BusyMod(4, "M.K.", 1), 8635046926775847230u, 10183375446422943680u},
      {"S3M", BusyS3m(true, 1), 3873447092745855851u, 12750346564581150070u},
      {"XM", BusyXm(1), 17418527515385869124u, 16959513854835587050u},
      {"IT", BusyIt(true, 1), 16312545909126651066u, 13743231206335304014u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.song);
    EXPECT_EQ(RenderFingerprint(c.file, 0), c.plain);
    EXPECT_EQ(RenderFingerprint(c.file, MODE_INTERPOLATE | MODE_NOCLICK), c.interpolated);
  }
}

}  // namespace
