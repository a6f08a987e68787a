// Plays every module of a corpus folder (TARVEX_CORPUS, searched
// recursively) for 30 seconds through the real mixer and checks that it is
// not silent. Each file runs in a child process: load errors end the process,
// and a crash or hang must not take the other files with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/load_song.h"
#include "input/fatal.h"
#include "input/qinput_file.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "module/qmodule.h"
#include "tests/support/child_process.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kSeconds = 30;
constexpr int kChildTimeLimit = 300;  // seconds; a hang ends the child

// Exit codes of a child.
enum : int { kSounded = 0, kSilent = 3, kUnknownFormat = 4 };

std::vector<std::string> CorpusFiles(const char* root) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

int Render(const std::string& path, uint16_t modeFlags) {
  QINPUT_FN stream(path.c_str());
  auto driver = std::make_unique<QDRIVER_MIXER>();
  driver->mixingRate = kRate;
  driver->modeFlags = modeFlags;
  driver->voiceCount = 32;
  driver->Init();
  LoadedSong loaded = LoadSongInto(*driver, stream);
  if (!loaded.song) return kUnknownFormat;
  QMODULE* song = loaded.song.get();
  driver->PlayStart();
  song->Start();
  constexpr uint32_t kBlock = 4096;
  std::vector<int16_t> buffer(kBlock * 2);
  bool sounded = false;
  for (uint32_t done = 0; done < kRate * kSeconds; done += kBlock) {
    driver->FillFrames(buffer.data(), kBlock);
    for (int16_t value : buffer) sounded |= value != 0;
  }
  song->Stop();
  driver->PlayStop();
  loaded.song.reset();
  driver->Exit();
  return sounded ? kSounded : kSilent;
}

ChildResult RenderInChild(const std::string& path, uint16_t modeFlags) {
  return RunInChild([&] { return Render(path, modeFlags); }, kChildTimeLimit);
}

TEST(CorpusSmoke, EveryModulePlaysAudibly) {
  const char* root = std::getenv("TARVEX_CORPUS");
  if (!root || !*root) GTEST_SKIP() << "TARVEX_CORPUS is not set";
  const std::vector<std::string> files = CorpusFiles(root);
  ASSERT_FALSE(files.empty()) << "no files under " << root;
  int played = 0;
  for (size_t i = 0; i < files.size(); i++) {
    // Every third file also exercises the click-free path.
    uint16_t mode = MODE_16BIT | MODE_STEREO | MODE_INTERPOLATE;
    if (i % 3 == 2) mode |= MODE_NOCLICK;
    const ChildResult result = RenderInChild(files[i], mode);
    if (result.status == kUnknownFormat) {
      // Every format of the corpus plays now.
      ADD_FAILURE() << files[i] << ": not recognised";
      continue;
    }
    played++;
    EXPECT_EQ(result.status, kSounded)
        << files[i] << (result.status == kSilent ? ": silent" : ": failed") << " "
        << result.output;
  }
  std::printf("%d files played\n", played);
}

}  // namespace
