#include "device/write_behind.h"

#include <sched.h>

namespace {

// The CPUs the writer may use: the process's, but the one the mix runs on.
// False when that leaves none.
bool CpusBesides(int cpu, cpu_set_t* cpus) {
  if (sched_getaffinity(0, sizeof *cpus, cpus) != 0) return false;
  if (cpu >= 0 && cpu < CPU_SETSIZE) CPU_CLR(cpu, cpus);
  return CPU_COUNT(cpus) > 0;
}

}  // namespace

void WRITE_BEHIND::Start(std::FILE* file) {
  Finish();
  file_ = file;
  failed_ = false;
  stop_ = false;
  // With a single CPU there is nothing to gain, and no thread.
  mixCpu_ = sched_getcpu();
  cpu_set_t cpus;
  if (!CpusBesides(mixCpu_, &cpus)) return;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setaffinity_np(&attributes, sizeof cpus, &cpus) == 0)
    threaded_ = pthread_create(&thread_, &attributes, Run, this) == 0;
  pthread_attr_destroy(&attributes);
}

// Linux wakes a thread on the CPU of the thread that wakes it, where the
// two could only take turns: the writer is kept off the CPU the mix runs
// on, and moved off it again when the mix has moved (woken by the writer,
// the mix may have come onto the writer's CPU).
void WRITE_BEHIND::KeepOffTheMix() {
  const int cpu = sched_getcpu();
  if (cpu == mixCpu_) return;
  mixCpu_ = cpu;
  cpu_set_t cpus;
  if (CpusBesides(cpu, &cpus)) pthread_setaffinity_np(thread_, sizeof cpus, &cpus);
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
  if (threaded_) {
    idle_.acquire();
    KeepOffTheMix();
  }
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
    idle_.acquire();
    stop_ = true;
    handedOver_.release();
    pthread_join(thread_, nullptr);
    idle_.release();
    threaded_ = false;
  }
  file_ = nullptr;
  return !failed_;
}
