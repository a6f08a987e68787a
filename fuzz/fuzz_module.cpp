// A load error ends the process by design, which must not end the fuzzer.
// In fuzz builds (compiled with exceptions for this alone) the fatal path
// throws instead, and the throw is caught here, around Create. Owners whose
// destructors the unwinding skips are covered by the load region, which
// frees every block the failed load left, so LeakSanitizer sees no leak.
// Forking a child per input would do without exceptions, but a fork of a
// sanitized process costs more here than most runs (about 6 ms).
#include "fuzz/fuzz_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "formats/load_song.h"
#include "fuzz/load_region.h"
#include "input/fatal.h"
#include "input/qinput_memory.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"
#include "tests/robustness/format_table.h"
#include "tests/support/play_through.h"

// The load region frees blocks with free() whatever allocated them.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

namespace {

constexpr int kTicksPerMode = 500;

struct LoadFailed {};

[[noreturn]] void ThrowLoadFailed() { throw LoadFailed{}; }

const RegisteredFormat& RegisteredFormatNamed(const char* name) {
  for (const RegisteredFormat& entry : FormatRegistry)
    if (std::strcmp(entry.name, name) == 0) return entry;
  std::fprintf(stderr, "no format named %s in the registry\n", name);
  std::abort();
}

// A format without robustness cases yet counts one byte per stored byte.
unsigned DecodeRatio(const char* name) {
  for (const RobustnessFormat& format : RobustnessFormats())
    if (std::strcmp(format.name, name) == 0) return format.decodeRatio;
  return 1;
}

void CheckMemory(uint64_t target, const char* what) {
  if (load_region::Overflowed()) {
    std::fprintf(stderr, "==tarvex fuzz== %s kept more blocks live than can be tracked\n", what);
    std::abort();
  }
  const uint64_t peak = static_cast<uint64_t>(load_region::PeakBytes());
  if (peak <= target) return;
  std::fprintf(stderr, "==tarvex fuzz== %s took %llu bytes of heap, over the target of %llu\n",
               what, static_cast<unsigned long long>(peak),
               static_cast<unsigned long long>(target));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Load errors print their message: unbuffered, so that printing it never
  // allocates inside a load region.
  std::FILE* sink = std::fopen("/dev/null", "w");
  if (sink) std::setvbuf(sink, nullptr, _IONBF, 0);
  SetMessageStream(sink);
  SetFatalEnd(ThrowLoadFailed);
  load_region::Install();
  // The first throw may set up the unwinder's caches; not inside a region.
  try {
    ThrowLoadFailed();
  } catch (const LoadFailed&) {
  }
  return 0;
}

int FuzzModule(const char* name, const uint8_t* data, std::size_t size) {
  // Each target loads its own format alone, whatever the others would take.
  static const RegisteredFormat& format = RegisteredFormatNamed(name);
  static const unsigned decodeRatio = DecodeRatio(name);
  if (size == 0) return 0;  // a memory stream needs a block
  QINPUT_MEMORY stream(data, size);
  // Probe never ends the process: no driver for a stream the format rejects.
  if (!format.format->Probe(&stream)) return 0;
  const uint64_t target = MemoryTarget(static_cast<uint64_t>(size) * decodeRatio);

  // Both styles are fuzzed; the length's parity picks one without changing
  // the bytes the loader sees.
  const PlayStyle style = (size & 1) ? PlayStyle::kAccurate : PlayStyle::kPlayer;
  auto driver = std::make_unique<QDRIVER_MIXER>();
  driver->voiceCount = 32;
  driver->Init();
  LoadedSong loaded;
  bool failed = false;
  load_region::Open();
  try {
    loaded = LoadSongInto(*driver, stream, style, {&format, 1});
  } catch (const LoadFailed&) {
    failed = true;
  }
  if (failed) {
    CheckMemory(target, "a failed load");
    load_region::Close(true);  // the driver's slots point at freed blocks now
    return 0;
  }
  PlayInEveryMode(*loaded.song, *driver, kTicksPerMode);
  loaded.song.reset();
  driver->Exit();
  CheckMemory(target, "loading and playing");
  load_region::Close(false);
  return 0;
}
