// Runs the built player and checks its texts and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/mod_builder.h"

namespace {

const std::string kBanner = "Tarvex 1.00b3 Linux\nSee README.DOC for more information\n\n";
const std::string kUsage =
    "Usage: TARVEX [opts] <module.it>\n"
    "\n"
    "With the following options:\n"
    "\n"
    " -n    enable noclick mixing (default is off)\n"
    " -i    enable interpolated mixing (default is off)\n"
    " -8    output 8 bit sound (default: 16 bit)\n"
    " -m    output mono sound (default: stereo)\n"
    " -f x  set mixing rate to 'x' Hz (default: 44100)\n"
    "\n";

// A file that cannot be opened reads as an empty string, which the FIFO test relies on while it
// waits for its copy to appear.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

uint32_t Le32(const std::string& bytes, size_t at) {
  // Going through uint8_t keeps bytes from 80h up from being sign-extended into the higher ones.
  // The bytes 22h 56h 00h 00h give 5622h, which is 22050.
  auto b = [&](size_t i) { return uint32_t(static_cast<uint8_t>(bytes[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// A status of -1 marks a run that did not end by exiting; no real exit status, 0 to 255, can equal
// it.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class TarvexBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvex-front.XXXXXX";
    dir = mkdtemp(pattern);
    std::ofstream(dir + "/junk.bin") << "this is no module at all";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Runs the player in the test's folder with the given shell-quoted
  // arguments, and environment settings ("NAME=VALUE ...") when given.
  Outcome Tarvex(const std::string& arguments, const std::string& environment = "") {
    std::string command = "cd '" + dir + "' && " + environment + " '" TARVEX_BINARY "' " +
                          arguments + " >stdout 2>stderr </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir + "/stdout"),
            ReadFile(dir + "/stderr")};
  }

  // Runs the player with its standard input and output on a terminal of its
  // own (standard error stays a file); returns what the terminal showed.
  Outcome OnTerminal(const std::string& arguments) {
    // With exec the player takes over the shell's process, so the status collected below is the
    // player's own.
    std::string command = "cd '" + dir + "' && exec '" TARVEX_BINARY "' " + arguments + " 2>stderr";
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      // _exit ends the forked copy without running the test program's exit handlers or flushing
      // its buffers a second time.
      _exit(127);
    }
    std::string shown;
    char buffer[4096];
    // The output must be drained before waitpid, or a player that fills the terminal's buffer
    // would block and never exit. Once the player's side is closed, Linux reports an error rather
    // than 0, so either result ends the loop.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown, ReadFile(dir + "/stderr")};
  }

  std::string dir;
};

TEST_F(TarvexBinaryTest, UsageWithoutArgumentsOrWithoutFile) {
  for (const char* arguments : {"", "-n -i", "-f 22050"}) {
    Outcome run = Tarvex(arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.out, kBanner + kUsage) << arguments;
    EXPECT_EQ(run.err, "") << arguments;
  }
}

TEST_F(TarvexBinaryTest, HelpAddsTheRenderingOptions) {
  Outcome run = Tarvex("--help");
  EXPECT_EQ(run.status, 0);
  // An assertion, because the search below starts behind this text: the three options must appear
  // in the part that help adds.
  ASSERT_EQ(run.out.substr(0, kBanner.size() + kUsage.size()), kBanner + kUsage);
  for (const char* option : {"--output=FILE", "--time=SECONDS", "--help"})
    EXPECT_NE(run.out.find(option, kBanner.size() + kUsage.size()), std::string::npos) << option;
  EXPECT_EQ(Tarvex("-h").out, run.out);
}

// The options a text names: "-x" and "--word" after a blank, comma or bracket.
std::set<std::string> NamedOptions(const std::string& text) {
  std::set<std::string> options;
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
    // Skips a hyphen inside a word, as in "a-b", where the character before it is a letter.
    if (at > 0 && std::string(" ,([\n").find(text[at - 1]) == std::string::npos) continue;
    size_t name = text[at + 1] == '-' ? at + 2 : at + 1;
    // A lone "-" or "--" has no letter or digit after it and names no option.
    if (name >= text.size() || !std::isalnum(static_cast<unsigned char>(text[name]))) continue;
    // The name ends at the first character that is not a letter, digit or hyphen, so
    // "--output=FILE" is stored as "--output".
    size_t stop = name;
    while (stop < text.size() && isWordChar(text[stop])) ++stop;
    options.insert(text.substr(at, stop - at));
    // The loop searches from at + 1, so it goes on right behind the name and does not find the
    // hyphens inside it again.
    at = stop - 1;
  }
  return options;
}

// Roff as plain text: "\-" is a minus, "\fB" and the like change the font.
std::string PlainRoff(std::string text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
      plain += '-';
      ++i;
    } else if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'f') {
      // Together with the loop's own step this passes three characters, so "\fB\-n\fR" comes out
      // as "-n".
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// The man page's option list and --help name the same options.
TEST_F(TarvexBinaryTest, ManPageKeepsInStepWithHelp) {
  std::string page = ReadFile(TARVEX_MAN_PAGE);
  size_t from = page.find(".SH OPTIONS");
  size_t to = page.find(".SH", from + 1);
  // Must come before substr, which throws when the start is npos. A missing next heading does no
  // harm: the section then runs to the end of the page.
  ASSERT_NE(from, std::string::npos);
  std::string options = PlainRoff(page.substr(from, to - from));
  std::string help = Tarvex("--help").out;
  EXPECT_EQ(NamedOptions(options), NamedOptions(help));
  // Two empty sets would also compare equal above; these names prove that options were really
  // found.
  for (const char* option : {"-n", "-f", "--output", "-d", "--loop", "-V"})
    EXPECT_EQ(NamedOptions(help).count(option), 1u) << option;
  // If the KEYS heading is missing, the inner search gives npos and the outer one then finds
  // nothing, so the check fails as it should.
  for (const char* key : {"Enter", "space", "right", "left"})
    EXPECT_NE(page.find(key, page.find(".SH KEYS")), std::string::npos) << key;
}

TEST_F(TarvexBinaryTest, VersionAlone) {
  // The last case shows that the version option wins even with another option and a file present.
  // The output is the first banner line alone.
  for (const char* option : {"--version", "-V", "-m -V junk.bin"}) {
    Outcome run = Tarvex(option);
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.out, "Tarvex 1.00b3 Linux\n") << option;
  }
}

// An option at the end that lacks its value gets getopt's message and the
// usage; no argument before it is taken as its value.
TEST_F(TarvexBinaryTest, TrailingOptionWithoutValue) {
  std::ofstream(dir + "/a.mod") << "keep me";
  struct Case {
    const char* arguments;
    const char* complaint;
  };
  const Case cases[] = {
      {"a.mod junk.bin -o", "option requires an argument -- 'o'\n"},
      {"junk.bin -f", "option requires an argument -- 'f'\n"},
      {"junk.bin --time", "option '--time' requires an argument\n"},
  };
  for (const Case& c : cases) {
    Outcome run = Tarvex(c.arguments);
    EXPECT_EQ(run.status, 1) << c.arguments;
    EXPECT_EQ(run.out, kBanner + kUsage) << c.arguments;
    // Searched for rather than compared whole, because getopt puts the program's name in front of
    // its message.
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.err.find("valid frequency"), std::string::npos) << c.arguments;
  }
  EXPECT_EQ(ReadFile(dir + "/a.mod"), "keep me");
}

TEST_F(TarvexBinaryTest, ADirectoryIsNoModule) {
  std::filesystem::create_directory(dir + "/music");
  // Failures to open a module give status 1, while the failures reported with "Error:" in these
  // tests give 255.
  Outcome run = Tarvex("-o x.wav music/");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner + "Can't open 'music/': it is a directory, not a module file\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.wav"));
}

TEST_F(TarvexBinaryTest, RenderingTakesOneModule) {
  // The same file named twice still counts as two modules, and the count is checked before
  // junk.bin is found to be no module.
  Outcome run = Tarvex("-o x.wav junk.bin junk.bin");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, kBanner);
  EXPECT_EQ(run.err, "Rendering with -o takes exactly one module file (2 given).\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.wav"));
}

TEST_F(TarvexBinaryTest, RawOutputRefusesATerminal) {
  Outcome run = OnTerminal("-o - junk.bin");
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("Error: Standard output is a terminal"), std::string::npos) << run.err;
  // Not even the banner goes to the terminal, since with "-o -" standard output is reserved for
  // the samples.
  EXPECT_EQ(run.out, "");
}

TEST_F(TarvexBinaryTest, RejectedRates) {
  struct RateCase {
    const char* arguments;
    const char* quoted;
  };
  // 199 and 88201 lie just outside the accepted range of 200 to 88200. With several rates the
  // first bad one ends the run, so "100" is quoted and "abc" is not. "12x" fails for its number,
  // not its letter: the next test has "44100Hz" accepted.
  const RateCase cases[] = {
      {"-f 199 junk.bin", "199"}, {"-f 88201 junk.bin", "88201"},
      {"-f abc junk.bin", "abc"}, {"-f 8000 -f 100 -f abc junk.bin", "100"},
      {"-f12x junk.bin", "12x"},
  };
  for (const RateCase& c : cases) {
    Outcome run = Tarvex(c.arguments);
    EXPECT_EQ(run.status, 255) << c.arguments;
    EXPECT_EQ(run.out, kBanner) << c.arguments;
    EXPECT_EQ(run.err, std::string("'") + c.quoted + "' is not a valid frequency.\n")
        << c.arguments;
  }
}

// A missing file is reported before the sound device is touched, so these
// accepted rates all end at the file, with the system's reason.
TEST_F(TarvexBinaryTest, AcceptedRatesReachTheFile) {
  for (const char* rate : {"200", "88200", "44100Hz"}) {
    Outcome run = Tarvex(std::string("-f ") + rate + " missing.mod");
    EXPECT_EQ(run.status, 1) << rate;
    EXPECT_EQ(run.out,
              kBanner + "Can't open 'missing.mod'\n'missing.mod': No such file or directory\n")
        << rate;
    EXPECT_EQ(run.err, "") << rate;
  }
}

// With both streams in one capture, the banner still comes first.
TEST_F(TarvexBinaryTest, BannerPrecedesComplaintsOnAnotherStream) {
  // Into a file, standard output is held in a buffer while standard error is written at once, so
  // the banner has to be flushed before any complaint. Here -z draws getopt's message and "-f 1"
  // the player's own.
  std::string command =
      "cd '" + dir + "' && '" TARVEX_BINARY "' -z -f 1 junk.bin >both 2>&1 </dev/null";
  std::system(command.c_str());
  std::string both = ReadFile(dir + "/both");
  EXPECT_EQ(both.rfind(kBanner, 0), 0u) << both;
  EXPECT_NE(both.find("'1' is not a valid frequency.\n"), std::string::npos) << both;
}

TEST_F(TarvexBinaryTest, UnknownLettersAreReportedAndIgnored) {
  Outcome run = Tarvex("-z -m missing.mod");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("invalid option -- 'z'"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.substr(0, kBanner.size() + 25), kBanner + "Can't open 'missing.mod'\n");
}

// A render that fails leaves no file behind and changes no existing one.
TEST_F(TarvexBinaryTest, UnknownModuleWhenRenderingLeavesNoFile) {
  // The options are all valid and the rate is given twice, so the failure comes from the module
  // alone.
  Outcome run = Tarvex("-f 8000 -f 22050 -m -8 -o out.wav junk.bin");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, kBanner + "Error: Unknown module type\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.wav"));

  std::ofstream(dir + "/old.wav") << "keep me";
  run = Tarvex("-o old.wav junk.bin");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(ReadFile(dir + "/old.wav"), "keep me");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 4)
      << "a temporary file was left";  // junk.bin, old.wav, stdout, stderr

  // With the samples going to standard output, the banner and the error move to standard error.
  Outcome raw = Tarvex("--output=- junk.bin");
  EXPECT_EQ(raw.status, 255);
  EXPECT_EQ(raw.out, "");
  EXPECT_EQ(raw.err, kBanner + "Error: Unknown module type\n");
}

// An empty output name is refused before the module is read (this one is
// no module), not after a render into a hidden file.
TEST_F(TarvexBinaryTest, AnEmptyOutputNameIsRefusedFirst) {
  for (const char* option : {"-o ''", "--output="}) {
    Outcome run = Tarvex(std::string(option) + " junk.bin");
    EXPECT_EQ(run.status, 255) << option;
    EXPECT_EQ(run.out, kBanner + "Error: The output file name is empty\n") << option;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 3)
        << option;  // junk.bin, stdout, stderr
  }
}

TEST_F(TarvexBinaryTest, RejectedTimes) {
  // Unlike a rate, a time may not have letters after its number, so "2s" is refused. The quotes in
  // the command pass the empty value on as an empty argument.
  for (const char* time : {"abc", "-1", "2s", ""}) {
    Outcome run = Tarvex(std::string("--time='") + time + "' -o out.wav junk.bin");
    EXPECT_EQ(run.status, 255) << time;
    EXPECT_EQ(run.err, std::string("'") + time + "' is not a valid time.\n") << time;
  }
}

TEST_F(TarvexBinaryTest, NoSoundDevice) {
  struct stat info;
  if (stat("/dev/dsp", &info) == 0) GTEST_SKIP() << "this machine has a /dev/dsp";
  Outcome run = Tarvex("junk.bin");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out,
            kBanner + "Error: Cannot open sounddevice\n'/dev/dsp': No such file or directory\n");
}

// A generated four-channel MOD; skipped while no format can play it.
class TarvexRenderTest : public TarvexBinaryTest {
 protected:
  void SetUp() override {
    TarvexBinaryTest::SetUp();
    std::string command = "'" MAKE_TEST_MOD "' '" + dir + "/song.mod'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The shortest possible render is enough to learn from its exit status whether the module can
    // be played. A skip here keeps the test body from running, but TearDown still removes the
    // folder.
    Outcome probe = Tarvex("--time=0 -o probe.wav song.mod");
    if (probe.status != 0) GTEST_SKIP() << "no format plays the generated MOD yet: " << probe.out;
  }
};

TEST_F(TarvexRenderTest, WavFileHoldsTheSongOnce) {
  Outcome run = Tarvex("-f 22050 -o out.wav song.mod");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::string wav = ReadFile(dir + "/out.wav");
  // The header takes 44 bytes; without them the reads at 4, 24 and 40 would go past the string's
  // end.
  ASSERT_GT(wav.size(), 44u);
  // The RIFF size at offset 4 leaves out the first 8 bytes, and the data size at 40 leaves out the
  // whole header.
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
  EXPECT_EQ(Le32(wav, 24), 22050u);
  // One pattern of 64 rows at speed 6 is 384 ticks of 441 frames (4 bytes
  // each), and the render ends with the song.
  EXPECT_EQ(wav.size() - 44, 384u * 441 * 4);
  EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "only silence";
}

// The module file is never the output, by whatever name (here one of an
// output type); it stays intact.
TEST_F(TarvexRenderTest, TheModuleItselfIsRefusedAsOutput) {
  ASSERT_EQ(rename((dir + "/song.mod").c_str(), (dir + "/song.wav").c_str()), 0);
  std::string song = ReadFile(dir + "/song.wav");
  ASSERT_EQ(symlink("song.wav", (dir + "/link.wav").c_str()), 0);
  for (const char* target : {"song.wav", "./song.wav", "link.wav"}) {
    Outcome run = Tarvex(std::string("-o ") + target + " song.wav");
    EXPECT_EQ(run.status, 255) << target;
    EXPECT_EQ(run.out,
              kBanner + "Error: '" + target + "' is the module file itself, not an output file\n")
        << target;
    EXPECT_EQ(ReadFile(dir + "/song.wav"), song) << target;
  }
}

// The bug this replaces: "a.mod b.mod -o" rendered b.mod into a.mod.
TEST_F(TarvexRenderTest, NoModuleIsTakenAsTheOutput) {
  std::ofstream(dir + "/a.mod") << "keep me";
  // Here song.mod is playable, so taking a.mod as the output would really overwrite it.
  Outcome run = Tarvex("a.mod song.mod -o");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile(dir + "/a.mod"), "keep me");
}

TEST_F(TarvexRenderTest, ARenderReplacesAFileAndWritesDevicesDirectly) {
  std::ofstream(dir + "/out.wav") << "old";
  ASSERT_EQ(chmod((dir + "/out.wav").c_str(), 0604), 0);
  Outcome run = Tarvex("-o out.wav song.mod");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir + "/out.wav").substr(0, 4), "RIFF");
  struct stat info;
  ASSERT_EQ(stat((dir + "/out.wav").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);

  // Even as root, /dev/null is written to, not replaced (through a link
  // whose name gives the type).
  ASSERT_EQ(symlink("/dev/null", (dir + "/null.wav").c_str()), 0);
  run = Tarvex("-o null.wav song.mod");
  EXPECT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));

  // A FIFO gets the render through it, and stays a FIFO.
  ASSERT_EQ(mkfifo((dir + "/fifo.wav").c_str(), 0600), 0);
  std::string reader = "cd '" + dir + "' && (cat fifo.wav >through.wav &)";
  ASSERT_EQ(std::system(reader.c_str()), 0);
  run = Tarvex("-o fifo.wav song.mod");
  EXPECT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(stat((dir + "/fifo.wav").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  const size_t wavBytes = 44 + 384u * 882 * 4;  // the song once at 44100 Hz
  for (int wait = 0; wait < 100 && ReadFile(dir + "/through.wav").size() < wavBytes; ++wait)
    usleep(20000);  // the reader may still be writing
  EXPECT_EQ(ReadFile(dir + "/through.wav").size(), wavBytes);
}

// A song longer than the render's cap: 5 positions of 64 rows at speed 31
// and tempo 32 last 775 seconds.
void WriteLongSong(const std::string& path) {
  ModBuilder mod;
  mod.Sample(1, {"tone", 32, 0, 64, 0, 32, {}}).SongLength(5);
  for (int position = 0; position < 5; ++position) mod.Order(position, 0);
  mod.Cell(0, 0, 0, 1, 30, 0xF, 31).Cell(0, 0, 1, 0, 0, 0xF, 32);
  std::vector<uint8_t> bytes = mod.Build();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST_F(TarvexRenderTest, TheRenderCapSaysSo) {
  WriteLongSong(dir + "/long.mod");
  Outcome run = Tarvex("-f 2000 -m -8 -o long.wav long.mod");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(dir + "/long.wav").size(), 44u + 600 * 2000);
  EXPECT_EQ(run.err, "Rendering stopped at the 600-second limit; --time=SECONDS renders longer\n");
  // A song that ends in time, or a render with --time, says nothing.
  EXPECT_EQ(Tarvex("-o short.wav song.mod").err, "");
  EXPECT_EQ(Tarvex("--time=1 -o long.wav long.mod").err, "");
}

// A render plays the song once, to where it would repeat; --repeat plays it
// more times from where its jump leads, --loop for ever (up to the cap).
TEST_F(TarvexRenderTest, RepeatsOfASongThatJumpsBack) {
  ModBuilder mod;
  mod.Sample(1, {"tone", 32, 0, 64, 0, 32, {}}).SongLength(2).Order(0, 0).Order(1, 1);
  mod.Cell(0, 0, 0, 1, 30).Cell(1, 8, 0, 0, 0, 0xB, 1);  // back to position 1, row 0
  std::vector<uint8_t> bytes = mod.Build();
  std::ofstream(dir + "/back.mod", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const size_t row = 6 * 40;  // frames at 2000 Hz: 6 ticks of 40
  const struct {
    const char* options;
    size_t frames;
    const char* err;
  } cases[] = {
      {"", (64 + 9) * row, ""},
      {"--repeat=1", (64 + 2 * 9) * row, ""},
      {"--repeat 3", (64 + 4 * 9) * row, ""},
      {"--loop", 600 * 2000,
       "Rendering stopped at the 600-second limit; --time=SECONDS renders longer\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Tarvex(std::string("-f 2000 -m -8 ") + c.options + " -o back.wav back.mod");
    EXPECT_EQ(run.status, 0) << c.options << run.out;
    EXPECT_EQ(ReadFile(dir + "/back.wav").size(), 44 + c.frames) << c.options;
    EXPECT_EQ(run.err, c.err) << c.options;
  }
  Outcome bad = Tarvex("--repeat=-2 -o back.wav back.mod");
  EXPECT_EQ(bad.status, 255);
  EXPECT_EQ(bad.err, "'-2' is not a valid repeat count (-1 or more).\n");
}

// --info prints what it finds without a sound device, whether or not the
// output is a terminal.
TEST_F(TarvexRenderTest, InformationWithoutPlaying) {
  WriteLongSong(dir + "/long.mod");
  Outcome run = Tarvex("--info song.mod long.mod");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(run.out.find("\nFile:        song.mod (1 of 2)\nFormat:      MOD (Protracker)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Duration:    0:07.6\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("File:        long.mod (2 of 2)"), std::string::npos) << run.out;
  // 5 x 64 rows of 31 ticks of 3445 frames (44100 x 125 / (32 x 50), cut)
  EXPECT_NE(run.out.find("Duration:    12:54.9\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("square"), std::string::npos) << "names only with -v";
  EXPECT_NE(Tarvex("--info -v song.mod").out.find("  1  square\n"), std::string::npos);

  Outcome junk = Tarvex("--info junk.bin");
  EXPECT_EQ(junk.status, 255);
  EXPECT_EQ(junk.out, kBanner + "Error: Unknown module type\n");
}

// Positions 2 and 3 are never reached from position 0: a second song.
TEST_F(TarvexRenderTest, SubsongsAreListedAndChosen) {
  ModBuilder mod;
  mod.Sample(1, {"tone", 32, 0, 64, 0, 32, {}}).SongLength(4);
  for (int position = 0; position < 4; ++position) mod.Order(position, position);
  mod.Cell(0, 0, 0, 1, 30).Cell(1, 8, 0, 0, 0, 0xB, 0).Cell(2, 0, 0, 1, 20).Cell(3, 0, 0, 0, 0);
  std::vector<uint8_t> bytes = mod.Build();
  std::ofstream(dir + "/two.mod", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  Outcome info = Tarvex("--info two.mod");
  EXPECT_NE(info.out.find("Duration:    0:08.7\nSubsongs:    2\n"
                          "    0  0:08.7 from position 0\n    1  0:15.3 from position 2\n"),
            std::string::npos)
      << info.out;
  EXPECT_NE(Tarvex("--info song.mod").out.find("Subsongs:    1\n"), std::string::npos);

  const size_t row = 6 * 40;  // frames at 2000 Hz
  for (auto [subsong, frames] : {std::pair{0, (64 + 9) * row}, {1, 2 * 64 * row}}) {
    Outcome run = Tarvex("-f 2000 -m -8 --subsong=" + std::to_string(subsong) +
                         " -o two.wav two.mod");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(ReadFile(dir + "/two.wav").size(), 44 + frames) << subsong;
  }
  Outcome missing = Tarvex("--subsong=2 -o two.wav two.mod");
  EXPECT_EQ(missing.status, 255);
  EXPECT_NE(missing.out.find("Error: There is no subsong 2: the module holds 2\n"),
            std::string::npos)
      << missing.out;
}

// SIGKILL cannot be caught: a killed render leaves its temporary file, and
// the next render of the same target removes it. The render is killed as
// soon as its temporary file is there, long before a 700-second song at
// 88200 Hz is done.
TEST_F(TarvexRenderTest, TheNextRenderRemovesWhatAKilledOneLeft) {
  WriteLongSong(dir + "/long.mod");
  pid_t child = fork();
  if (child == 0) {
    int quiet = open("/dev/null", O_WRONLY);
    if (chdir(dir.c_str()) != 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(127);
    execl(TARVEX_BINARY, "tarvex", "-f", "88200", "--time=700", "-o", "out.wav", "long.mod",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  auto temporaries = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      count += entry.path().filename().string().rfind(".out.wav.tarvex-", 0) == 0;
    return count;
  };
  for (int wait = 0; wait < 5000 && temporaries() == 0; ++wait) usleep(1000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the render ended before it was killed";
  ASSERT_EQ(temporaries(), 1);

  Outcome run = Tarvex("-o out.wav song.mod");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(ReadFile(dir + "/out.wav").substr(0, 4), "RIFF");
}

// On a terminal, the song information follows the specified lines.
TEST_F(TarvexRenderTest, SongInformationOnATerminal) {
  Outcome run = OnTerminal("-o out.wav song.mod");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Rendering to 'out.wav'\r\n\r\nFile:        song.mod\r\n"
                         "Format:      MOD (Protracker)\r\nTitle:       tarvex test song\r\n"),
            std::string::npos)
      << run.out;
  // 384 ticks of 20 ms
  EXPECT_NE(run.out.find("Duration:    0:07.6\r\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("square"), std::string::npos) << "names without -v";
  EXPECT_NE(OnTerminal("-v -o out.wav song.mod").out.find("  1  square\r\n"), std::string::npos);
  Outcome quiet = OnTerminal("-q -o out.wav song.mod");
  EXPECT_EQ(quiet.out.find("File:"), std::string::npos) << quiet.out;
}

// The loaders seek: a module that arrives through a FIFO or a pipe is read
// in first, and renders as the file itself does.
TEST_F(TarvexRenderTest, AModuleThroughAPipeOrFifoPlaysAsTheFile) {
  ASSERT_EQ(Tarvex("-o file.wav song.mod").status, 0);
  const std::string expected = ReadFile(dir + "/file.wav");
  ASSERT_GT(expected.size(), 44u);

  ASSERT_EQ(mkfifo((dir + "/song.fifo").c_str(), 0600), 0);
  std::string writer = "cd '" + dir + "' && (cat song.mod >song.fifo &)";
  ASSERT_EQ(std::system(writer.c_str()), 0);
  Outcome run = Tarvex("-o fifo.wav song.fifo");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(ReadFile(dir + "/fifo.wav"), expected);

  std::string command = "cd '" + dir + "' && cat song.mod | '" TARVEX_BINARY
                        "' -o pipe.wav /dev/stdin >stdout 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir + "/stdout");
  EXPECT_EQ(ReadFile(dir + "/pipe.wav"), expected);
}

// Offsets in a module are 32-bit: a file of 2 GiB or more is refused by
// name before anything is loaded (a sparse file: no disk is used).
TEST_F(TarvexBinaryTest, AModuleFileOf2GiBIsRefused) {
  const std::string big = dir + "/big.xm";
  {
    std::ofstream(big) << "Extended Module: ";
  }
  if (truncate(big.c_str(), (off_t{1} << 31) + 100) != 0)
    GTEST_SKIP() << "this file system holds no file of 2 GiB";
  Outcome run = Tarvex("-o out.wav big.xm");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            kBanner + "Can't open 'big.xm': it is 2 GiB or larger, too large for a module file\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.wav"));
}

TEST_F(TarvexRenderTest, RawOutputStopsAtTheTimeLimit) {
  Outcome run = Tarvex("-m --time=0.5 -o - song.mod");
  EXPECT_EQ(run.status, 0) << run.err;
  // Half a second at the default 44100 Hz is 22050 frames of one 16-bit sample. The exact size
  // also shows that raw output has no header.
  EXPECT_EQ(run.out.size(), 22050u * 2);
  EXPECT_EQ(run.err.substr(0, kBanner.size()), kBanner);
}

// A playlist on ALSA's file plugin, which writes what it is given into
// capture.raw without pacing: the songs of a playlist play through at once.
// Skipped where the player was built without ALSA.
class TarvexPlaylistTest : public TarvexRenderTest {
 protected:
  void SetUp() override {
    TarvexRenderTest::SetUp();
    if (IsSkipped()) return;
    // A MOD cut inside its patterns: its loader's own message.
    std::string song = ReadFile(dir + "/song.mod");
    std::ofstream(dir + "/cut.mod", std::ios::binary) << song.substr(0, 1500);
    Outcome probe = Play("song.mod song.mod");
    if (probe.out.find("built without ALSA") != std::string::npos) GTEST_SKIP() << probe.out;
    ASSERT_EQ(probe.status, 0) << probe.out << probe.err;
    twoSongs = ReadFile(dir + "/capture.raw");
    ASSERT_GT(twoSongs.size(), 0u);
  }

  // Bounded in time: a song that did not end would fill the disk at once.
  Outcome Play(const std::string& arguments) {
    std::filesystem::remove(dir + "/capture.raw");
    return Tarvex("-d alsa --time=60 " + arguments,
                  "ALSA_CONFIG_PATH='" TARVEX_ALSA_TEST_CONF "' TARVEX_ALSA_CAPTURE=capture.raw");
  }

  std::string twoSongs;  // what "song.mod song.mod" plays
};

const std::string kNowPlaying = "\nNow playing.. hit enter to stop\n";
const std::string kJunkSkipped = "Skipping 'junk.bin':\nError: Unknown module type\n";
const std::string kMissingSkipped =
    "Skipping 'missing.mod':\nCan't open 'missing.mod'\n'missing.mod': No such file or directory\n";
const std::string kCutSkipped = "Skipping 'cut.mod':\nError: EOF while reading pattern data\n";

// A file that cannot be opened or loaded is named, with the message a run
// of it alone prints, and the playlist goes on: the same sound as without
// it. The status is that of the first failure.
TEST_F(TarvexPlaylistTest, BadFilesAreNamedAndSkipped) {
  const struct {
    const char* files;
    int status;
    std::string out;
  } cases[] = {
      {"song.mod junk.bin song.mod", 255, kNowPlaying + kJunkSkipped + kNowPlaying},
      {"missing.mod song.mod cut.mod junk.bin song.mod", 1,
       kMissingSkipped + kNowPlaying + kCutSkipped + kJunkSkipped + kNowPlaying},
      {"song.mod song.mod cut.mod", 255, kNowPlaying + kNowPlaying + kCutSkipped},
  };
  for (const auto& c : cases) {
    Outcome run = Play(c.files);
    EXPECT_EQ(run.status, c.status) << c.files;
    EXPECT_EQ(run.out, kBanner + c.out) << c.files;
    EXPECT_EQ(run.err, "") << c.files;
    EXPECT_EQ(ReadFile(dir + "/capture.raw"), twoSongs) << c.files;
  }
}

TEST_F(TarvexPlaylistTest, APlaylistOfBadFilesOnly) {
  Outcome run = Play("junk.bin missing.mod");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out, kBanner + kJunkSkipped + kMissingSkipped);
  EXPECT_EQ(ReadFile(dir + "/capture.raw"), "");
  // Alone, a bad file keeps ending the run with its message and status.
  for (auto [file, status, out] :
       {std::tuple{"junk.bin", 255, "Error: Unknown module type\n"},
        {"cut.mod", 255, "Error: EOF while reading pattern data\n"},
        {"missing.mod", 1,
         "Can't open 'missing.mod'\n'missing.mod': No such file or directory\n"}}) {
    Outcome alone = Play(file);
    EXPECT_EQ(alone.status, status) << file;
    EXPECT_EQ(alone.out, kBanner + out) << file;
  }
}

// A file that lacks the song --subsong asks for is skipped with the
// message a run of it alone ends with; the others play that song.
TEST_F(TarvexPlaylistTest, ASubsongBeyondAFileSkipsIt) {
  ModBuilder mod;
  mod.Sample(1, {"tone", 32, 0, 64, 0, 32, {}}).SongLength(2).Order(0, 0).Order(1, 1);
  mod.Cell(0, 0, 0, 1, 30).Cell(0, 63, 0, 0, 0, 0xB, 0).Cell(1, 0, 0, 1, 20);
  std::vector<uint8_t> bytes = mod.Build();
  std::ofstream(dir + "/two.mod", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  Outcome alone = Play("--subsong=1 two.mod missing.mod");  // once, as in a playlist
  ASSERT_EQ(alone.status, 1) << alone.out;
  const std::string second = ReadFile(dir + "/capture.raw");
  ASSERT_GT(second.size(), 0u);

  Outcome run = Play("--subsong=1 song.mod two.mod");
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.out,
            kBanner + "Skipping 'song.mod':\nError: There is no subsong 1: the module holds 1\n" +
                kNowPlaying);
  EXPECT_EQ(ReadFile(dir + "/capture.raw"), second);
}

// --info of several files names a bad one, goes on, and ends with the
// status of the first failure.
TEST_F(TarvexRenderTest, InformationGoesOnPastABadFile) {
  Outcome run = Tarvex("--info song.mod missing.mod junk.bin song.mod");
  EXPECT_EQ(run.status, 1);
  const size_t first = run.out.find("File:        song.mod (1 of 4)\n");
  const size_t skipped = run.out.find(kMissingSkipped + kJunkSkipped);
  const size_t last = run.out.find("File:        song.mod (4 of 4)\n");
  EXPECT_NE(first, std::string::npos) << run.out;
  EXPECT_NE(skipped, std::string::npos) << run.out;
  EXPECT_NE(last, std::string::npos) << run.out;
  EXPECT_TRUE(first < skipped && skipped < last) << run.out;
}

// The module on standard input ("-", or a pipe by any name) is read into
// memory first, and renders as the file does.
TEST_F(TarvexRenderTest, AModuleFromStandardInput) {
  ASSERT_EQ(Tarvex("-o file.wav song.mod").status, 0);
  const std::string expected = ReadFile(dir + "/file.wav");
  for (const char* command : {"'" TARVEX_BINARY "' -o in.wav - <song.mod",
                              "cat song.mod | '" TARVEX_BINARY "' -o in.wav -"}) {
    std::filesystem::remove(dir + "/in.wav");
    std::string line = "cd '" + dir + "' && " + command + " >stdout 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << command << ReadFile(dir + "/stdout");
    EXPECT_EQ(ReadFile(dir + "/in.wav"), expected) << command;
  }
  // --info reads it too; it can be read only once.
  std::string info = "cd '" + dir + "' && '" TARVEX_BINARY "' --info - <song.mod >stdout 2>&1";
  EXPECT_EQ(std::system(info.c_str()), 0);
  EXPECT_NE(ReadFile(dir + "/stdout").find("File:        -\n"), std::string::npos)
      << ReadFile(dir + "/stdout");
  Outcome twice = Tarvex("--info - song.mod -");
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.out, kBanner);
  EXPECT_EQ(twice.err, "Standard input ('-') holds one module and is read once (2 given).\n");
}

// Every stream is held in memory up to 64 MiB; past that it is refused by
// name. Exactly 64 MiB of zeros are taken in, and are no module.
TEST_F(TarvexBinaryTest, AStreamedModuleIsBoundedAt64MiB) {
  ASSERT_EQ(mkfifo((dir + "/big.fifo").c_str(), 0600), 0);
  const struct {
    const char* command;  // run in the test's folder, with the bytes
    const char* name;
  } inputs[] = {
      {"head -c %llu /dev/zero | '" TARVEX_BINARY "' -o out.wav -", "-"},
      {"(head -c %llu /dev/zero >big.fifo &) && '" TARVEX_BINARY "' -o out.wav big.fifo",
       "big.fifo"},
  };
  const unsigned long long limit = 64ull << 20;
  for (const auto& input : inputs) {
    for (auto [bytes, status] : {std::pair{limit + 1, 1}, {limit, 255}}) {
      char command[512];
      std::snprintf(command, sizeof command, input.command, bytes);
      std::string line = "cd '" + dir + "' && " + command + " >stdout 2>stderr";
      int result = std::system(line.c_str());
      EXPECT_EQ(WIFEXITED(result) ? WEXITSTATUS(result) : -1, status) << command;
      const std::string out = ReadFile(dir + "/stdout");
      if (status == 1)
        EXPECT_EQ(out, kBanner + "Can't open '" + input.name +
                           "': it holds more than 64 MiB, too much for a module\n")
            << command;
      else
        EXPECT_EQ(out, kBanner + "Error: Unknown module type\n") << command;
      EXPECT_FALSE(std::filesystem::exists(dir + "/out.wav"));
    }
  }
}

// An output that cannot be opened or written is named, with the system's
// reason.
TEST_F(TarvexRenderTest, AnOutputThatFailsIsNamed) {
  const struct {
    const char* target;
    const char* out;
  } cases[] = {
      {"/nonexistent/dir/x.wav",
       "Error: Cannot open output file\n'/nonexistent/dir/x.wav': No such file or directory\n"},
      {"/nonexistent/dir/x.flac",
       "Error: Cannot open output file\n'/nonexistent/dir/x.flac': No such file or directory\n"},
      // Written directly, as a device; the header already fails.
      {"/dev/full", "Error: Cannot write output file\n'/dev/full': No space left on device\n"},
  };
  for (const auto& c : cases) {
    Outcome run = Tarvex(std::string("-o ") + c.target + " song.mod");
    EXPECT_EQ(run.status, 255) << c.target;
    EXPECT_EQ(run.out, kBanner + c.out) << c.target;
  }
}

// A device setting out of its range is said, with the value used instead;
// read before the device opens, so also where there is none.
TEST_F(TarvexBinaryTest, DeviceSettingsOutOfRangeAreSaid) {
  const std::string alsa = "ALSA_CONFIG_PATH='" TARVEX_ALSA_TEST_CONF "' ";
  const struct {
    const char* environment;
    const char* arguments;
    const char* warnings;
  } cases[] = {
      {"QV_FRAGSIZE=99 QV_NUMFRAGS=1", "junk.bin",
       "Warning: QV_FRAGSIZE=99 is outside 7..17; using 17\n"
       "Warning: QV_NUMFRAGS=1 is outside 2..255; using 4\n"},
      {"QV_FRAGSIZE=7 QV_NUMFRAGS=255", "junk.bin", ""},
      {"TARVEX_ALSA_BUFFER_MS=5", "-d alsa junk.bin",
       "Warning: TARVEX_ALSA_BUFFER_MS=5 is outside 10..2000; using 100\n"},
      {"TARVEX_ALSA_BUFFER_MS=2000", "-d alsa junk.bin", ""},
  };
  for (const auto& c : cases) {
    Outcome run = Tarvex(c.arguments, alsa + c.environment);
    EXPECT_EQ(run.status, 255) << c.environment;
    EXPECT_EQ(run.err.substr(0, std::strlen(c.warnings)), c.warnings)
        << c.environment << ": " << run.err;
    EXPECT_EQ(run.err.find("Warning", std::strlen(c.warnings)), std::string::npos)
        << c.environment << ": " << run.err;
  }
}

}  // namespace
