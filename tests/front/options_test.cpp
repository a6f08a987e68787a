/*
 * Runs ParseOptions on command lines written as plain strings and checks the outcome, the settings
 * and the complaints it hands back. Parse builds an argv from the line as main would receive it;
 * the tests then compare the result with tables of expected values. Outcome and complaints are
 * separate: an unknown option leaves a complaint yet the run goes on, while a rejected value ends
 * the parse with an outcome of its own. The last test works from the help text instead, so that
 * the help and the parser cannot drift apart unnoticed.
 */
#include "front/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "front/texts.h"

namespace {

struct Parsed {
  OptionsResult result;
  Settings settings;
};

// Parses a blank-separated command line (argv[0] is "tarvex").
Parsed Parse(const std::string& line, std::vector<std::string>* storage) {
  // The words live in the caller's vector, so C strings in the result that point at them stay
  // valid after the return, until the same storage is passed in again.
  storage->assign({"tarvex"});
  std::istringstream words(line);
  // Splits at white space only: there is no quoting, and an empty word cannot be written. An empty
  // value needs the joined form, as in "--repeat=".
  for (std::string word; words >> word;) storage->push_back(word);
  // Static, so the pointer array outlives the call as main's argv would, but the next Parse clears
  // and refills it.
  static std::vector<char*> argv;
  argv.clear();
  // Pointers are taken only once every word is stored: a later push_back could move the strings
  // and leave earlier pointers dangling.
  for (std::string& word : *storage) argv.push_back(word.data());
  // argv ends in a null pointer that argc does not count, hence the size less one below.
  argv.push_back(nullptr);
  Parsed parsed{{}, {}};
  parsed.result = ParseOptions(static_cast<int>(argv.size() - 1), argv.data(), &parsed.settings);
  return parsed;
}

// Copies the names into strings, so that the tests compare their text and not pointers.
std::vector<std::string> Files(const Settings& settings) {
  return {settings.files.begin(), settings.files.end()};
}

// An option's value is only ever the argument that follows it, wherever the
// files stand; one at the end without a value ends the run.
TEST(Options, ValuesFollowTheirOptionsOnly) {
  // A null output means that none was set. The complaint is a part of the expected text, and an
  // empty one means there must be no complaint at all.
  struct Case {
    const char* line;
    OptionsOutcome outcome;
    std::vector<std::string> files;
    const char* output;
    const char* complaint;
  };
  const Case cases[] = {
      {"a.mod b.mod -o", OptionsOutcome::kMissingValue, {}, nullptr, "requires an argument -- 'o'"},
      {"b.mod -f", OptionsOutcome::kMissingValue, {}, nullptr, "requires an argument -- 'f'"},
      {"b.mod -d", OptionsOutcome::kMissingValue, {}, nullptr, "requires an argument -- 'd'"},
      {"b.mod --time", OptionsOutcome::kMissingValue, {}, nullptr, "'--time' requires an argument"},
      {"b.mod --output", OptionsOutcome::kMissingValue, {}, nullptr, "requires an argument"},
      {"a.mod -o out.wav b.mod", OptionsOutcome::kRun, {"a.mod", "b.mod"}, "out.wav", ""},
      {"a.mod b.mod c.xm -m", OptionsOutcome::kRun, {"a.mod", "b.mod", "c.xm"}, nullptr, ""},
      {"-o - a.mod", OptionsOutcome::kRun, {"a.mod"}, "-", ""},
      {"-z a.mod", OptionsOutcome::kRun, {"a.mod"}, nullptr, "invalid option -- 'z'"},
      {"--bogus a.mod", OptionsOutcome::kRun, {"a.mod"}, nullptr, "unrecognized option '--bogus'"},
      {"-- -o a.mod", OptionsOutcome::kRun, {"-o", "a.mod"}, nullptr, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage;
    Parsed parsed = Parse(c.line, &storage);
    EXPECT_EQ(parsed.result.outcome, c.outcome) << c.line;
    // The files are compared only for a line that leads to a run; in the other rows the empty list
    // is a filler, not an expectation.
    if (c.outcome == OptionsOutcome::kRun) {
      EXPECT_EQ(Files(parsed.settings), c.files) << c.line;
    }
    EXPECT_STREQ(parsed.settings.output, c.output) << c.line;
    EXPECT_NE(parsed.result.complaints.find(c.complaint), std::string::npos)
        << c.line << ": " << parsed.result.complaints;
    // An empty string is found in any text, so the search above passes for these rows whatever was
    // complained of; this check makes "none" strict.
    if (!*c.complaint) {
      EXPECT_EQ(parsed.result.complaints, "") << c.line;
    }
  }
}

TEST(Options, FlagsAndTheirLongForms) {
  std::vector<std::string> storage;
  // Only the first colon of alsa:hw:0 parts the kind from the device name, which keeps its own
  // colon: "hw:0".
  Parsed parsed = Parse("-q -v --loop -d alsa:hw:0 --time=2.5 a.mod", &storage);
  ASSERT_EQ(parsed.result.outcome, OptionsOutcome::kRun);
  EXPECT_TRUE(parsed.settings.quiet);
  EXPECT_TRUE(parsed.settings.info);
  EXPECT_EQ(parsed.settings.repeat, -1) << "--loop repeats for ever";
  EXPECT_TRUE(parsed.settings.repeatGiven);
  EXPECT_EQ(parsed.settings.device.kind, DeviceChoice::Kind::kAlsa);
  EXPECT_EQ(parsed.settings.device.pcm, "hw:0");
  EXPECT_DOUBLE_EQ(parsed.settings.seconds, 2.5);

  // Zero is both a value that can be asked for and the default, so only repeatGiven tells
  // "--repeat 0" from no option.
  for (const auto& [line, repeat] : {std::pair{"--repeat=2 a.mod", 2}, {"--repeat 0 a.mod", 0},
                                      {"--repeat=-1 a.mod", -1}, {"a.mod", 0}}) {
    parsed = Parse(line, &storage);
    EXPECT_EQ(parsed.settings.repeat, repeat) << line;
    EXPECT_EQ(parsed.settings.repeatGiven, std::string(line) != "a.mod") << line;
  }

  parsed = Parse("--quiet --verbose --device=oss a.mod", &storage);
  EXPECT_TRUE(parsed.settings.quiet);
  EXPECT_TRUE(parsed.settings.info);
  EXPECT_FALSE(parsed.settings.informationOnly);
  parsed = Parse("--info a.mod b.xm", &storage);
  EXPECT_TRUE(parsed.settings.informationOnly);
  EXPECT_FALSE(parsed.settings.info) << "--info alone lists no names";
  EXPECT_EQ(parsed.settings.device.kind, DeviceChoice::Kind::kOss);
  EXPECT_FALSE(parsed.settings.accurate);
  for (const char* line : {"-A a.mod", "--accurate a.mod"})
    EXPECT_TRUE(Parse(line, &storage).settings.accurate) << line;
  // Still the result of the --info line: the loop above parsed into temporaries.
  EXPECT_FALSE(parsed.settings.channelMeters || parsed.settings.patternView);
  parsed = Parse("--channels --pattern a.mod", &storage);
  EXPECT_TRUE(parsed.settings.channelMeters);
  EXPECT_TRUE(parsed.settings.patternView);

  for (const char* line : {"-V", "--version", "a.mod --version"})
    EXPECT_EQ(Parse(line, &storage).result.outcome, OptionsOutcome::kVersion) << line;
  for (const char* line : {"-h", "--help", "a.mod -h"})
    EXPECT_EQ(Parse(line, &storage).result.outcome, OptionsOutcome::kHelp) << line;
}

// The first rejected value ends the parse: later options are not looked at.
TEST(Options, TheFirstRejectedValueStops) {
  std::vector<std::string> storage;
  // 8000 is stored, 100 is refused and abc is never reached, so badValue names 100 and the rate
  // keeps the last good value.
  Parsed parsed = Parse("-f 8000 -f 100 -f abc a.mod", &storage);
  EXPECT_EQ(parsed.result.outcome, OptionsOutcome::kBadFrequency);
  EXPECT_STREQ(parsed.result.badValue, "100");
  EXPECT_EQ(parsed.settings.rate, 8000u);
  parsed = Parse("--time=x -f 1 a.mod", &storage);
  EXPECT_EQ(parsed.result.outcome, OptionsOutcome::kBadTime);
  EXPECT_STREQ(parsed.result.badValue, "x");
  // -1 is taken as repeating for ever, so -2 is the first negative count to be refused.
  for (const char* count : {"-2", "x", "1.5", ""}) {
    parsed = Parse(std::string("--repeat=") + count + " a.mod", &storage);
    EXPECT_EQ(parsed.result.outcome, OptionsOutcome::kBadRepeat) << count;
  }
  parsed = Parse("-d pulse -f 1 a.mod", &storage);
  EXPECT_EQ(parsed.result.outcome, OptionsOutcome::kBadDevice);
  EXPECT_STREQ(parsed.result.badValue, "pulse");
}

// The start, volume and shuffle values at their limits, taken and refused.
TEST(Options, StartGainAndSeedValues) {
  std::vector<std::string> storage;
  // 4294967295 is the largest 32-bit unsigned value and -30 the lowest gain; both limits are
  // themselves allowed.
  Parsed parsed = Parse("--start=1.25 --gain=-30 --shuffle --seed=4294967295 a.mod", &storage);
  ASSERT_EQ(parsed.result.outcome, OptionsOutcome::kRun);
  EXPECT_EQ(parsed.settings.startSeconds, 1.25);
  EXPECT_EQ(parsed.settings.gainDecibels, -30.0);
  EXPECT_TRUE(parsed.settings.shuffle);
  EXPECT_TRUE(parsed.settings.seedGiven);
  EXPECT_EQ(parsed.settings.seed, 4294967295u);
  parsed = Parse("--gain=+12 --start-position=0 a.mod", &storage);
  ASSERT_EQ(parsed.result.outcome, OptionsOutcome::kRun);
  EXPECT_EQ(parsed.settings.gainDecibels, 12.0);
  EXPECT_EQ(parsed.settings.startPosition, 0);
  struct Case {
    const char* line;
    OptionsOutcome outcome;
  };
  // The seeds just past the range would wrap if cut to size: 4294967296 to 0 in 32 bits, and
  // 18446744073709551617 to 1 in 64. A plus sign is fine for a gain but not for a seed. In the
  // last row both starts are 0, so giving both is what counts, not their values.
  for (Case c : {Case{"--start=-0.5", OptionsOutcome::kBadStart},
                 Case{"--start=inf", OptionsOutcome::kBadStart},
                 Case{"--start-position=-1", OptionsOutcome::kBadStartPosition},
                 Case{"--start-position=1.5", OptionsOutcome::kBadStartPosition},
                 Case{"--gain=12.01", OptionsOutcome::kBadGain},
                 Case{"--gain=-31", OptionsOutcome::kBadGain},
                 Case{"--seed=4294967296", OptionsOutcome::kBadSeed},
                 Case{"--seed=+1", OptionsOutcome::kBadSeed},
                 Case{"--seed=18446744073709551617", OptionsOutcome::kBadSeed},
                 Case{"--start=0 --start-position=0", OptionsOutcome::kStartTwice}}) {
    EXPECT_EQ(Parse(std::string(c.line) + " a.mod", &storage).result.outcome, c.outcome) << c.line;
  }
}

}  // namespace

// Every long option --help lists is one the parser takes, with its value
// where the help shows one.
TEST(Options, EveryOptionTheHelpListsIsTaken) {
  char* text = nullptr;
  size_t size = 0;
  // The stream writes to memory it allocates itself. Text and size are dependable only after a
  // flush or close, so the stream is closed before they are read, and the buffer is then freed
  // here.
  std::FILE* help = open_memstream(&text, &size);
  ASSERT_NE(help, nullptr);
  PrintUsage(help);
  PrintMoreOptions(help);
  std::fclose(help);
  const std::string listed(text, size);
  std::free(text);
  int count = 0;
  for (size_t at = listed.find("--"); at != std::string::npos; at = listed.find("--", at + 2)) {
    // Takes a double hyphen only at the start of the text or after a blank or comma, where an
    // option begins, and not one inside a word.
    if (at > 0 && listed[at - 1] != ' ' && listed[at - 1] != ',') continue;
    size_t end = at + 2;
    while (end < listed.size() && (std::islower(static_cast<unsigned char>(listed[end])) ||
                                   listed[end] == '-'))
      ++end;
    const std::string name = listed.substr(at, end - at);
    const bool takesValue = end < listed.size() && listed[end] == '=';
    // Skips a bare "--", which is no option name, and the two options that end the parse with
    // outcomes of their own.
    if (name.size() < 3 || name == "--help" || name == "--version") continue;
    std::vector<std::string> storage;
    // Only complaints are checked, not the outcome: an option that is known but refuses the value
    // 1 still passes.
    Parsed parsed = Parse(name + (takesValue ? "=1" : "") + " a.mod", &storage);
    EXPECT_EQ(parsed.result.complaints, "") << name;
    ++count;
  }
  // Keeps the test from passing on nothing, should the scan no longer recognise the help's layout.
  EXPECT_GT(count, 15);
}
