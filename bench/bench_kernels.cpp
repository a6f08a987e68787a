// Kernel and output-conversion throughput per instruction set: each of the
// 32 kernel variants mixing runs of one tick (882 frames at 44100 Hz and
// tempo 125) in M voice-frames per second, and the conversion of the mix
// buffer to 16- and 8-bit output in M samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mixer/mix_kernel.h"
#include "mixer/output_convert.h"

namespace {

// Times the kernels and converters directly, with no mixer around them. A lambda that runs during
// static initialisation registers the benchmarks, because which kernel sets have a table is known
// only at run time. It hands a function pointer to one of two shared bodies, and for kernels also
// the variant bits and step. The variant must match the kernel, as its bits decide how the sample
// data is laid out.
constexpr uint32_t kRunFrames = 882;
constexpr int kSampleFrames = 1 << 16;

// Joins the parts in a fixed order, so KERNEL_16BIT | KERNEL_STEREO | KERNEL_RAMP gives
// "s16_stereo_ramp" and 0 gives "s8_mono".
std::string VariantName(unsigned variant) {
  std::string name = (variant & KERNEL_16BIT) ? "s16" : "s8";
  name += (variant & KERNEL_STEREO) ? "_stereo" : "_mono";
  if (variant & KERNEL_INTERPOLATE) name += "_interp";
  if (variant & KERNEL_FILTER) name += "_filter";
  if (variant & KERNEL_RAMP) name += "_ramp";
  return name;
}

// A pitch a little above the sample's own (step 1.26), an octave and a half
// up (step 3.3: gathered for 16-bit data), or backwards (a ping-pong loop).
void KernelThroughput(benchmark::State& state, MixKernel kernel, unsigned variant, double step) {
  const bool sixteenBit = (variant & KERNEL_16BIT) != 0;
  // Sized for 16-bit frames in both cases, with 64 zero bytes to spare. At step 3.3 a run covers
  // about 2911 of the 65536 frames, so it ends far from the edge.
  std::vector<uint8_t> data(kSampleFrames * 2 + 64);
  for (int i = 0; i < kSampleFrames; ++i) {
    const auto value = static_cast<int16_t>(12000.0 * std::sin(i * 0.05) + (i * 7919) % 2001);
    if (sixteenBit) {
      // Low byte first; the cast before the shift makes -2 (0xFFFE) come out as FE, FF.
      data[2 * i] = static_cast<uint8_t>(value & 0xFF);
      data[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    } else {
      data[i] = static_cast<uint8_t>(value >> 8);
    }
  }
  std::vector<float> scratch(kMixBufferValues);
  std::vector<float> output(2 * kRunFrames);
  MIXER_VOICE voice{};
  voice.targetLeft = 0.3f;
  voice.targetRight = 0.2f;
  voice.a = 0.05f;
  voice.b = 1.6f;
  voice.c = -0.65f;
  // Steps are fixed point with 14 fraction bits: 1.26 becomes 20643 and -1.26 becomes -20643, the
  // sign giving the direction.
  const auto fixedStep = static_cast<int64_t>(step * 16384.0);
  for (auto _ : state) {
    // A ramp that keeps going: its gains change in every run.
    voice.currentLeft = 0.1f;
    voice.currentRight = 0.4f;
    voice.gainStepLeft = 0.001f;
    voice.gainStepRight = -0.001f;
    // Backwards runs start at the far end of the data.
    const int width = sixteenBit ? 2 : 1;
    // Frame 65528 for a backwards run, which then walks down about 1111 frames and stays inside
    // the data.
    const uint8_t* start = data.data() + (fixedStep < 0 ? (kSampleFrames - 8) * width : 0);
    const MIX_RUN run{start, 1234, fixedStep, kRunFrames, scratch.data(), output.data()};
    kernel(run, voice);
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["Mvoice_frames"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kRunFrames / 1e6, benchmark::Counter::kIsRate);
}

using Converter = void (*)(const float*, uint32_t, uint8_t*);

void ConversionThroughput(benchmark::State& state, Converter convert) {
  std::vector<float> values(kMixBufferValues);
  for (size_t i = 0; i < values.size(); ++i) {
    // Peaks at 40000, past the 16-bit limit of 32767, so the input also holds values that do not
    // fit the output.
    values[i] = static_cast<float>(40000.0 * std::sin(static_cast<double>(i) * 0.01));
  }
  std::vector<uint8_t> output(2 * values.size());
  for (auto _ : state) {
    convert(values.data(), static_cast<uint32_t>(values.size()), output.data());
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["Msamples"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(values.size()) / 1e6,
      benchmark::Counter::kIsRate);
}

// The value is of no interest; initialising it performs the registrations before main starts.
const bool kRegistered = [] {
  for (unsigned set = 0; set < KERNEL_SETS; ++set) {
    const MixKernel* kernels = MixKernelTable(static_cast<KERNEL_SET>(set));
    // A set without a table gets no benchmarks.
    if (!kernels) continue;
    const std::string prefix = std::string("Kernel/") + KernelSetName(static_cast<KERNEL_SET>(set));
    for (unsigned variant = 0; variant < KERNEL_VARIANTS; ++variant) {
      benchmark::RegisterBenchmark((prefix + "/" + VariantName(variant)).c_str(), KernelThroughput,
                                   kernels[variant], variant, 1.26);
    }
    const unsigned wide = KERNEL_16BIT | KERNEL_INTERPOLATE | KERNEL_STEREO;
    benchmark::RegisterBenchmark((prefix + "/" + VariantName(wide) + "_step3.3").c_str(),
                                 KernelThroughput, kernels[wide], wide, 3.3);
    benchmark::RegisterBenchmark((prefix + "/" + VariantName(wide) + "_backwards").c_str(),
                                 KernelThroughput, kernels[wide], wide, -1.26);
  }
  benchmark::RegisterBenchmark("Convert/16bit", ConversionThroughput, &ConvertTo16Bit);
  benchmark::RegisterBenchmark("Convert/16bit_scalar", ConversionThroughput,
                               &ConvertTo16BitScalar);
  benchmark::RegisterBenchmark("Convert/8bit", ConversionThroughput, &ConvertTo8Bit);
  benchmark::RegisterBenchmark("Convert/8bit_scalar", ConversionThroughput, &ConvertTo8BitScalar);
#if TARVEX_PACKED_OUTPUT
  benchmark::RegisterBenchmark("Convert/16bit_sse2", ConversionThroughput, &ConvertTo16BitSse2);
  benchmark::RegisterBenchmark("Convert/8bit_sse2", ConversionThroughput, &ConvertTo8BitSse2);
  // AVX2 code would stop with an illegal instruction on a CPU that lacks it, hence the check at
  // run time.
  if (CpuHasAvx2()) {
    benchmark::RegisterBenchmark("Convert/16bit_avx2", ConversionThroughput, &ConvertTo16BitAvx2);
    benchmark::RegisterBenchmark("Convert/8bit_avx2", ConversionThroughput, &ConvertTo8BitAvx2);
  }
#endif
  return true;
}();

}  // namespace
