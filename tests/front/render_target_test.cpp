#include "front/render_target.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "input/fatal.h"

namespace {

class RenderTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvex-target.XXXXXX";
    dir = mkdtemp(pattern);
    std::ofstream(dir + "/song.mod") << "module";
    std::ofstream(dir + "/old.wav") << "old";
    module = std::fopen((dir + "/song.mod").c_str(), "rb");
  }
  void TearDown() override {
    std::fclose(module);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  TargetKind Kind(const std::string& path) { return ClassifyTarget(path.c_str(), fileno(module)); }
  // The directory iterator leaves out "." and "..", so a fresh folder counts 2. Comparing with 2
  // finds a leftover file under any name.
  int Entries() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }

  std::string dir;
  std::FILE* module = nullptr;
};

TEST_F(RenderTargetTest, Kinds) {
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(link((dir + "/song.mod").c_str(), (dir + "/hard.mod").c_str()), 0);
  // The hard link shares the module's inode under another name, and the symbolic link resolves to
  // it, so comparing path texts would miss both.
  ASSERT_EQ(symlink("song.mod", (dir + "/soft.mod").c_str()), 0);
  struct Case {
    std::string path;
    TargetKind kind;
  };
  const Case cases[] = {
      {"-", TargetKind::kStandardOutput},
      {dir + "/song.mod", TargetKind::kSameAsModule},
      {dir + "/./song.mod", TargetKind::kSameAsModule},
      {dir + "/hard.mod", TargetKind::kSameAsModule},
      {dir + "/soft.mod", TargetKind::kSameAsModule},
      {"/dev/null", TargetKind::kDirect},
      {dir + "/pipe", TargetKind::kDirect},
      {dir + "/old.wav", TargetKind::kReplace},
      {dir + "/new.wav", TargetKind::kCreate},
  };
  for (const Case& c : cases) EXPECT_EQ(Kind(c.path), c.kind) << c.path;
}

TEST_F(RenderTargetTest, ReplacesOnlyOnCommitAndKeepsTheMode) {
  std::string old = dir + "/old.wav";
  // 0640 differs from the 0644 a new file gets under the common umask 022, so a mode that is not
  // carried over shows.
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  {
    RenderTarget target;
    target.Prepare(old.c_str(), module);
    std::string written = target.WritePath();
    EXPECT_NE(written, old);
    EXPECT_EQ(std::filesystem::path(written).parent_path(), std::filesystem::path(dir));
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before Commit runs.
    std::ofstream(written) << "new";
    EXPECT_EQ(std::ifstream(old).rdbuf()->sgetc(), 'o') << "replaced before the commit";
    target.Commit();
  }
  std::string content;
  std::ifstream(old) >> content;
  EXPECT_EQ(content, "new");
  struct stat info;
  ASSERT_EQ(stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 2);  // song.mod, old.wav
}

TEST_F(RenderTargetTest, AnUncommittedRenderLeavesNothing) {
  // The first name exists already and the second does not, so both the replacing and the creating
  // path are abandoned. The inner block ends the target's life before the folder is examined.
  for (const char* name : {"old.wav", "new.wav"}) {
    {
      RenderTarget target;
      target.Prepare((dir + "/" + name).c_str(), module);
      std::ofstream(target.WritePath()) << "half a render";
    }
    std::string content;
    std::ifstream(dir + "/old.wav") >> content;
    EXPECT_EQ(content, "old") << name;
    EXPECT_EQ(Entries(), 2) << name;
  }
}

// A link to the target is followed, through a chain and where it dangles:
// the file it names is replaced or created, the links stay links. A
// relative link is read from its own folder.
TEST_F(RenderTargetTest, RendersThroughSymbolicLinks) {
  std::filesystem::create_directory(dir + "/sub");
  struct Link {
    const char* name;
    std::string to;
  };
  const Link links[] = {
      {"link.wav", "old.wav"},
      {"dangling.wav", "made.wav"},
      {"chain.wav", "sub/step.wav"},
      {"sub/step.wav", "../made-by-chain.wav"},
      {"absolute.wav", dir + "/sub/made-absolute.wav"},
  };
  for (const Link& link : links)
    ASSERT_EQ(symlink(link.to.c_str(), (dir + "/" + link.name).c_str()), 0) << link.name;
  struct Case {
    const char* link;
    const char* file;
  };
  const Case cases[] = {
      {"link.wav", "old.wav"},
      {"dangling.wav", "made.wav"},
      {"chain.wav", "made-by-chain.wav"},
      {"absolute.wav", "sub/made-absolute.wav"},
  };
  for (const Case& c : cases) {
    {
      RenderTarget target;
      target.Prepare((dir + "/" + c.link).c_str(), module);
      std::ofstream(target.WritePath()) << "new";
      target.Commit();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + c.link)) << c.link;
    std::string content;
    std::ifstream(dir + "/" + c.file) >> content;
    EXPECT_EQ(content, "new") << c.link;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/sub/step.wav"));
  // No temporary is left: song.mod, old.wav, made.wav, made-by-chain.wav,
  // sub and four links.
  EXPECT_EQ(Entries(), 9);
}

// A loop of links is refused, not followed forever nor replaced by a file.
TEST_F(RenderTargetTest, ALoopOfLinksIsRefused) {
  ASSERT_EQ(symlink("self.wav", (dir + "/self.wav").c_str()), 0);
  ASSERT_EQ(symlink("b.wav", (dir + "/a.wav").c_str()), 0);
  ASSERT_EQ(symlink("c.wav", (dir + "/b.wav").c_str()), 0);
  ASSERT_EQ(symlink("b.wav", (dir + "/c.wav").c_str()), 0);
  for (const char* name : {"self.wav", "a.wav"}) {
    std::string path = dir + "/" + name;
    EXPECT_EXIT(
        {
          SetMessageStream(stderr);
          RenderTarget target;
          target.Prepare(path.c_str(), module);
        },
        ::testing::ExitedWithCode(255),
        "^Error: '" + path + "' leads into a loop of symbolic links\n$");
    EXPECT_TRUE(std::filesystem::is_symlink(path)) << name;
  }
  EXPECT_EQ(Entries(), 6);
}

// Another user's link in a sticky, world-writable folder is not followed,
// as the kernel would not follow it either: it could steer the render onto
// any file of ours. Our own link there is followed.
TEST_F(RenderTargetTest, AnotherUsersLinkInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
  std::string shared = dir + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  std::string theirs = shared + "/theirs.wav";
  std::string ours = shared + "/ours.wav";
  ASSERT_EQ(symlink("../old.wav", theirs.c_str()), 0);
  ASSERT_EQ(lchown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(symlink("../old.wav", ours.c_str()), 0);
  EXPECT_EXIT(
      {
        SetMessageStream(stderr);
        RenderTarget target;
        target.Prepare(theirs.c_str(), module);
      },
      ::testing::ExitedWithCode(255),
      "^Error: '" + theirs +
          "' leads through another user's symbolic link in a shared folder, "
          "which is not followed\n$");
  {
    RenderTarget target;
    target.Prepare(ours.c_str(), module);
    std::ofstream(target.WritePath()) << "new";
    target.Commit();
  }
  std::string content;
  std::ifstream(dir + "/old.wav") >> content;
  EXPECT_EQ(content, "new");
}

// True when `text` holds whole UTF-8 characters only.
bool WholeCharacters(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Every name the folder takes can be rendered to: where ".NAME.tarvex-XXXXXX"
// would be too long, the temporary name is shortened, between characters.
TEST_F(RenderTargetTest, NamesUpToTheFoldersLimitWork) {
  const size_t nameMax = static_cast<size_t>(pathconf(dir.c_str(), _PC_NAME_MAX));
  ASSERT_GE(nameMax, 255u);
  std::string e = "\xC3\xA9";  // é
  std::string ees;
  while (ees.size() + 2 <= nameMax) ees += e;
  const std::string names[] = {
      std::string(nameMax - 15, 'a'),  // the longest that needs no shortening
      std::string(nameMax - 14, 'a'),
      std::string(nameMax - 5, 'a') + ".flac",
      "a" + ees,
      ees,  // a cut would fall inside an é
  };
  std::string previous;
  for (const std::string& name : names) {
    SCOPED_TRACE(name.size());
    {
      RenderTarget target;
      target.Prepare((dir + "/" + name).c_str(), module);
      std::string temporary = std::filesystem::path(target.WritePath()).filename();
      EXPECT_LE(temporary.size(), nameMax);
      ASSERT_GT(temporary.size(), 15u);
      EXPECT_EQ(temporary[0], '.');
      EXPECT_EQ(temporary.substr(temporary.size() - 14, 8), ".tarvex-");
      EXPECT_TRUE(WholeCharacters(temporary.substr(0, temporary.size() - 14)));
      if (name.size() + 15 <= nameMax) {
        EXPECT_EQ(temporary, "." + name + temporary.substr(temporary.size() - 14));
      }
      // Long names that begin alike keep patterns of their own.
      EXPECT_NE(temporary.substr(0, temporary.size() - 6), previous);
      previous = temporary.substr(0, temporary.size() - 6);
      std::ofstream(target.WritePath()) << "new";
      target.Commit();
    }
    std::string content;
    std::ifstream(dir + "/" + name) >> content;
    EXPECT_EQ(content, "new");
    std::filesystem::remove(dir + "/" + name);
  }
}

// What a killed render left (an unlocked file of the target's pattern) is
// removed by the next render of that target; nothing else is: not a live
// render's file, another target's, another user's, nor other kinds of files
// or names that only look alike.
TEST_F(RenderTargetTest, LeftoversOfKilledRendersAreRemoved) {
  const std::string start = dir + "/.old.wav.tarvex-";
  auto make = [](const std::string& path) { std::ofstream(path) << "half a render"; };
  make(start + "Stale1");
  make(start + "Held12");
  int held = open((start + "Held12").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  std::vector<std::string> kept = {".old.wav.tarvex-Held12"};
  for (const char* name :
       {".old.wav.tarvex-Short", ".old.wav.tarvex-Long123", ".old.wav.tarvex-Dash-1",
        ".new.wav.tarvex-Other1", "old.wav.tarvex-NoDot1", ".old.wav.tarvex-Stale1.wav"}) {
    make(dir + "/" + name);
    kept.push_back(name);
  }
  ASSERT_EQ(symlink("gone", (start + "Link12").c_str()), 0);
  ASSERT_EQ(mkfifo((start + "Fifo12").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((start + "Dir123").c_str(), 0700), 0);
  kept.insert(kept.end(),
              {".old.wav.tarvex-Link12", ".old.wav.tarvex-Fifo12", ".old.wav.tarvex-Dir123"});
  if (geteuid() == 0) {
    make(start + "Theirs");
    ASSERT_EQ(chown((start + "Theirs").c_str(), 65534, 65534), 0);
    kept.push_back(".old.wav.tarvex-Theirs");
  }
  {
    RenderTarget target;
    target.Prepare((dir + "/old.wav").c_str(), module);
    EXPECT_FALSE(std::filesystem::exists(start + "Stale1"));
    for (const std::string& name : kept)
      EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + name) ||
                  std::filesystem::exists(dir + "/" + name))
          << name;
    // Its own file is held: a render starting now leaves it alone.
    int own = open(target.WritePath(), O_RDONLY);
    EXPECT_NE(flock(own, LOCK_EX | LOCK_NB), 0);
    close(own);
  }
  close(held);
  EXPECT_EQ(Entries(), 2 + static_cast<int>(kept.size()));

  // A long name's shortened pattern is its own too.
  const std::string longName = dir + "/" + std::string(250, 'x');
  std::string patterns[2];
  for (int i = 0; i < 2; ++i) {
    RenderTarget target;
    target.Prepare((longName + char('1' + i)).c_str(), module);
    patterns[i] = target.WritePath();
    patterns[i].resize(patterns[i].size() - 6);
  }
  make(patterns[0] + "Stale1");
  make(patterns[1] + "Stale1");
  RenderTarget target;
  target.Prepare((longName + '1').c_str(), module);
  EXPECT_FALSE(std::filesystem::exists(patterns[0] + "Stale1"));
  EXPECT_TRUE(std::filesystem::exists(patterns[1] + "Stale1"));
}

TEST_F(RenderTargetTest, NonRegularTargetsAreWrittenDirectly) {
  RenderTarget target;
  target.Prepare("/dev/null", module);
  EXPECT_STREQ(target.WritePath(), "/dev/null");
  target.Commit();
  struct stat info;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}  // namespace
