// The resonant filter as IT songs drive it: 32 filtered voices whose cutoff
// and resonance change on every tick (as filter envelopes and Z slides do),
// so the per-tick coefficients are paid along with the filtered mixing; and
// the coefficients alone over every IT cutoff and resonance.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/mixer_math.h"
#include "mixer/qdriver_mixer.h"

namespace {

constexpr int kVoices = 32;
constexpr int kSampleLength = 20000;
constexpr uint32_t kFramesPerFill = 4096;

class SweepingMixer : public QDRIVER_MIXER {
 public:
  void OnTick() override {
    for (int v = 0; v < kVoices; ++v) {
      // Every voice walks the whole cutoff range at its own pace.
      const int cutoff = (tick_ * (v + 1)) % 128;
      SetVoiceFilter(v, cutoff, (v * 4) % 128);
    }
    ++tick_;
  }

 private:
  int tick_ = 0;
};

std::unique_ptr<SweepingMixer> MakeMixer(unsigned mode, int tempo) {
  auto mixer = std::make_unique<SweepingMixer>();
  mixer->mixingRate = 44100;
  mixer->modeFlags = static_cast<uint16_t>(MODE_16BIT | MODE_STEREO | mode);
  mixer->voiceCount = kVoices;
  mixer->Init();
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kSampleLength; ++i) {
    const auto value = static_cast<int16_t>(12000.0 * std::sin(i * 0.05));
    bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
  }
  const unsigned flags = SF_16BIT | SF_SIGNED | SF_LOOP;
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  stream.SetLittleEndian(1);
  const int sample = mixer->SampleLoad(&stream, kSampleLength, 1000, kSampleLength, flags);
  mixer->PlayStart();
  mixer->SetTempo(tempo);
  for (int v = 0; v < kVoices; ++v) {
    const int voice = mixer->AllocateVoice();
    mixer->SetVoiceVolume(voice, 128 + 3 * v);
    mixer->SetVoicePanning(voice, 8 * v);
    mixer->SetVoiceFrequency(voice, 11025 + 2777 * static_cast<unsigned>(v));
    mixer->StartVoice(voice, sample, static_cast<unsigned>(37 * v), kSampleLength, 1000,
                      kSampleLength, 0, 0, flags | SF_SURROUND * (v & 1));
  }
  return mixer;
}

void FilterSweep(benchmark::State& state, unsigned mode) {
  auto mixer = MakeMixer(mode, static_cast<int>(state.range(0)));
  std::vector<uint8_t> output(mixer->FramesToBytes(kFramesPerFill));
  for (auto _ : state) {
    mixer->FillFrames(output.data(), kFramesPerFill);
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["voice_frames"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFramesPerFill * kVoices,
      benchmark::Counter::kIsRate);
  mixer->SampleUnload(0);
}

// Tempo 125 is a tick every 882 frames; 255 the shortest IT tick.
BENCHMARK_CAPTURE(FilterSweep, interp, MODE_INTERPOLATE)->Arg(125)->Arg(255);
BENCHMARK_CAPTURE(FilterSweep, noclick, MODE_NOCLICK)->Arg(125)->Arg(255);

void FilterCoefficientsOfEveryItSetting(benchmark::State& state) {
  for (auto _ : state) {
    for (int cutoff = 0; cutoff < 128; ++cutoff) {
      for (int resonance = 0; resonance < 128; ++resonance) {
        benchmark::DoNotOptimize(FilterCoefficients(cutoff, resonance, 44100));
      }
    }
  }
  state.counters["settings"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 128 * 128,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(FilterCoefficientsOfEveryItSetting);

}  // namespace
