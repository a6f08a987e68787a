// Whole renders must come out byte for byte the same whichever instruction
// set mixes them: songs from the builders in every output mode, and a
// voice that plays a filtered ping-pong loop with changing volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/load_song.h"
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

std::vector<uint8_t> RenderBuiltSong(const std::vector<uint8_t>& file, unsigned mode) {
  TestMixer mixer;
  mixer.mixingRate = 44100;
  mixer.modeFlags = static_cast<uint16_t>(mode);
  mixer.voiceCount = 32;
  mixer.Init();
  QINPUT_MEMORY input(file.data(), file.size());
  LoadedSong loaded = LoadSongInto(mixer, input);
  if (!loaded.song) {
    ADD_FAILURE() << "no format took the song";
    return {};
  }
  QMODULE* song = loaded.song.get();
  mixer.PlayStart();
  song->Start();
  std::vector<uint8_t> out(mixer.FramesToBytes(kFrames));
  mixer.FillFrames(out.data(), kFrames);
  song->Stop();
  return out;
}

// How a render asks for its frames: all at once, or tick by tick the way
// the render loop does, with each tick's first frame mixed by itself (as it
// used to be) or the tick begun ahead (as it is now).
enum class FILL { kWhole, kFirstFrameApart, kBegunAhead };

std::vector<uint8_t> Fill(TestMixer& mixer, uint32_t frames, FILL fill) {
  std::vector<uint8_t> out(mixer.FramesToBytes(frames));
  uint32_t done = 0;
  auto mix = [&](uint32_t n) {
    mixer.FillFrames(out.data() + mixer.FramesToBytes(done), n);
    done += n;
  };
  if (fill == FILL::kWhole) mix(frames);
  while (done < frames) {
    if (mixer.TickRemaining() == 0) {
      if (fill == FILL::kBegunAhead) {
        mixer.BeginTick();
      } else {
        mix(1);
      }
      continue;
    }
    mix(std::min(mixer.TickRemaining(), frames - done));
  }
  return out;
}

// One voice of an 8-bit or 16-bit sample in a ping-pong loop, its filter,
// volume and pitch changing from tick to tick.
std::vector<uint8_t> RenderPingPong(bool sixteenBit, unsigned mode, FILL fill = FILL::kWhole,
                                    int tempo = 125) {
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
  mixer.SetTempo(tempo);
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
  return Fill(mixer, kFrames / 3, fill);
}

// Five voices in every mode the filter meets: 8- and 16-bit samples,
// forward loops short enough for many runs a chunk, ping-pong, no loop
// (voices that end mid-chunk), steps of their own, the filter turning on
// and off and the volume falling to 0 from tick to tick, so the voices of a
// group end their runs at different frames and some skip runs.
std::vector<uint8_t> RenderFilteredVoices(bool grouped, unsigned mode, FILL fill = FILL::kWhole,
                                          int tempo = 125) {
  constexpr int kVoices = 5;
  TestMixer mixer;
  mixer.mixingRate = 44100;
  mixer.modeFlags = static_cast<uint16_t>(mode);
  mixer.voiceCount = kVoices;
  mixer.Init();
  mixer.GroupFilteredVoices(grouped);
  std::vector<uint8_t> body(6000);
  uint32_t noise = 7;
  for (uint8_t& byte : body) {
    noise = noise * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(noise >> 24);
  }
  struct Sound {
    unsigned flags;
    int length, loopStart, loopEnd;
  };
  const Sound sounds[kVoices] = {
      {SF_SIGNED | SF_LOOP, 2000, 1990, 2000},  // a 10-frame loop
      {SF_SIGNED | SF_16BIT | SF_LOOP | SF_BIDI, 2000, 100, 1900},
      {SF_SIGNED, 3000, 0, 0},
      {SF_SIGNED | SF_16BIT | SF_LOOP, 1500, 1480, 1500},
      {SF_SIGNED | SF_LOOP | SF_BIDI, 2500, 2490, 2500},
  };
  int samples[kVoices];
  for (int v = 0; v < kVoices; ++v) {
    QINPUT_MEMORY input(body.data(), body.size());
    input.SetLittleEndian(1);
    const Sound& sound = sounds[v];
    samples[v] =
        mixer.SampleLoad(&input, sound.length, sound.loopStart, sound.loopEnd, sound.flags);
  }
  mixer.PlayStart();
  mixer.SetTempo(tempo);
  for (int v = 0; v < kVoices; ++v) mixer.AllocateVoice();
  mixer.onTick = [&] {
    const int t = mixer.ticks;
    for (int v = 0; v < kVoices; ++v) {
      const Sound& sound = sounds[v];
      if ((t + v) % 23 == 1) {
        mixer.StartVoice(v, samples[v], 0, static_cast<unsigned>(sound.length),
                         static_cast<unsigned>(sound.loopStart),
                         static_cast<unsigned>(sound.loopEnd), 0, 0, sound.flags);
      }
      mixer.SetVoiceVolume(v, (t * 29 + v * 70) % 5 == 0 ? 0 : (t * 53 + v * 41) % 256);
      mixer.SetVoicePanning(v, (t * 13 + v * 50) % 256);
      mixer.SetVoiceFrequency(v, 6000 + static_cast<unsigned>((t * 1777 + v * 9001) % 150000));
      const bool filtered = (t / 3 + v) % 4 != 0;
      mixer.SetVoiceFilter(v, filtered ? 10 + (t * 7 + v * 20) % 110 : 127,
                           filtered ? (t + v) % 2 * 100 : 0);
    }
  };
  return Fill(mixer, kFrames / 3, fill);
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
    std::vector<uint8_t> file;
  };
  const Song songs[] = {{"mod 8ch", BusyMod(8, "8CHN", 1)}, {"s3m 16-bit", BusyS3m(true, 1)}};
  for (unsigned mode : kModes) {
    ASSERT_TRUE(UseKernelSet(KERNEL_SET_SCALAR));
    std::vector<std::vector<uint8_t>> reference;
    for (const Song& song : songs) {
      reference.push_back(RenderBuiltSong(song.file, mode));
    }
    reference.push_back(RenderPingPong(false, mode));
    reference.push_back(RenderPingPong(true, mode));
    for (unsigned set = KERNEL_SET_SCALAR + 1; set < KERNEL_SETS; ++set) {
      if (!UseKernelSet(static_cast<KERNEL_SET>(set))) continue;
      SCOPED_TRACE(testing::Message() << KernelSetName(static_cast<KERNEL_SET>(set)) << " mode "
                                      << mode);
      for (size_t s = 0; s < std::size(songs); ++s) {
        EXPECT_TRUE(RenderBuiltSong(songs[s].file, mode) == reference[s]) << songs[s].name;
      }
      EXPECT_TRUE(RenderPingPong(false, mode) == reference[2]) << "8-bit ping-pong";
      EXPECT_TRUE(RenderPingPong(true, mode) == reference[3]) << "16-bit ping-pong";
    }
  }
}

TEST(KernelRenders, FilteredVoicesInGroupsRenderTheSameBytesAsOneByOne) {
  KernelSetGuard guard;
  for (unsigned mode : kModes) {
    ASSERT_TRUE(UseKernelSet(KERNEL_SET_SCALAR));
    const std::vector<uint8_t> reference = RenderFilteredVoices(false, mode);
    for (unsigned set = KERNEL_SET_SCALAR; set < KERNEL_SETS; ++set) {
      if (!UseKernelSet(static_cast<KERNEL_SET>(set))) continue;
      SCOPED_TRACE(testing::Message() << KernelSetName(static_cast<KERNEL_SET>(set)) << " mode "
                                      << mode);
      EXPECT_TRUE(RenderFilteredVoices(true, mode) == reference);
      EXPECT_TRUE(RenderFilteredVoices(false, mode) == reference);
    }
  }
}

// The render loop runs each tick before it mixes any of it. The tick's
// first frame then ends every voice's run by itself, in one chunk with the
// rest, as when it was mixed in a chunk of its own; ticks longer than a
// chunk (tempo 20) and noclick ramps, filters and ping-pong turns included.
TEST(KernelRenders, ATickBegunAheadRendersTheBytesOfItsFirstFrameMixedApart) {
  for (unsigned mode : kModes) {
    for (int tempo : {125, 20}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " tempo " << tempo);
      for (bool sixteenBit : {false, true}) {
        EXPECT_TRUE(RenderPingPong(sixteenBit, mode, FILL::kBegunAhead, tempo) ==
                    RenderPingPong(sixteenBit, mode, FILL::kFirstFrameApart, tempo))
            << "ping-pong, 16-bit " << sixteenBit;
      }
      for (bool grouped : {false, true}) {
        EXPECT_TRUE(RenderFilteredVoices(grouped, mode, FILL::kBegunAhead, tempo) ==
                    RenderFilteredVoices(false, mode, FILL::kFirstFrameApart, tempo))
            << "filtered voices, grouped " << grouped;
      }
    }
  }
}

}  // namespace
