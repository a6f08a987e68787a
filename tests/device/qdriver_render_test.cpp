// The render collects the frames it mixes and hands them to its writer in
// large pieces that end on the output's page boundaries; the frames must
// arrive whole, in order and unchanged, whatever the requests' sizes.
#include "device/qdriver_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "mixer/flags.h"
#include "tests/device/ramp_voice.h"

namespace {

class RECORDING_RENDER : public QDRIVER_RENDER {
 public:
  RECORDING_RENDER(uint32_t leadBytes, unsigned mode) {
    leadBytes_ = leadBytes;
    modeFlags = static_cast<uint16_t>(mode);
    mixingRate = 44100;
    voiceCount = 1;
  }
  uint64_t FrameCapacity() const override { return UINT64_MAX; }
  void Exit() override {
    Flush();
    QDRIVER_RENDER::Exit();
  }
  std::vector<std::vector<uint8_t>> writes;

 protected:
  void WriteFrames(const uint8_t* data, uint32_t frames) override {
    writes.emplace_back(data, data + frames * static_cast<uint32_t>(FrameBytes()));
  }
};

std::vector<std::vector<uint8_t>> RenderInPieces(uint32_t leadBytes, unsigned mode) {
  RECORDING_RENDER render(leadBytes, mode);
  render.Init();
  render.PlayStart();
  RampVoice sound(render);
  // Requests of every size, as the render loop and Update make them; a
  // request at a tick's start begins the tick ahead, as the render loop
  // does, and carries its first frame on top of a piece.
  const uint32_t requests[] = {1, 881, 882, 30000, 7, 4096, 65536, 1, 12345, 100000, 8192, 16385};
  for (const uint32_t frames : requests) {
    if (render.TickRemaining() == 0) render.BeginTick();
    render.Render(frames);
  }
  render.Exit();
  return render.writes;
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& writes) {
  std::vector<uint8_t> bytes;
  for (const auto& write : writes) bytes.insert(bytes.end(), write.begin(), write.end());
  return bytes;
}

TEST(QdriverRender, WritesEndOnPageBoundariesAndKeepEveryFrame) {
  for (const unsigned mode : {unsigned{MODE_16BIT | MODE_STEREO}, 0u, unsigned{MODE_16BIT}}) {
    const auto unaligned = Joined(RenderInPieces(0, mode));
    ASSERT_FALSE(unaligned.empty());
    for (const uint32_t lead : {44u, 4092u}) {
      const auto writes = RenderInPieces(lead, mode);
      uint64_t end = lead;
      for (size_t i = 0; i + 1 < writes.size(); ++i) {
        end += writes[i].size();
        EXPECT_EQ(end % 4096, 0u) << "mode " << mode << ", lead " << lead << ", write " << i;
        EXPECT_GE(writes[i].size(), 60000u);
      }
      EXPECT_EQ(Joined(writes), unaligned) << "mode " << mode << ", lead " << lead;
    }
  }
}

// A lead that leaves the frames off the page grid cannot end a write on
// it; the frames still arrive whole.
TEST(QdriverRender, ALeadOffTheFrameGridStillWritesWholeFrames) {
  const unsigned mode = MODE_16BIT | MODE_STEREO;
  const auto writes = RenderInPieces(2, mode);
  for (const auto& write : writes) EXPECT_EQ(write.size() % 4, 0u);
  EXPECT_EQ(Joined(writes), Joined(RenderInPieces(0, mode)));
}

}  // namespace
