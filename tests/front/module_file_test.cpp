#include "front/module_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// What a pipe carrying `bytes` copies to, read back from the copy's start.
struct Copied {
  bool ok;
  bool tooLarge;
  std::string bytes;
};

Copied CopyThroughPipe(const std::string& bytes, uint64_t limit) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  // Written from a thread: a pipe holds only so much.
  std::thread writer([&] {
    for (size_t at = 0; at < bytes.size();) {
      ssize_t n = write(ends[1], bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<size_t>(n);
    }
    close(ends[1]);
  });
  std::FILE* in = fdopen(ends[0], "rb");
  bool tooLarge = true;
  std::FILE* copy = SeekableCopy(in, limit, &tooLarge);
  std::fclose(in);  // a reader that gave up ends the writer's wait
  writer.join();
  Copied result{copy != nullptr, tooLarge, {}};
  if (!copy) return result;
  // Seekable: read the end first, then all of it from the start.
  EXPECT_EQ(std::fseek(copy, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(copy), static_cast<long>(bytes.size()));
  std::rewind(copy);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, copy)) > 0;)
    result.bytes.append(buffer, n);
  std::fclose(copy);
  return result;
}

TEST(SeekableCopy, HoldsAPipesBytesUpToTheLimit) {
  std::string song(300000, '\0');
  for (size_t i = 0; i < song.size(); ++i) song[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    size_t size;
    uint64_t limit;
    bool ok;
  } cases[] = {
      {0, 100, true}, {300000, 300000, true}, {300000, 299999, false}, {70000, 1 << 20, true}};
  for (const Case& c : cases) {
    Copied copied = CopyThroughPipe(song.substr(0, c.size), c.limit);
    EXPECT_EQ(copied.ok, c.ok) << c.size << " bytes, limit " << c.limit;
    EXPECT_EQ(copied.tooLarge, !c.ok) << c.size << " bytes, limit " << c.limit;
    if (c.ok) {
      EXPECT_EQ(copied.bytes, song.substr(0, c.size)) << c.size;
    }
  }
}

}  // namespace
