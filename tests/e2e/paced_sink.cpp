// A sound card stand-in for the end-to-end tests: reads PCM from standard
// input at a steady byte rate, as a device plays it, and keeps a status
// file with the bytes taken so far and when it last took a byte that was not
// silence (CLOCK_REALTIME nanoseconds, comparable with `date +%s%N`).
//
//   paced_sink BYTES_PER_SECOND STATUS_FILE
//
// The status file holds "BYTES LAST_SOUND_NS" and is replaced whole. The
// input pipe is made as small as the system allows, so that little sound
// waits in it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

int64_t Nanoseconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void WriteStatus(const std::string& path, uint64_t bytes, int64_t lastSound) {
  std::string temporary = path + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "w");
  if (!out) return;
  std::fprintf(out, "%llu %lld\n", static_cast<unsigned long long>(bytes),
               static_cast<long long>(lastSound));
  std::fclose(out);
  std::rename(temporary.c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BYTES_PER_SECOND STATUS_FILE\n", argv[0]);
    return 2;
  }
  double rate = std::atof(argv[1]);
  if (rate <= 0) return 2;
  std::string status = argv[2];
  fcntl(STDIN_FILENO, F_SETPIPE_SZ, 4096);
  // Pieces of 5 ms.
  size_t piece = static_cast<size_t>(rate / 200) & ~static_cast<size_t>(3);
  if (piece < 4) piece = 4;
  std::vector<unsigned char> buffer(piece);
  uint64_t total = 0;
  int64_t lastSound = 0;
  int64_t start = Nanoseconds(CLOCK_MONOTONIC);
  WriteStatus(status, 0, 0);
  for (ssize_t n; (n = read(STDIN_FILENO, buffer.data(), buffer.size())) > 0;) {
    total += static_cast<uint64_t>(n);
    // Silence is all zero bytes (16-bit signed output).
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i]) {
        lastSound = Nanoseconds(CLOCK_REALTIME);
        break;
      }
    WriteStatus(status, total, lastSound);
    int64_t due = start + static_cast<int64_t>(static_cast<double>(total) / rate * 1e9);
    int64_t wait = due - Nanoseconds(CLOCK_MONOTONIC);
    if (wait > 0) {
      timespec pause = {static_cast<time_t>(wait / 1000000000),
                        static_cast<long>(wait % 1000000000)};
      nanosleep(&pause, nullptr);
    }
  }
  WriteStatus(status, total, lastSound);
  return 0;
}
