// Writes busy songs for whole-process timings (tools/bench-peers.sh): MODs
// of 4, 8, 16 and 32 channels, S3Ms of 16 channels with 8- and 16-bit
// samples and ITs of 16 channels with new-note actions and envelopes, with
// and without resonant filters, each a little over a minute long.
//   make_bench_songs DIRECTORY
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/busy_songs.h"

namespace {

constexpr int kOrders = 9;  // 69 seconds

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::string directory = argv[1];
  struct Song {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Song songs[] = {
      {"bench-4ch.mod", BusyMod(4, "M.K.", kOrders)},
      {"bench-8ch.mod", BusyMod(8, "8CHN", kOrders)},
      {"bench-16ch.mod", BusyMod(16, "16CH", kOrders)},
      {"bench-32ch.mod", BusyMod(32, "32CH", kOrders)},
      {"bench-16ch-8bit.s3m", BusyS3m(false, kOrders)},
      {"bench-16ch-16bit.s3m", BusyS3m(true, kOrders)},
      {"bench-16ch.it", BusyIt(false, kOrders)},
      {"bench-16ch-filters.it", BusyIt(true, kOrders)},
  };
  for (const Song& song : songs) {
    const std::string path = directory + "/" + song.name;
    if (!WriteFile(path, song.bytes)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
