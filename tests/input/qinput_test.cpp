#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "formats/registry.h"
#include "input/qinput_file.h"
#include "input/fatal.h"
#include "input/qinput_memory.h"

namespace {

TEST(QInput, NumbersFollowTheStreamByteOrder) {
  const unsigned char bytes[] = {0x12, 0x34, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE};
  QINPUT_MEMORY in(bytes, sizeof bytes);
  EXPECT_EQ(in.ReadWord(), 0x1234);  // big-endian until told otherwise
  in.SetLittleEndian(1);
  EXPECT_EQ(in.ReadWord(), 0x3412);
  EXPECT_EQ(in.ReadDword(), 0x04030201u);
  EXPECT_EQ(in.ReadSignedWord(), -257);
}

TEST(QInput, ArrayReadersSwapEachElementAndReportTheEnd) {
  const unsigned char bytes[] = {0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03};
  QINPUT_MEMORY in(bytes, sizeof bytes);
  uint16_t words[2];
  EXPECT_EQ(in.ReadWords(words, 2), 1);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[1], 2);
  EXPECT_EQ(in.ReadWords(words, 0), 1);  // reads nothing
  uint32_t dword;
  EXPECT_EQ(in.ReadDwords(&dword, 1), 0);  // now at the end
  EXPECT_EQ(dword, 3u);
}

TEST(QInput, ReadTextTurnsNulIntoSpaceAndTerminates) {
  const unsigned char bytes[] = {0x41, 0x00, 0x42};
  QINPUT_MEMORY in(bytes, sizeof bytes);
  char text[4];
  std::memset(text, 'x', sizeof text);
  in.ReadText(text, 3);
  EXPECT_EQ(std::memcmp(text, "A B\0", 4), 0);
}

TEST(QInputMemory, SeekClampsToTheBlock) {
  const unsigned char bytes[] = {1, 2, 3, 4};
  QINPUT_MEMORY in(bytes, sizeof bytes);
  in.Seek(10, 0);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(in.GetByte(), 0);
  EXPECT_EQ(in.Tell(), 4);
  in.Seek(10, 2);
  EXPECT_EQ(in.Tell(), 0);
  in.Seek(1, 0);
  in.Seek(1, 7);  // unknown origin: unchanged
  EXPECT_EQ(in.Tell(), 1);
  in.Seek(-5, 1);
  EXPECT_EQ(in.Tell(), 0);
  in.Seek(1, 2);
  EXPECT_EQ(in.GetByte(), 4);
}

TEST(QInputMemory, ReadPastTheEndYieldsZeros) {
  const unsigned char bytes[] = {7};
  QINPUT_MEMORY in(bytes, sizeof bytes);
  unsigned char out[3] = {9, 9, 9};
  EXPECT_EQ(in.Read(out, 3), 0);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
}

// Both file streams over a named file holding "AB".
class QInputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite("AB", 1, 2, file);
    std::fclose(file);
    file_ = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(file_, nullptr);
  }
  void TearDown() override {
    std::fclose(file_);
    std::remove(path_.c_str());
  }

  // The end is seen only after a read has tried to go past it.
  static void CheckEnd(QINPUT& in) {
    in.Seek(1, 0);
    unsigned char byte = 0;
    EXPECT_EQ(in.Read(&byte, 1), 1);  // ends exactly at the last byte
    EXPECT_EQ(byte, 'B');
    EXPECT_EQ(in.GetByte(), -1);
    EXPECT_TRUE(in.Eof());
    in.Rewind();
    EXPECT_FALSE(in.Eof());
    EXPECT_EQ(in.Tell(), 0);
  }
  // Past the end, text stores FFh and arrays keep their tail.
  static void CheckPastTheEnd(QINPUT& in) {
    char text[4];
    EXPECT_EQ(in.ReadText(text, 3), 0);
    EXPECT_EQ(static_cast<unsigned char>(text[2]), 0xFF);
    in.Rewind();
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_EQ(in.Read(out, 4), 0);
    EXPECT_EQ(out[1], 'B');
    EXPECT_EQ(out[2], 9);
    in.Seek(-1, 2);
    EXPECT_EQ(in.GetByte(), 'B');
  }

  // One file per run: test processes run side by side.
  std::string path_ = ::testing::TempDir() + "qinput_" + std::to_string(getpid()) + ".bin";
  std::FILE* file_ = nullptr;
};

TEST_F(QInputFileTest, OverAnOpenFile) {
  QINPUT_FP in(file_);
  CheckEnd(in);
  CheckPastTheEnd(in);
}

TEST_F(QInputFileTest, OverAFileOpenedByName) {
  QINPUT_FN in(path_.c_str());
  CheckEnd(in);
  CheckPastTheEnd(in);
}

TEST_F(QInputFileTest, SizeKeepsThePosition) {
  QINPUT_FP in(file_);
  in.Seek(1, 0);
  EXPECT_EQ(in.Size(), 2);
  EXPECT_EQ(in.Tell(), 1);
  unsigned char block[3] = {};
  QINPUT_MEMORY memory(block, sizeof block);
  EXPECT_EQ(memory.Size(), 3);
  EXPECT_EQ(memory.Tell(), 0);
}

// A directory opens as a file, but every read of it fails. A failed read is
// the end of the stream, for good: nothing a reader returns was made up of
// bytes that were never read, and no probe takes the stream.
TEST(QInputReadError, CountsAsTheEndOfTheStream) {
  std::FILE* directory = std::fopen(::testing::TempDir().c_str(), "rb");
  ASSERT_NE(directory, nullptr);
  QINPUT_FP in(directory);
  unsigned char bytes[4] = {7, 7, 7, 7};
  EXPECT_EQ(in.Read(bytes, 4), 0);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(in.GetByte(), -1);
  in.Rewind();
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(IdentifyFormat(&in), nullptr);
  std::fclose(directory);

  QINPUT_FN byName(::testing::TempDir().c_str());
  char text[5];
  EXPECT_EQ(byName.ReadText(text, 4), 0);
  EXPECT_EQ(IdentifyFormat(&byName), nullptr);
}

TEST(QInputDeath, ConstructorsRejectMissingSources) {
  EXPECT_EXIT(QINPUT_MEMORY(nullptr, 4), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(QINPUT_FP(nullptr), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(QINPUT_FN(nullptr), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(QINPUT_FN("/nonexistent/tarvex"), ::testing::ExitedWithCode(255), "");
}

TEST(QInputDeath, MessagesAreTheSystemsOwn) {
  // Death tests see stderr only, so route the message there to check it.
  EXPECT_EXIT(
      {
        SetMessageStream(stderr);
        QINPUT_FN("/nonexistent/tarvex");
      },
      ::testing::ExitedWithCode(255), "^Error: Can't open file\n$");
  EXPECT_EXIT(
      {
        SetMessageStream(stderr);
        QINPUT_MEMORY(nullptr, 1);
      },
      ::testing::ExitedWithCode(255), "Error: NULL memory pointer passed to QINPUT_MEMORY");
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define TARVEX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEX_ASAN 1
#endif
#endif

// Containers cannot report a failed allocation without exceptions; the
// player ends with the usual message instead of an abort.
TEST(FatalDeath, AnAllocationThatCannotBeHadIsOutOfMemory) {
#ifdef TARVEX_ASAN
  GTEST_SKIP() << "AddressSanitizer's allocator reports such a request itself";
#else
  EXPECT_EXIT(
      {
        SetMessageStream(stderr);
        ExitWhenOutOfMemory();
        // Called as a function, so that no compiler leaves the request out.
        volatile std::size_t size = std::size_t{1} << 62;
        void* huge = ::operator new(size);
        std::fprintf(stderr, "%p", huge);
      },
      ::testing::ExitedWithCode(255), "^Error: Out of memory\n$");
#endif
}
