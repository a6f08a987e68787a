// Mixer throughput: 32 looping voices at assorted pitches, reported as
// voice-frames mixed per second (output conversion included), for each
// kernel family that matters, with the fastest kernels this CPU runs and
// with the scalar reference ("/scalar"); filtered voices also one by one
// ("/one_by_one") instead of in groups. The "short_loops" cases loop a few
// dozen frames, as chip sounds do: the work between the kernels' runs sets
// their pace, above all for voices that play at volume 0.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/mix_kernel.h"
#include "mixer/qdriver_mixer.h"

namespace {

// Measures whole FillFrames calls on a mixer kept busy by 32 voices that share one looping sample.
// An Options value describes a case: MixerThroughput selects its kernel set, has MakeBusyMixer
// build and start the voices, then fills the same output buffer over and over. The voices play on
// from one fill to the next, and their loops keep them from running out. The kernel set is chosen
// outside the mixer object, so it is put back afterwards.
constexpr int kVoices = 32;
constexpr int kSampleLength = 20000;
constexpr uint32_t kFramesPerFill = 4096;

// The first three members have no defaults and are given by each case below; the rest default to
// the fastest kernels, grouped filtering and a long audible loop.
struct Options {
  bool sixteenBitSamples;
  unsigned mode;  // MODE_* beside MODE_16BIT output
  bool filter;
  KERNEL_SET kernels = FastestKernelSet();
  bool grouped = true;
  // The loop starts at frame 1000, so the default of 19000 ends it exactly at the sample's end,
  // while 40 loops frames 1000 to 1040.
  int loopFrames = kSampleLength - 1000;
  bool silent = false;
};

// Rate, mode and voice count are set before Init, and the sample is loaded before the voices that
// play it are started.
std::unique_ptr<QDRIVER_MIXER> MakeBusyMixer(const Options& options) {
  auto mixer = std::make_unique<QDRIVER_MIXER>();
  mixer->mixingRate = 44100;
  mixer->modeFlags = static_cast<uint16_t>(MODE_16BIT | options.mode);
  mixer->voiceCount = kVoices;
  mixer->Init();
  mixer->GroupFilteredVoices(options.grouped);

  std::vector<uint8_t> bytes;
  for (int i = 0; i < kSampleLength; ++i) {
    const auto value = static_cast<int16_t>(12000.0 * std::sin(i * 0.05));
    if (options.sixteenBitSamples) {
      bytes.push_back(static_cast<uint8_t>(value & 0xFF));
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    } else {
      // Keeps the high byte, so a peak of 12000 becomes 46 in the 8-bit sample.
      bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
  }
  unsigned sampleFlags = SF_SIGNED | SF_LOOP;
  if (options.sixteenBitSamples) sampleFlags |= SF_16BIT;
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  // Matches the low-byte-first order in which the 16-bit values were pushed above.
  stream.SetLittleEndian(1);
  const int loopEnd = 1000 + options.loopFrames;
  // The stream and its bytes are locals, so the load must be finished with them before this
  // function returns.
  const int sample = mixer->SampleLoad(&stream, kSampleLength, 1000, loopEnd, sampleFlags);

  mixer->PlayStart();
  mixer->SetTempo(125);
  for (int v = 0; v < kVoices; ++v) {
    const int voice = mixer->AllocateVoice();
    // Volumes run from 128 to 221, or are all 0 for the silent case, where the voices are still
    // started and looped.
    mixer->SetVoiceVolume(voice, options.silent ? 0 : 128 + 3 * v);
    mixer->SetVoicePanning(voice, 8 * v);
    // Pitches from about two octaves down to one up, none a whole step.
    mixer->SetVoiceFrequency(voice, 11025 + 2777 * static_cast<unsigned>(v));
    if (options.filter) mixer->SetVoiceFilter(voice, 40 + 2 * v, 30);
    // Start positions lie 37 frames apart, so the voices do not reach their loop ends together.
    mixer->StartVoice(voice, sample, static_cast<unsigned>(37 * v), kSampleLength, 1000,
                      static_cast<unsigned>(loopEnd), 0, 0, sampleFlags | SF_BALANCE);
  }
  return mixer;
}

void MixerThroughput(benchmark::State& state, Options options) {
  UseKernelSet(options.kernels);
  auto mixer = MakeBusyMixer(options);
  std::vector<uint8_t> output(mixer->FramesToBytes(kFramesPerFill));
  for (auto _ : state) {
    // At tempo 125 a tick is 882 frames, so a fill of 4096 spans more than four ticks.
    mixer->FillFrames(output.data(), kFramesPerFill);
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["voice_frames"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kFramesPerFill * kVoices,
      benchmark::Counter::kIsRate);
  // Relies on the one sample loaded into a new mixer having number 0, as MakeBusyMixer returns
  // only the mixer.
  mixer->SampleUnload(0);
  // Keeps a scalar case from setting the kernels for a benchmark that does not choose its own.
  UseKernelSet(FastestKernelSet());
}

constexpr unsigned kStereo = MODE_STEREO;
constexpr unsigned kInterpolate = MODE_INTERPOLATE;
constexpr unsigned kNoclick = MODE_NOCLICK;  // ramps; PlayStart adds interpolation

BENCHMARK_CAPTURE(MixerThroughput, s8_stereo, Options{false, kStereo, false});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo, Options{true, kStereo, false});
BENCHMARK_CAPTURE(MixerThroughput, s8_stereo_interp, Options{false, kStereo | kInterpolate, false});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_interp, Options{true, kStereo | kInterpolate, false});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_interp_filter,
                  Options{true, kStereo | kInterpolate, true});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_noclick, Options{true, kStereo | kNoclick, false});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_noclick_filter,
                  Options{true, kStereo | kNoclick, true});
BENCHMARK_CAPTURE(MixerThroughput, s8_mono, Options{false, 0, false});
BENCHMARK_CAPTURE(MixerThroughput, s16_mono_interp, Options{true, kInterpolate, false});
BENCHMARK_CAPTURE(MixerThroughput, s16_mono_noclick_filter, Options{true, kNoclick, true});

// The macro turns the case name into text, so the slash simply becomes part of the benchmark's
// name.
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_interp_filter/one_by_one,
                  Options{.sixteenBitSamples = true, .mode = kStereo | kInterpolate,
                          .filter = true, .grouped = false});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_noclick_filter/one_by_one,
                  Options{.sixteenBitSamples = true, .mode = kStereo | kNoclick, .filter = true,
                          .grouped = false});

// At 44100 Hz the highest voice (97112 Hz) steps about 2.2 frames and wraps a 40-frame loop
// roughly every 18 output frames; the lowest wraps every 160.
BENCHMARK_CAPTURE(MixerThroughput, s8_stereo/short_loops,
                  Options{.sixteenBitSamples = false, .mode = kStereo, .filter = false,
                          .loopFrames = 40});
BENCHMARK_CAPTURE(MixerThroughput, s8_stereo/short_loops_silent,
                  Options{.sixteenBitSamples = false, .mode = kStereo, .filter = false,
                          .loopFrames = 40, .silent = true});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo/short_loops,
                  Options{.sixteenBitSamples = true, .mode = kStereo, .filter = false,
                          .loopFrames = 40});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_interp/short_loops,
                  Options{.sixteenBitSamples = true, .mode = kStereo | kInterpolate,
                          .filter = false, .loopFrames = 40});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_noclick/short_loops,
                  Options{.sixteenBitSamples = true, .mode = kStereo | kNoclick, .filter = false,
                          .loopFrames = 40});

constexpr KERNEL_SET kScalar = KERNEL_SET_SCALAR;
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo/scalar, Options{true, kStereo, false, kScalar});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_interp/scalar,
                  Options{true, kStereo | kInterpolate, false, kScalar});
BENCHMARK_CAPTURE(MixerThroughput, s16_stereo_noclick/scalar,
                  Options{true, kStereo | kNoclick, false, kScalar});

}  // namespace
