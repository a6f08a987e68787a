// A load error ends the process by design, which must not end the fuzzer.
// So the load is tried first in a child process: when it ends with an error
// the child hands its coverage counters back through shared memory and the
// parent takes them as its own. Otherwise (it loaded, or crashed) the parent
// loads and plays the input itself, where libFuzzer sees a crash, a hang or
// a leak as usual. Nothing is unwound, so nothing can leak on the error path.
#include "fuzz/fuzz_module.h"

#include <sanitizer/allocator_interface.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "formats/registry.h"
#include "input/fatal.h"
#include "input/qinput_memory.h"
#include "mixer/qdriver_mixer.h"
#include "module/module_format.h"
#include "module/qmodule.h"
#include "tests/robustness/format_table.h"
#include "tests/support/play_through.h"

// The inline 8-bit coverage counters of the instrumented code, as the
// linker lays them out.
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

namespace {

constexpr int kTicksPerMode = 250;

// Exit statuses of the child.
enum : int { kChildLoaded = 0, kChildFailed = 71, kChildOverMemory = 72 };

uint8_t* sharedCounters = nullptr;
std::size_t counterBytes = 0;

// Heap accounting while a load or a playback runs.
std::atomic<bool> counting{false};
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};
uint64_t memoryTarget = 0;

void OnMalloc(const volatile void*, std::size_t size) {
  if (!counting.load(std::memory_order_relaxed)) return;
  const int64_t live = liveBytes += static_cast<int64_t>(size);
  int64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
}

void OnFree(const volatile void* pointer) {
  if (!counting.load(std::memory_order_relaxed) || !pointer) return;
  liveBytes -= static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(pointer)));
}

void StartCounting(uint64_t target) {
  memoryTarget = target;
  liveBytes = 0;
  peakBytes = 0;
  counting = true;
}

bool OverTarget() { return static_cast<uint64_t>(peakBytes.load()) > memoryTarget; }

[[noreturn]] void EndFailedChild() {
  counting = false;
  if (sharedCounters) std::memcpy(sharedCounters, __start___sancov_cntrs, counterBytes);
  _exit(OverTarget() ? kChildOverMemory : kChildFailed);
}

[[noreturn]] void ReportMemory(const char* where) {
  std::fprintf(stderr, "==tarvex fuzz== %s took %lld bytes of heap, over the target of %llu\n",
               where, static_cast<long long>(peakBytes.load()),
               static_cast<unsigned long long>(memoryTarget));
  std::abort();
}

// The load as the player does it; only a successful one returns.
std::unique_ptr<QMODULE> Load(const ModuleFormat& format, QDRIVER_MIXER& driver,
                              QINPUT_MEMORY& stream) {
  driver.voiceCount = 32;
  driver.Init();
  return std::unique_ptr<QMODULE>(format.Create(&driver, &stream));
}

const ModuleFormat& RegisteredFormatNamed(const char* name) {
  for (const RegisteredFormat& entry : FormatRegistry)
    if (std::strcmp(entry.name, name) == 0) return *entry.format;
  std::fprintf(stderr, "no format named %s in the registry\n", name);
  std::abort();
}

// A format without robustness cases yet counts one byte per stored byte.
unsigned DecodeRatio(const char* name) {
  for (const RobustnessFormat& format : RobustnessFormats())
    if (std::strcmp(format.name, name) == 0) return format.decodeRatio;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Load errors print their message; the fuzzer's output stays readable.
  SetMessageStream(std::fopen("/dev/null", "w"));
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  const uint8_t* start = __start___sancov_cntrs;
  const uint8_t* stop = __stop___sancov_cntrs;
  if (start && stop > start) {
    counterBytes = static_cast<std::size_t>(stop - start);
    void* shared =
        mmap(nullptr, counterBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED) sharedCounters = static_cast<uint8_t*>(shared);
  }
  return 0;
}

int FuzzModule(const char* name, const uint8_t* data, std::size_t size) {
  static const ModuleFormat& format = RegisteredFormatNamed(name);
  static const unsigned decodeRatio = DecodeRatio(name);
  if (size == 0) return 0;
  QINPUT_MEMORY probe(data, size);
  // Probe never ends the process, and Create would only repeat it.
  if (!format.Probe(&probe)) return 0;
  const uint64_t target = MemoryTarget(static_cast<uint64_t>(size) * decodeRatio);

  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    SetFatalEnd(EndFailedChild);
    StartCounting(target);
    auto driver = std::make_unique<QDRIVER_MIXER>();
    QINPUT_MEMORY stream(data, size);
    std::unique_ptr<QMODULE> song = Load(format, *driver, stream);
    _exit(kChildLoaded);
  }
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0) {
  }
  if (child > 0 && WIFEXITED(status)) {
    if (WEXITSTATUS(status) == kChildFailed) {
      if (sharedCounters) std::memcpy(__start___sancov_cntrs, sharedCounters, counterBytes);
      return 0;
    }
    if (WEXITSTATUS(status) == kChildOverMemory) ReportMemory("a failed load");
  }

  StartCounting(target);
  {
    auto driver = std::make_unique<QDRIVER_MIXER>();
    QINPUT_MEMORY stream(data, size);
    std::unique_ptr<QMODULE> song = Load(format, *driver, stream);
    PlayInEveryMode(*song, *driver, kTicksPerMode);
    song.reset();
    driver->Exit();
  }
  counting = false;
  if (OverTarget()) ReportMemory("loading and playing");
  return 0;
}
