// The writer thread takes one write at a time: the caller fills the next
// buffer meanwhile, and the file must end up with every byte in order. A
// failure must reach the caller, and nothing is written after it.
#include "device/write_behind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Two buffers in turn, each refilled as soon as the write after the one it
// was handed in has been taken, as the render does.
TEST(WriteBehind, WritesEveryByteInOrder) {
  const std::string path =
      ::testing::TempDir() + "write_behind_" + std::to_string(getpid()) + ".bin";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> buffers[2];
  std::vector<uint8_t> expected;
  {
    WRITE_BEHIND writer;
    writer.Start(file);
    uint32_t value = 1;
    for (int i = 0; i < 200; ++i) {
      std::vector<uint8_t>& buffer = buffers[i % 2];
      buffer.resize(1 + (i * 7919) % 70000);  // of every size, 0-byte ones excepted
      for (uint8_t& byte : buffer) {
        value = value * 1103515245 + 12345;
        byte = static_cast<uint8_t>(value >> 24);
      }
      expected.insert(expected.end(), buffer.begin(), buffer.end());
      ASSERT_TRUE(writer.Write(buffer.data(), buffer.size()));
    }
    EXPECT_TRUE(writer.Finish());
    EXPECT_TRUE(writer.Finish());  // a second time does nothing
    // A finished writer writes nothing; the destructor has nothing to end.
    EXPECT_FALSE(writer.Write(buffers[0].data(), buffers[0].size()));
  }
  std::fclose(file);
  EXPECT_EQ(ReadFile(path), expected);
  std::remove(path.c_str());
}

// /dev/full takes the open but no byte.
TEST(WriteBehind, AFailureIsReportedAndEndsTheWrites) {
  std::FILE* file = std::fopen("/dev/full", "wb");
  ASSERT_NE(file, nullptr);
  std::setvbuf(file, nullptr, _IONBF, 0);
  WRITE_BEHIND writer;
  writer.Start(file);
  const std::vector<uint8_t> bytes(4096, 1);
  bool failed = false;
  // The failure of a write shows by the next call at the latest.
  for (int i = 0; i < 3 && !failed; ++i) failed = !writer.Write(bytes.data(), bytes.size());
  EXPECT_TRUE(failed);
  EXPECT_FALSE(writer.Write(bytes.data(), bytes.size()));
  EXPECT_FALSE(writer.Finish());
  // Started again, the writer forgets the failure.
  std::FILE* null = std::fopen("/dev/null", "wb");
  ASSERT_NE(null, nullptr);
  writer.Start(null);
  EXPECT_TRUE(writer.Write(bytes.data(), bytes.size()));
  EXPECT_TRUE(writer.Finish());
  std::fclose(null);
  std::fclose(file);
}

}  // namespace
