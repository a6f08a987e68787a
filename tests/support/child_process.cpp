#include "tests/support/child_process.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "input/fatal.h"

namespace {

// VmRSS of this process in KiB, or 0.
long ResidentKiB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

}  // namespace

ChildResult RunInChild(const std::function<int()>& body, unsigned timeLimitSeconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {-1, "pipe failed"};
  // The child notes its resident size on entry here; its peak comes back
  // with its exit (a fork inherits the parent's pages, so only the growth
  // belongs to the body).
  void* shared =
      mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return {-1, "mmap failed"};
  long* startKiB = static_cast<long*>(shared);
  *startKiB = 0;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    SetMessageStream(fdopen(pipeEnds[1], "w"));
    *startKiB = ResidentKiB();
    if (timeLimitSeconds) alarm(timeLimitSeconds);
    const int code = body();
    std::fflush(nullptr);
    _exit(code);
  }
  close(pipeEnds[1]);
  std::string output;
  char text[256];
  ssize_t got;
  while ((got = read(pipeEnds[0], text, sizeof text)) > 0) output.append(text, got);
  close(pipeEnds[0]);
  int status = 0;
  rusage usage;
  std::memset(&usage, 0, sizeof usage);
  wait4(child, &status, 0, &usage);
  ChildResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status), output};
  result.peakKiB = usage.ru_maxrss > *startKiB ? usage.ru_maxrss - *startKiB : 0;
  munmap(shared, sizeof(long));
  return result;
}
