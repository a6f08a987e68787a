/*
 * Renders through the WAV driver without starting a sound and checks the bytes that come out,
 * header fields above all. The first test writes a file in four modes and reads it back once Exit
 * has returned, since the sizes in the header depend on how much was rendered. The second sends
 * the output to a FIFO and looks at what its reader received. Le32 and Le16 pick the little-endian
 * fields out of the bytes.
 */
#include "device/qdriver_wav.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mixer/flags.h"
#include "tests/device/fifo_reader.h"

namespace {

// The caller makes sure that four bytes exist at this offset. The top byte is widened before its
// shift, as 0x80 and above would not fit an int once shifted by 24.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}
uint32_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8;
}

TEST(QdriverWav, HeaderDescribesWhatWasWritten) {
  struct ModeCase {
    unsigned mode;
    uint32_t channels;
    uint32_t bits;
  };
  const ModeCase cases[] = {
      {MODE_16BIT | MODE_STEREO, 2, 16}, {MODE_16BIT, 1, 16}, {MODE_STEREO, 2, 8}, {0, 1, 8}};
  std::string path = ::testing::TempDir() + "qdriver_wav_" + std::to_string(getpid()) + ".wav";
  for (const ModeCase& c : cases) {
    QDRIVER_WAV driver(path.c_str());
    driver.modeFlags = static_cast<uint16_t>(c.mode);
    driver.mixingRate = 22050;
    driver.voiceCount = 2;
    driver.Init();
    driver.PlayStart();
    driver.Render(10000);  // more than one internal buffer
    driver.Update();
    uint32_t frameBytes = c.channels * c.bits / 8;
    // Update adds 4096 bytes' worth of frames: 1024 at 4 bytes a frame, 11024 in all, but 4096 in
    // 8-bit mono, 14096 in all.
    uint32_t frames = 10000 + 4096 / frameBytes;
    EXPECT_EQ(driver.FramesWritten(), frames);
    driver.PlayStop();
    driver.Exit();

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    uint32_t dataBytes = frames * frameBytes;
    ASSERT_EQ(file.size(), 44 + dataBytes) << "mode " << c.mode;
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36.
    EXPECT_EQ(Le32(file, 4), 36 + dataBytes);
    EXPECT_EQ(Le32(file, 16), 16u);
    EXPECT_EQ(Le16(file, 20), 1u);
    EXPECT_EQ(Le16(file, 22), c.channels);
    EXPECT_EQ(Le32(file, 24), 22050u);
    EXPECT_EQ(Le32(file, 28), 22050u * frameBytes);
    EXPECT_EQ(Le16(file, 32), frameBytes);
    EXPECT_EQ(Le16(file, 34), c.bits);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(Le32(file, 40), dataBytes);
  }
  std::remove(path.c_str());
}

// A FIFO cannot have its header completed: the sizes it gets say "as long
// as can be", and the render still ends well.
TEST(QdriverWav, AnOutputThatCannotSeekGetsAStreamingHeader) {
  FifoReader fifo(::testing::TempDir() + "qdriver_wav_" + std::to_string(getpid()) + ".fifo");
  ASSERT_TRUE(fifo.Made());
  QDRIVER_WAV driver(fifo.Path());
  driver.modeFlags = MODE_16BIT | MODE_STEREO;
  driver.voiceCount = 1;
  driver.Init();
  driver.PlayStart();
  driver.Render(1000);
  driver.Exit();
  const std::vector<uint8_t>& file = fifo.Received();
  ASSERT_EQ(file.size(), 44u + 4000u);
  // The header promises the driver's full capacity, here in bytes at 4 a frame, and not the 4000
  // bytes that came.
  uint32_t dataBytes = static_cast<uint32_t>(driver.FrameCapacity() * 4);
  EXPECT_EQ(Le32(file, 40), dataBytes);
  EXPECT_EQ(Le32(file, 4), dataBytes + 36);
}

}  // namespace
