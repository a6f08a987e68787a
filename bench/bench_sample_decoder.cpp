// Sample conversion throughput: block-compressed 8- and 16-bit data against
// plain data, in samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/sample_reader.h"
#include "tests/mixer/sample_block_encoder.h"

namespace {

// Times SAMPLE_READER::Convert on one synthetic signal stored in several ways. Signal makes the
// values, PlainBytes or CompressSamples turns them into bytes, and Run converts those repeatedly
// into one block. The flags given to Run must describe how the bytes were made.
constexpr uint32_t kLength = 1 << 18;

// A decaying mix of two tones with a little noise: typical instrument data.
std::vector<int> Signal(bool wide) {
  std::vector<int> values(kLength);
  const double top = wide ? 32767.0 : 127.0;
  // A fixed seed gives the same signal, and so the same compressed size, in every run.
  uint32_t rngState = 1;
  for (uint32_t i = 0; i < kLength; i++) {
    rngState = rngState * 1664525u + 1013904223u;
    const double noise = static_cast<double>(rngState >> 24) / 255.0 - 0.5;
    // Restarts every 65536 samples, so the signal holds four decays, each falling to about 0.04.
    const double envelope = std::exp(-static_cast<double>(i % 65536) / 20000.0);
    const double tone = 0.6 * std::sin(i * 0.031) + 0.3 * std::sin(i * 0.173) + 0.05 * noise;
    // The parts add up to at most 0.925, so the result fits: about 30309 for 16 bits, 117 for 8.
    values[i] = static_cast<int>(std::lround(top * envelope * tone));
  }
  return values;
}

std::vector<uint8_t> PlainBytes(const std::vector<int>& values, bool wide) {
  std::vector<uint8_t> bytes;
  for (int v : values) {
    bytes.push_back(static_cast<uint8_t>(v));
    if (wide) bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  return bytes;
}

void Run(benchmark::State& state, const std::vector<uint8_t>& data, unsigned flags) {
  auto reader = std::make_unique<SAMPLE_READER>();
  // Leaves room for kGuardSamples values after the converted ones.
  std::vector<int16_t> block(kLength + kGuardSamples);
  for (auto _ : state) {
    // A new stream for each pass makes the conversion start at the first byte again.
    QINPUT_MEMORY stream(data.data(), data.size());
    stream.SetLittleEndian(1);
    reader->Convert(&stream, block.data(), kLength, flags);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
  state.counters["samples"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLength,
                         benchmark::Counter::kIsRate);
  // A plain figure, not a rate: 16 for plain 16-bit data, and the size reached for compressed
  // data.
  state.counters["bits/sample"] = 8.0 * static_cast<double>(data.size()) / kLength;
}

void BM_Compressed16(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles the
  // iteration count; the signal is compressed only once.
  static const auto data = sample_fixture::CompressSamples(Signal(true), true, false);
  Run(state, data, SF_COMPRESSED | SF_16BIT | SF_SIGNED);
}

void BM_Compressed16SecondOrder(benchmark::State& state) {
  static const auto data = sample_fixture::CompressSamples(Signal(true), true, true);
  Run(state, data, SF_COMPRESSED | SF_16BIT | SF_SIGNED | SF_IT215);
}

void BM_Compressed8(benchmark::State& state) {
  static const auto data = sample_fixture::CompressSamples(Signal(false), false, false);
  Run(state, data, SF_COMPRESSED | SF_SIGNED);
}

void BM_Plain16(benchmark::State& state) {
  static const auto data = PlainBytes(Signal(true), true);
  Run(state, data, SF_16BIT | SF_SIGNED);
}

void BM_Plain8Delta(benchmark::State& state) {
  static const auto data = PlainBytes(Signal(false), false);
  Run(state, data, SF_SIGNED | SF_DELTA);
}

}  // namespace

BENCHMARK(BM_Compressed16);
BENCHMARK(BM_Compressed16SecondOrder);
BENCHMARK(BM_Compressed8);
BENCHMARK(BM_Plain16);
BENCHMARK(BM_Plain8Delta);
