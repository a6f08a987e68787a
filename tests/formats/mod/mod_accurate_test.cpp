// Protracker's own rules, played with --accurate: each case is a small song
// traced in both styles, against what Protracker does and against what the
// player has always done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mod/mod_play_rules.h"
#include "tests/formats/mod/mod_harness.h"

namespace {

// One pattern entry. A 0 in sample or note means that the row brings none; info is the effect's
// whole parameter byte, so {.., 0xE, 0x94} is E94.
struct Cell {
  int pattern, row, channel, sample, note, effect, info;
};

// Chooses what Trace writes down after each tick, and so the form of the two expected strings. For
// kRows, Song also puts row markers on channel 3, which the case's own cells must then leave
// alone.
enum class Watch {
  kFrequency,  // voice 0's frequency after each tick
  kPeriods,    // channel 0's output period
  kVolumes,    // channel 0's output volume, 0..64
  kEvents,     // "tick:start@offset", "tick:stop", "tick:queue<sample>" on voice 0
  kTempo,      // the driver's tempo after each tick
  kRows,       // the marker (10 x pattern + row) of each row played, 6 ticks a row
  kPans,       // channels 0..3's pans after the last tick
};

// One song with the trace expected in each style, as values parted by spaces. The first ticks of
// the song, as many as from says, are played but not written down, and the tick numbers in kEvents
// count from the start of the trace. For kRows from must be a multiple of 6, or the samples would
// not fall on a row's first tick.
struct AccurateCase {
  const char* name;
  std::vector<Cell> cells;
  Watch watch;
  int from, ticks;  // the ticks traced, from the song's first
  const char* accurate;
  const char* player;
  bool soundEnds = false;  // voice 0's sound has ended when the trace begins
};

// Notes by period at finetune 0.
constexpr int k808 = 14, k428 = 25, k381 = 27, k320 = 30, k214 = 37, k127 = 46, k120 = 47;
// Samples: 1 a 64-byte loop, 2 128 bytes looped from 64 at volume 48,
// 3 8192 bytes without a loop, 4 empty.
constexpr int kLoop = 1, kTailLoop = 2, kOnce = 3, kEmpty = 4;

// The two strings differ where the styles part. In the portamento case period 127 falls by 8 a
// tick: 119, then 111, which the accurate style holds at 113 while the player goes on to 87. In
// the arpeggio case five slides of 4 leave 428 at 408; the accurate style builds the chord on 408,
// the player on 428 again. Where both strings are equal, as for an ended sound met by a sample
// number, the styles must agree.
const AccurateCase kCases[] = {
    {"amiga PAL clock", {{0, 0, 0, kLoop, k428, 0, 0}}, Watch::kFrequency, 0, 1, "8287", "8363"},
    {"channels sit left, right, right, left, and 8xx pans nothing",
     {{0, 0, 1, kLoop, k428, 8, 0x80}},
     Watch::kPans,
     0,
     1,
     "0/255/255/0",
     "255/128/0/255"},
    {"portamento stops at 113 and 856",
     {{0, 0, 0, kLoop, k127, 1, 8}, {0, 1, 0, kLoop, k808, 2, 0x20}},
     Watch::kPeriods,
     0,
     12,
     "127 119 113 113 113 113 808 840 856 856 856 856",
     "127 119 111 103 95 87 808 840 872 904 936 968"},
    {"fine portamento stops at 113 too",
     {{0, 0, 0, kLoop, k120, 0xE, 0x1F}},
     Watch::kPeriods,
     0,
     1,
     "113",
     "105"},
    {"portamento has no memory",
     {{0, 0, 0, kLoop, k428, 1, 4}, {0, 1, 0, 0, 0, 1, 0}},
     Watch::kPeriods,
     6,
     6,
     "408 408 408 408 408 408",
     "408 404 400 396 392 388"},
    {"volume slide: the up nibble wins",
     {{0, 0, 0, kLoop, k428, 0xC, 0x20}, {0, 1, 0, 0, 0, 0xA, 0x23}},
     Watch::kVolumes,
     6,
     6,
     "32 34 36 38 40 42",
     "32 31 30 29 28 27"},
    {"a sample number alone takes over at the loop end",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, kTailLoop, 0, 0, 0}},
     Watch::kEvents,
     0,
     12,
     "0:start@0 6:queue1",
     "0:start@0"},
    {"a sample without a loop, or empty, ends the sound there",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, kOnce, 0, 0, 0}, {0, 2, 0, kEmpty, 0, 0, 0}},
     Watch::kEvents,
     6,
     12,
     "0:queue-1 6:queue-1",
     ""},
    {"an ended sound stays silent at a sample number",
     {{0, 0, 0, kOnce, k428, 0, 0}, {0, 1, 0, kTailLoop, 0, 0, 0}},
     Watch::kEvents,
     6,
     6,
     "",
     "",
     true},
    {"after an empty sample the next one starts at once, from its start",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, kEmpty, 0, 0, 0}, {0, 2, 0, kTailLoop, 0, 0, 0}},
     Watch::kEvents,
     12,
     6,
     "0:start@0",
     "",
     true},
    {"the sample swaps under tone portamento",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, kTailLoop, k214, 3, 0x10}},
     Watch::kEvents,
     6,
     6,
     "0:queue1",
     ""},
    {"5 with a note slides without a restart",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, 0, 3, 0x10}, {0, 2, 0, 0, k381, 5, 0}},
     Watch::kEvents,
     12,
     6,
     "",
     "0:start@0"},
    {"the tone portamento target stays until reached",
     {{0, 0, 0, kLoop, k428, 0, 0},
      {0, 1, 0, 0, k214, 3, 1},
      {0, 2, 0, 0, k320, 0, 0},
      {0, 3, 0, 0, 0, 3, 0}},
     Watch::kPeriods,
     18,
     6,
     "320 319 318 317 316 315",
     "320 320 320 320 320 320"},
    {"a note takes the finetune of E5x, which retunes only its own row's note",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, 0, 0xE, 0x57}, {0, 2, 0, 0, k428, 0, 0}},
     Watch::kPeriods,
     6,
     7,
     "428 428 428 428 428 428 407",
     "407 407 407 407 407 407 428"},
    {"E44 keeps the vibrato position, and a row's first tick has none",
     {{0, 0, 0, kLoop, k428, 0xE, 0x44}, {0, 1, 0, 0, 0, 4, 0x48}, {0, 2, 0, 0, k428, 4, 0}},
     Watch::kPeriods,
     6,
     12,
     "428 428 434 439 442 443 428 442 439 434 428 422",
     "428 428 434 439 442 443 428 428 434 439 442 443"},
    {"tremolo sets the plain volume on a row's first tick",
     {{0, 0, 0, kLoop, k428, 0xC, 0x20}, {0, 1, 0, 0, 0, 7, 0x48}, {0, 2, 0, 0, 0, 7, 0}},
     Watch::kVolumes,
     6,
     12,
     "32 32 44 54 61 63 32 61 54 44 32 20",
     "32 32 44 54 61 63 61 61 54 44 32 20"},
    {"the tremolo ramp turns with the vibrato's position",
     {{0, 0, 0, kTailLoop, k428, 0xE, 0x71}, {0, 1, 0, 0, 0, 4, 0x81}, {0, 2, 0, 0, 0, 7, 0x48}},
     Watch::kVolumes,
     12,
     6,
     "48 64 64 64 64 63",
     "48 48 52 56 60 64"},
    {"retrigger on the ticks y divides, in every row",
     {{0, 0, 0, kLoop, k428, 0xE, 0x94}, {0, 1, 0, 0, 0, 0xE, 0x94}},
     Watch::kEvents,
     0,
     12,
     "0:start@0 4:start@0 6:start@0 10:start@0",
     "0:start@0 4:start@0 8:start@0"},
    {"note delay starts no sound without a note",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, 0, 0xE, 0xD3}},
     Watch::kEvents,
     6,
     6,
     "",
     "3:start@0"},
    {"note delay keeps the old pitch until its note",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, k214, 0xE, 0xD2}},
     Watch::kPeriods,
     6,
     6,
     "428 428 214 214 214 214",
     "214 214 214 214 214 214"},
    {"a note delayed past the row leaves the pitch to the next row",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, k214, 0xE, 0xD7}},
     Watch::kPeriods,
     6,
     7,
     "428 428 428 428 428 428 214",
     "214 214 214 214 214 214 214"},
    {"a new tempo times the ticks after its own",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, 0, 0xF, 0x40}},
     Watch::kTempo,
     5,
     3,
     "125 125 64",
     "125 64 64"},
    {"pattern delay with a break plays its row, then skips the break's",
     {{0, 1, 0, 0, 0, 0xE, 0xE2}, {0, 1, 1, 0, 0, 0xD, 0}},
     Watch::kRows,
     0,
     30,
     "0 1 1 1 11",
     "0 1 10 10 11"},
    {"pattern delay: the repeats slide on their first tick",
     {{0, 0, 0, kLoop, k428, 0, 0}, {0, 1, 0, 0, 0, 0xA, 0x04}, {0, 1, 1, 0, 0, 0xE, 0xE1}},
     Watch::kVolumes,
     6,
     12,
     "64 60 56 52 48 44 40 36 32 28 24 20",
     "64 60 56 52 48 44 44 40 36 32 28 24"},
    {"pattern delay with a loop's end plays its row again, skipping the loop's start row",
     {{0, 1, 0, 0, 0, 0xE, 0x60}, {0, 2, 0, 0, 0, 0xE, 0x62}, {0, 2, 1, 0, 0, 0xE, 0xE1}},
     Watch::kRows,
     0,
     66,
     "0 1 2 2 2 2 2 2 3 4 5",
     "0 1 2 0 1 2 0 1 2 2 1"},
    {"9xx moves the start, twice with a note, and past the end stops the sound",
     {{0, 0, 0, kOnce, k428, 9, 8}, {0, 1, 0, 0, k428, 0, 0}, {0, 2, 0, 0, k428, 9, 0x30}},
     Watch::kEvents,
     0,
     13,
     "0:start@2048 6:start@4096 12:stop",
     "0:start@2048 6:start@0"},
    {"9xx past the end of a looped sample plays the loop",
     {{0, 0, 0, kTailLoop, k428, 9, 1}},
     Watch::kEvents,
     0,
     1,
     "0:start@64",
     ""},
    {"arpeggio counts from the slid period",
     {{0, 0, 0, kLoop, k428, 1, 4}, {0, 1, 0, 0, 0, 0, 0x47}},
     Watch::kPeriods,
     6,
     6,
     "408 320 269 408 320 269",
     "428 339 285 428 339 285"},
    {"the arpeggio reads Protracker's table round past its top, where a 0 keeps the period",
     {{0, 0, 0, kLoop, k127, 0, 0x34}, {0, 1, 0, 0, k120, 0, 0x5F}},
     Watch::kPeriods,
     0,
     9,
     "127 127 856 127 127 856 120 762 428",
     "127 107 101 127 107 101 120 90 56"},
    {"a note under tone portamento keeps the vibrato position",
     {{0, 0, 0, kLoop, k428, 4, 0x48}, {0, 1, 0, 0, k214, 3, 1}, {0, 2, 0, 0, 0, 4, 0}},
     Watch::kPeriods,
     12,
     6,
     "423 437 434 429 423 417",
     "438 438 444 449 452 453"},
    {"glissando rounds the tone portamento to semitones",
     {{0, 0, 0, kLoop, k428, 0xE, 0x31}, {0, 1, 0, 0, k214, 3, 4}},
     Watch::kPeriods,
     6,
     6,
     "428 404 404 404 404 404",
     "428 424 420 416 412 408"},
    {"pattern loops are the channel's own and start at row 0",
     {{0, 2, 0, 0, 0, 0xE, 0x61}, {0, 3, 1, 0, 0, 0xE, 0x60}, {0, 4, 1, 0, 0, 0xE, 0x61}},
     Watch::kRows,
     0,
     66,
     "0 1 2 0 1 2 3 4 3 4 5",
     "0 1 2 1 2 3 4 3 4 5 6"},
};

// Builds the file for one case. Both styles play the same bytes, so a difference between the
// traces comes from the rules alone.
std::vector<uint8_t> Song(const AccurateCase& c) {
  ModBuilder builder;
  ModSampleHeader tail = LoopedSample(48);
  // Lengths are in words of two bytes: 128 bytes, looped from byte 64. An offset of 901 asks for
  // byte 256, past the end, so the accurate style starts at 64, the loop's start.
  tail.lengthWords = 64;
  tail.loopStartWords = 32;
  ModSampleHeader once;
  // 8192 bytes, long enough for the 9xx case: 908 starts at 2048, the next note at 4096, and 930
  // asks for 0x3000 = 12288, past the end, which stops the sound.
  once.lengthWords = 4096;
  builder.Sample(kLoop, LoopedSample()).Sample(kTailLoop, tail).Sample(kOnce, once);
  builder.Sample(kEmpty, ModSampleHeader{});
  // The second order plays pattern 1, so a pattern break leads to rows whose markers start at 10
  // and can be told from pattern 0's.
  builder.SongLength(2).Order(1, 1);
  // Each of the first eight rows sets channel 3's volume to its own marker, at most 17 and so a
  // valid volume. Only kRows songs get them, which leaves channel 3 empty in the others.
  if (c.watch == Watch::kRows) {
    for (int pattern = 0; pattern < 2; pattern++)
      for (int row = 0; row < 8; row++)
        builder.Cell(pattern, row, 3, 0, 0, 0xC, pattern * 10 + row);
  }
  // Added after the markers, since a cell in the same place would otherwise be overwritten by one.
  for (const Cell& cell : c.cells)
    builder.Cell(cell.pattern, cell.row, cell.channel, cell.sample, cell.note, cell.effect,
                 cell.info);
  return builder.Build();
}

// Turns one tick's driver calls for voice 0 into words, each with a space before it that Trace
// later takes off the front. They are grouped as starts, stop, queued samples, whatever their
// order in the log.
std::string EventsOf(const std::vector<std::string>& log, int tick) {
  std::string events;
  for (const std::string& line : VoiceLines(log, "StartVoice", 0)) {
    // "StartVoice voice sample start ..."
    const size_t start = line.find(' ', line.find(' ', 11) + 1) + 1;
    // Position 11 is just past "StartVoice ", so the two searches skip the voice and the sample
    // number, and the text up to the next space is the start offset: "StartVoice 0 1 64 ..."
    // becomes "start@64".
    events +=
        " " + std::to_string(tick) + ":start@" + line.substr(start, line.find(' ', start) - start);
  }
  // Reported once, even if the voice is stopped more than once in the tick.
  if (!VoiceLines(log, "StopVoice", 0).empty()) events += " " + std::to_string(tick) + ":stop";
  for (const std::string& line : VoiceLines(log, "QueueVoiceSample", 0)) {
    // Position 17 is just past "QueueVoiceSample ", so this skips the voice. The driver counts
    // samples from 0, so sample 2 shows as queue1, and -1 stands for no sample to follow. If the
    // number ends the line, find returns npos and substr takes the rest.
    const size_t sample = line.find(' ', 17) + 1;
    events += " " + std::to_string(tick) + ":queue" +
              line.substr(sample, line.find(' ', sample) - sample);
  }
  return events;
}

// Plays the case in one style and returns its trace as one string, so that a failed comparison
// shows the whole course at once.
std::string Trace(const AccurateCase& c, PlayStyle style) {
  SongHarnessOf<QMODULE_MOD> song(MODFormat, Song(c), true, 128, style);
  song.Run(c.from);
  // Marks the driver's voice as finished, as when a sample without a loop has run out. It has to
  // come after the skipped ticks, because a start among them would make the voice active again.
  if (c.soundEnds) song.driver.voices[0].active = false;
  std::string trace;
  for (int t = 0; t < c.ticks; t++) {
    song.Tick();
    const MOD_CHANNEL& channel = song->channels[0];
    switch (c.watch) {
      // Example: the Amiga's PAL clock of about 3546895 divided by period 428 is 8287, where the
      // player has 8363 for the same note.
      case Watch::kFrequency: trace += " " + std::to_string(song.driver.voices[0].frequency); break;
      // The output period is read, with vibrato and arpeggio in it, not the period that slides
      // work on.
      case Watch::kPeriods: trace += " " + std::to_string(channel.outputPeriod); break;
      // Example: A23 from volume 32 goes up by 2 a tick in the accurate style, to 34 and 36; the
      // player applies both halves, +2 and -3, and falls by 1.
      case Watch::kVolumes: trace += " " + std::to_string(channel.outputVolume); break;
      // The log must hold this tick's calls alone here; with older ones still in it, a start would
      // be reported again on later ticks.
      case Watch::kEvents: trace += EventsOf(song.driver.log, t); break;
      // F40 sits on song tick 6, the second one traced. The player shows 64 on that tick, the
      // accurate style only on the next.
      case Watch::kTempo: trace += " " + std::to_string(song.driver.tempo); break;
      // Written once, after the last tick, as the four pans joined by slashes.
      case Watch::kPans:
        if (t == c.ticks - 1)
          for (int i = 0; i < 4; i++)
            trace += (i ? "/" : " ") + std::to_string(song->channels[i].pan);
        break;
      case Watch::kRows:
        // Rows last six ticks, so this reads the marker on a row's first tick. A row repeated by a
        // pattern delay is read again: EE2 on row 1 gives "1 1 1", and the break in the same row
        // then leads to marker 11 in the accurate style, skipping pattern 1's row 0.
        if (t % 6 == 0) trace += " " + std::to_string(song->channels[3].baseVolume);
        break;
    }
  }
  // Takes off the leading space. A trace without events is empty, and substr(1) on an empty string
  // would throw.
  return trace.empty() ? trace : trace.substr(1);
}

// Makes two tests of each entry in kCases, one per style, so a change to the shared code that
// helps one style and harms the other shows up by name.
class ModAccurate : public testing::TestWithParam<AccurateCase> {};

TEST_P(ModAccurate, PlaysAsProtrackerDoes) {
  EXPECT_EQ(Trace(GetParam(), PlayStyle::kAccurate), GetParam().accurate);
}

TEST_P(ModAccurate, ThePlayerStyleKeepsItsOwnWay) {
  EXPECT_EQ(Trace(GetParam(), PlayStyle::kPlayer), GetParam().player);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModAccurate, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AccurateCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // other characters become underscores. Two cases must not end up with
                           // the same name after that. The cast is needed because isalnum is
                           // undefined for negative char values.
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// The player style has to equal the default rules, so a song built without a choice of style plays
// the old way. The last check keeps the accurate rules different from the defaults; if they were
// the same, the comparisons above it would prove nothing.
TEST(ModAccurateRules, EachStyleReachesTheSong) {
  EXPECT_EQ(ModPlayRules(PlayStyle::kPlayer), MOD_PLAY_RULES{});
  const std::vector<uint8_t> bytes = ModBuilder().Sample(1, LoopedSample()).Build();
  SongHarnessOf<QMODULE_MOD> player(MODFormat, bytes, true, 128, PlayStyle::kPlayer);
  SongHarnessOf<QMODULE_MOD> accurate(MODFormat, bytes, true, 128, PlayStyle::kAccurate);
  EXPECT_EQ(player->rules, MOD_PLAY_RULES{});
  EXPECT_EQ(accurate->rules, ModPlayRules(PlayStyle::kAccurate));
  EXPECT_NE(accurate->rules, MOD_PLAY_RULES{});
}

// The accurate style is asked for in each file, but the signature decides: M.K. and M!K! get
// Protracker's rules, while FLT4, 4CHN and 8CHN keep the defaults.
TEST(ModAccurateRules, OnlyProtrackerFilesTakeProtrackerRules) {
  for (const char* signature : {"M.K.", "M!K!", "FLT4", "4CHN", "8CHN"}) {
    // The builder needs the channel count that the signature promises, or the pattern data would
    // not fit the file's layout.
    const int channels = std::string(signature) == "8CHN" ? 8 : 4;
    const std::vector<uint8_t> bytes =
        ModBuilder(channels, signature).Sample(1, LoopedSample()).Build();
    SongHarnessOf<QMODULE_MOD> song(MODFormat, bytes, true, 128, PlayStyle::kAccurate);
    const bool protracker = signature[0] == 'M';
    // Both comparisons are made so that a file of another tracker gets exactly the default rules,
    // not just something other than Protracker's.
    EXPECT_EQ(song->rules == ModPlayRules(PlayStyle::kAccurate), protracker) << signature;
    EXPECT_EQ(song->rules == MOD_PLAY_RULES{}, !protracker) << signature;
  }
}

}  // namespace
