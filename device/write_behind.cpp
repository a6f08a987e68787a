#include "device/write_behind.h"

#include <sched.h>

namespace {

// Linux places a thread that another wakes on the waker's CPU, where the
// two could only take turns: the writer is kept off the CPU the mix runs
// on. With a single CPU there is nothing to gain, and no thread.
bool KeepOffThisCpu(pthread_attr_t* attributes) {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 2) return false;
  const int here = sched_getcpu();
  if (here >= 0 && here < CPU_SETSIZE) CPU_CLR(here, &cpus);
  return pthread_attr_setaffinity_np(attributes, sizeof cpus, &cpus) == 0;
}

// The mix waits for the writer without sleeping, for up to a millisecond
// or two: woken by the writer, Linux would move it onto the writer's CPU,
// and the two would take turns from then on. A writer held up for longer
// (a pipe that is read slowly) lets it sleep.
constexpr int kWaitSpins = 1 << 15;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void WRITE_BEHIND::WaitIdle() {
  for (int spin = 0; spin < kWaitSpins; ++spin) {
    if (idle_.try_acquire()) return;
    Pause();
  }
  idle_.acquire();
}

void WRITE_BEHIND::Start(std::FILE* file) {
  Finish();
  file_ = file;
  failed_ = false;
  stop_ = false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (KeepOffThisCpu(&attributes))
    threaded_ = pthread_create(&thread_, &attributes, Run, this) == 0;
  pthread_attr_destroy(&attributes);
}

bool WRITE_BEHIND::WriteNow() {
  if (std::fwrite(data_, 1, bytes_, file_) != bytes_) failed_ = true;
  return !failed_;
}

void* WRITE_BEHIND::Run(void* self) {
  auto* writer = static_cast<WRITE_BEHIND*>(self);
  for (;;) {
    writer->handedOver_.acquire();
    if (writer->stop_) return nullptr;
    writer->WriteNow();
    writer->idle_.release();
  }
}

bool WRITE_BEHIND::Write(const void* data, std::size_t bytes) {
  if (threaded_) WaitIdle();
  // After a failure nothing more is written.
  const bool ok = file_ != nullptr && !failed_;
  data_ = data;
  bytes_ = bytes;
  if (!threaded_) return ok && WriteNow();
  if (ok) {
    handedOver_.release();
  } else {
    idle_.release();
  }
  return ok;
}

bool WRITE_BEHIND::Finish() {
  if (threaded_) {
    WaitIdle();
    stop_ = true;
    handedOver_.release();
    pthread_join(thread_, nullptr);
    idle_.release();
    threaded_ = false;
  }
  file_ = nullptr;
  return !failed_;
}
