// A QDRIVER_MIXER set up for exact checks: one voice at full volume and
// 16-bit mono output at 44100 Hz gives a master gain of 1 and a voice gain
// of 1, so every output frame is the sample value the voice read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"

namespace mixer_fixture {

constexpr uint32_t kRate = 44100;

// The mixer with a tick hook that tests can set as a closure; a hooked
// song (HookTicks) ticks first.
class TestMixer : public QDRIVER_MIXER {
 public:
  // Songs free their samples; here the test mixer stands in for the song.
  ~TestMixer() override {
    for (int i = 0; i < kSampleSlots; ++i) {
      if (Sample(i).data) SampleUnload(i);
    }
  }
  void OnTick() override {
    ++ticks;
    QDRIVER_MIXER::OnTick();
    if (onTick) onTick();
  }
  std::function<void()> onTick;
  int ticks = 0;
};

struct MixerConfig {
  uint32_t rate = kRate;
  unsigned mode = MODE_16BIT;
  unsigned voices = 1;
  unsigned amplification = 100;
  int tempo = 125;
};

inline std::unique_ptr<TestMixer> MakeMixer(const MixerConfig& setup = MixerConfig()) {
  auto mixer = std::make_unique<TestMixer>();
  mixer->mixingRate = setup.rate;
  mixer->modeFlags = static_cast<uint16_t>(setup.mode);
  mixer->voiceCount = static_cast<uint16_t>(setup.voices);
  mixer->amplification = static_cast<uint16_t>(setup.amplification);
  mixer->Init();
  mixer->PlayStart();
  mixer->SetTempo(setup.tempo);
  return mixer;
}

// Loads signed 16-bit samples through the real SampleLoad.
inline int Load16(QDRIVER_MIXER& mixer, const std::vector<int16_t>& samples,
                  unsigned flags = 0, int loopStart = 0, int loopEnd = 0) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    bytes.push_back(static_cast<uint8_t>(s & 0xFF));
    bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
  }
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  stream.SetLittleEndian(1);
  return mixer.SampleLoad(&stream, static_cast<int>(samples.size()), loopStart, loopEnd,
                          flags | SF_16BIT | SF_SIGNED);
}

inline int Load8(QDRIVER_MIXER& mixer, const std::vector<int8_t>& samples, unsigned flags = 0,
                 int loopStart = 0, int loopEnd = 0) {
  QINPUT_MEMORY stream(samples.data(), samples.size());
  return mixer.SampleLoad(&stream, static_cast<int>(samples.size()), loopStart, loopEnd,
                          (flags & ~SF_16BIT) | SF_SIGNED);
}

// 100, 200, 300, ...: every frame tells which sample position it came from.
inline std::vector<int16_t> Ramp(int length) {
  std::vector<int16_t> samples;
  for (int i = 0; i < length; ++i) samples.push_back(static_cast<int16_t>(100 * (i + 1)));
  return samples;
}

inline std::vector<int16_t> Dc(int length, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(length), value);
}

// The slot's value at an index, guard samples included.
inline int SlotValue(const QDRIVER_MIXER& mixer, int handle, uint32_t index) {
  const SAMPLE_SLOT& slot = mixer.Sample(handle);
  if (slot.is16Bit) return static_cast<const int16_t*>(slot.data)[index];
  return static_cast<const int8_t*>(slot.data)[index] * 256;
}

struct VoiceStart {
  int sample = 0;
  unsigned start = 0;
  unsigned length = 0;
  unsigned loopStart = 0;
  unsigned loopEnd = 0;
  unsigned sustainStart = 0;
  unsigned sustainEnd = 0;
  unsigned flags = SF_16BIT;
  unsigned frequency = kRate;  // step 1 at the default rate
  int volume = 255;
  int panning = 128;
};

inline void Play(QDRIVER_MIXER& mixer, int voice, const VoiceStart& s) {
  mixer.SetVoiceVolume(voice, s.volume);
  mixer.SetVoicePanning(voice, s.panning);
  mixer.SetVoiceFrequency(voice, s.frequency);
  mixer.StartVoice(voice, s.sample, s.start, s.length, s.loopStart, s.loopEnd, s.sustainStart,
                   s.sustainEnd, s.flags);
}

// Frames of 16-bit output as values (interleaved in stereo).
inline std::vector<int> Render16(QDRIVER_MIXER& mixer, uint32_t frames) {
  const uint32_t bytes = mixer.FramesToBytes(frames);
  std::vector<uint8_t> out(bytes);
  mixer.FillFrames(out.data(), frames);
  std::vector<int> values;
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    values.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)));
  }
  return values;
}

}  // namespace mixer_fixture
