// Scream Tracker 3's own rules under --accurate, each on a small song, with
// what the player's own style makes of the same song beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/s3m/s3m_play_rules.h"
#include "input/fatal.h"
#include "mixer/flags.h"
#include "tests/formats/s3m/s3m_harness.h"

namespace {

using Strings = std::vector<std::string>;

// The cell names instrument 1, so a note built here starts sample 1 afresh. Cases that need a note
// without an instrument spell out the S3mCell instead. The volume column is not set here and keeps
// the struct's default.
S3mCell Note(int row, int note, int command = 0, int info = 0, int channel = 0) {
  return {.row = row,
          .channel = channel,
          .note = note,
          .instrument = 1,
          .command = command,
          .info = info};
}
// With neither note nor instrument set, the command acts on whatever the channel is already
// playing, which is how the cases continue a slide or recall a stored value on a later row.
S3mCell Effect(int row, int command, int info, int channel = 0) {
  return {.row = row, .channel = channel, .command = command, .info = info};
}
// Fills the volume column as well, so that a slide has room to go both ways: from 40, DFF can be
// told apart as up to 55 or down to 25. It works on channel 0 only.
S3mCell Loud(int row, int note, int volume, int command = 0, int info = 0) {
  S3mCell cell = Note(row, note, command, info);
  cell.volume = volume;
  return cell;
}
// Turns an expected period into the text Observe gives for a frequency, with the division cut to a
// whole number: period 1712 gives 8362. The period must not be 0. The constant differs from the
// 14317456 in some cases, which turns a C2 speed into a period.
std::string Hz(int period) { return std::to_string(14317056 / period); }
// The driver volume of a channel volume under global volume 64.
std::string Vol(int volume) { return std::to_string(volume * 255 / 64); }
// Lets a case list channel volumes of 0 to 64 while the comparison is made on driver volumes: 64
// becomes "255" and 40 becomes "159".
Strings Vols(std::initializer_list<int> volumes) {
  Strings out;
  for (int v : volumes) out.push_back(Vol(v));
  return out;
}
// The same, rounded as the tracker's rules do it: one step more below 32.
Strings Rounded(std::initializer_list<int> volumes) {
  // Adding 2048 before the shift by 12 rounds to the nearest step instead of cutting off. Volume
  // 16 gives 64 here and 63 from Vol, while 46 gives 183 from both. A case must therefore use
  // Rounded wherever its accurate volumes get low enough for the two to part.
  Strings out;
  for (int v : volumes) out.push_back(std::to_string((v * 255 * 64 + 2048) >> 12));
  return out;
}

// What each tick shows of voice 0: its frequency, its driver volume, its
// panning, or how it was started ("+offset"), stopped ("x") or left alone
// ("-").
enum class Probe { kFrequency, kVolume, kPanning, kStart };

// Plays the song for the given number of ticks from wherever it stands and reduces each tick to
// one string, so that frequencies, volumes, pannings and starts can all be compared as the same
// kind of list.
Strings Observe(S3mSong& song, Probe probe, int ticks) {
  Strings seen;
  for (const VoiceTick& tick : song.Voice(ticks)) {
    // The kStart branch asks for a stop before a start, so a tick that reports both shows as "x".
    // The offset is written in sample units with a plus sign, so command O with 0x02 appears as
    // "+512", which is 2 * 256.
    switch (probe) {
      case Probe::kFrequency: seen.push_back(std::to_string(tick.frequency)); break;
      case Probe::kVolume: seen.push_back(std::to_string(tick.driverVolume)); break;
      case Probe::kPanning: seen.push_back(std::to_string(tick.panning)); break;
      case Probe::kStart:
        // Inserting the sign keeps g++ 12's -Wrestrict false alarm on "+" + s away.
        seen.push_back(tick.stopped()   ? "x"
                       : tick.started() ? std::to_string(tick.start).insert(0, 1, '+')
                                        : "-");
        break;
    }
  }
  return seen;
}

// One song with the one aspect of voice 0 to watch and the result expected in each style. The two
// lists may differ in length, because each style is played just long enough to fill its own list.
struct AccurateCase {
  const char* label;
  S3mSongPlan plan;
  Probe probe;
  // Ticks before this one are played but dropped. At speed 4, a value of 8 starts the comparison
  // on the first tick of row 2.
  int from;  // first tick compared
  Strings accurate;
  Strings player;
};

// The default speed of 4 puts the first tick of row n at tick 4 * n. A case that passes another
// speed has to work out its first compared tick from that speed.
S3mSongPlan Cells(std::vector<S3mCell> cells, int speed = 4) { return SongWithCells(cells, speed); }

// The loop is 500 units long and ends at 1000, so command O with 0x08, offset 2048, lies past it.
// Wrapping gives 500 + (2048 - 500) % 500 = 548, the start the accurate style is expected to show.
S3mSongPlan LoopedSample(S3mSongPlan plan) {
  plan.samples[0].loop = true;
  plan.samples[0].loopStart = 500;
  plan.samples[0].loopEnd = 1000;
  return plan;
}

// Both header values are set together because the rules look at both: volume slides on the first
// tick come from flag 0x40 at version 0x1320, or from version 0x1300 with no flag. The plan is
// taken by value, so these helpers can be nested.
S3mSongPlan Flagged(S3mSongPlan plan, int flags, int version) {
  plan.songFlags = flags;
  plan.trackerVersion = version;
  return plan;
}

// The GUS addresses Scream Tracker gives its samples on a Gravis
// UltraSound; other trackers leave them at 0.
S3mSongPlan ByTheTracker(S3mSongPlan plan) {
  // Gives 0x20 to the first sample and 0x60 to the second, all of them different and none 0. The
  // rules about remembered offsets and muted notes are expected to act only on songs that carry
  // such addresses.
  for (std::size_t i = 0; i < plan.samples.size(); i++)
    plan.samples[i].gusAddress = static_cast<uint16_t>(0x20 + 0x40 * i);
  return plan;
}

// 400000 does not fit in 16 bits, so the accurate style is expected to play it as 65535. The
// sample also gets a tracker address, which marks the song as one of Scream Tracker's own.
S3mSongPlan FastSample(S3mSongPlan plan) {
  plan.samples[0].c2Speed = 400000;
  return ByTheTracker(plan);
}

// 0x30 leaves the top bit of the master volume clear, and that bit is what marks an S3M song as
// stereo. Voices then start at panning 128 in the accurate style, where the player's style still
// starts this one at 48.
S3mSongPlan Mono(S3mSongPlan plan) {
  plan.masterVolume = 0x30;
  return plan;
}

// Channel index 4 has to match the channel given to the Effect cell in the AdLib row case. There,
// A01 on this channel must bring the speed from 3 down to 1 in the accurate style and leave it
// alone in the player's.
S3mSongPlan WithAdlibChannel(S3mSongPlan plan) {
  plan.channelSettings[4] = 16;  // AdLib melody 1
  return plan;
}

// Each entry reads label, song, probe, first compared tick, accurate result, player result. To
// check one by hand, count ticks from the speed and remember that ordinary slides skip a row's
// first tick. In the first case, at speed 4, tick 12 follows nine slides of 0x7F * 4 = 508, so the
// period is 27392 + 9 * 508 = 31964. Tick 14 would reach 32980, which the accurate style holds at
// 32767.
std::vector<AccurateCase> Cases() {
  // The lowest and highest octaves used here bring slides quickly to their limits. c7 has period
  // 214 and F with 0x10 takes 64 per tick: 214, 150, 86, 22. The accurate style plays that 22 as
  // 64 and stops the voice when the next step would go below 0. The player's period instead wraps
  // in 16 bits, 22 - 64 = -42 becoming 65494.
  const int c0 = S3mNote(0, 0), c7 = S3mNote(7, 0), d4 = kD4;
  // Several expected values show which number an effect remembers. G with 0x10 moves 64 per tick;
  // the E00 after it moves 16 * 4 = 64 in the accurate style, but 64 * 4 = 256 where the scaled
  // value was stored, hence 1776 against 1968. In the C2 speed cases 14317456 is 8363 * 1712, so
  // dividing it by a C2 speed gives the period of kC4: 1813 for 7895, 218 for 65535 and 35 for
  // 400000.
  return {
      // 27392 + 508 per tick passes 32767 on tick 14; below 1000 Hz the
      // voice keeps its frequency (the driver has no floor either).
      {"E stops at period 32767",
       Cells({Note(0, c0, 'E', 0x7F), Effect(1, 'E', 0x7F), Effect(2, 'E', 0x7F),
              Effect(3, 'E', 0x7F)}),
       Probe::kFrequency,
       12,
       {Hz(31964), Hz(32472), Hz(32767), Hz(32767)},
       {Hz(31964), Hz(32472), Hz(32980), Hz(33488)}},
      {"F is heard up to period 64, and cut where it reaches 0",
       Cells({Note(0, c7, 'F', 0x10), Effect(1, 'F', 0x10)}),
       Probe::kFrequency,
       0,
       {Hz(214), Hz(150), Hz(86), Hz(64), Hz(64)},
       {Hz(214), Hz(150), Hz(86), Hz(22), Hz(22), Hz(65494)}},
      {"the cut stops the voice",
       Cells({Note(0, c7, 'F', 0x10), Effect(1, 'F', 0x10)}),
       Probe::kStart,
       4,
       {"-", "x"},
       {"-", "-"}},
      {"E00 recalls D's value",
       Cells({Note(0, kC4, 'D', 0x04), Effect(1, 'E', 0)}),
       Probe::kFrequency,
       4,
       {Hz(1712), Hz(1728), Hz(1744), Hz(1760)},
       {Hz(1712), Hz(1712), Hz(1712), Hz(1712)}},
      {"G stores its value unscaled for E00",
       Cells({Note(0, kC4), Effect(1, 'G', 0x10), Effect(2, 'E', 0)}),
       Probe::kFrequency,
       8,
       {Hz(1712), Hz(1776), Hz(1840), Hz(1904)},
       {Hz(1712), Hz(1968), Hz(2224), Hz(2480)}},
      {"G00 keeps G's own speed, not F's",
       Cells({Note(0, kC4, 'G', 0x01), Note(1, d4, 'F', 0xE1), Note(2, kC4, 'G', 0)}),
       Probe::kFrequency,
       8,
       {Hz(1523), Hz(1527), Hz(1531)},
       {Hz(1523), Hz(1712), Hz(1712)}},
      {"S00 repeats SC2",
       Cells({Note(0, kC4, 'S', 0xC2), Note(1, kC4, 'S', 0)}),
       Probe::kVolume,
       4,
       {"255", "255", "0", "0"},
       {"255", "255", "255", "255"}},
      {"Q00 recalls D's value as interval and action",
       Cells({Note(0, kC4, 'D', 0x02), Effect(1, 'Q', 0)}),
       Probe::kStart,
       4,
       {"+0", "-", "+0", "-"},
       {"-", "-", "-", "-"}},
      {"O past an unlooped sample's end stops the note",
       Cells({Note(0, kC4, 'O', 0x02), Note(1, kC4, 'O', 0x08), Note(2, kC4, 'O', 0)}, 2),
       Probe::kStart,
       0,
       {"+512", "-", "x", "-", "x", "-"},
       {"+512", "-", "-", "-", "-", "-"}},
      {"O past a looped sample's end wraps into the loop",
       LoopedSample(Cells({Note(0, kC4, 'O', 0x08)}, 2)),
       Probe::kStart,
       0,
       {"+548"},
       {"-"}},
      {"a note with G on a channel without pitch plays",
       Cells({Note(0, kC4, 'G', 0x10)}),
       Probe::kStart,
       0,
       {"+0"},
       {"-"}},
      {"SC0 cuts nothing",
       Cells({Note(0, kC4, 'S', 0xC0)}, 3),
       Probe::kVolume,
       0,
       {"255", "255", "255"},
       {"0", "0", "0"}},
      {"D11 slides down, D0F on every tick", Cells({Note(0, kC4, 'D', 0x11), Effect(1, 'D', 0x0F)}),
       Probe::kVolume, 0, Rounded({64, 63, 62, 61, 46, 31, 16, 1}),
       Vols({64, 64, 64, 64, 49, 34, 19, 4})},
      {"DFF slides up by 15 on the first tick", Cells({Loud(0, kC4, 40, 'D', 0xFF)}, 2),
       Probe::kVolume, 0, Vols({55, 55}), Vols({25, 25})},
      {"DF1 slides down once, D1F up once",
       Cells({Loud(0, kC4, 40, 'D', 0xF1), Effect(1, 'D', 0x1F)}, 2), Probe::kVolume, 0,
       Vols({39, 39, 40, 40}), Vols({39, 39, 40, 40})},
      {"the fast slides flag slides on the first tick",
       Flagged(Cells({Note(0, kC4, 'D', 0x04)}, 2), 0x40, 0x1320), Probe::kVolume, 0,
       Vols({60, 56}), Vols({64, 60})},
      {"version 3.00 slides on the first tick",
       Flagged(Cells({Note(0, kC4, 'D', 0x04)}, 2), 0, 0x1300), Probe::kVolume, 0, Vols({60, 56}),
       Vols({64, 60})},
      {"SDx holds the note, instrument and volume",
       Cells({Note(0, kC4), Loud(1, d4, 20, 'S', 0xD2)}),
       Probe::kFrequency,
       4,
       {Hz(1712), Hz(1712), Hz(1524), Hz(1524)},
       {Hz(1524), Hz(1524), Hz(1524), Hz(1524)}},
      {"SDx holds the volume", Cells({Note(0, kC4), Loud(1, d4, 20, 'S', 0xD2)}), Probe::kVolume, 4,
       Rounded({64, 64, 20, 20}), Vols({20, 20, 20, 20})},
      {"SD past the row and SD0 never play",
       Cells({Note(0, kC4), Note(1, d4, 'S', 0xD4), Note(2, d4, 'S', 0xD0)}),
       Probe::kStart,
       4,
       {"-", "-", "-", "-", "-", "-", "-", "-"},
       {"-", "-", "-", "-", "+0", "-", "-", "-"}},
      {"the square goes down as far as up",
       Cells({Effect(0, 'S', 0x32), Note(1, kC4, 'H', 0xF8), Effect(2, 'H', 0)}),
       Probe::kFrequency,
       4,
       {Hz(1776), Hz(1776), Hz(1776), Hz(1776), Hz(1648)},
       {Hz(1776), Hz(1776), Hz(1776), Hz(1776), Hz(1712)}},
      {"the ramp starts at 0 and raises the pitch",
       Cells({Effect(0, 'S', 0x31), Note(1, kC4, 'H', 0xF8), Effect(2, 'H', 0)}, 2),
       Probe::kFrequency,
       2,
       {Hz(1712), Hz(1712), Hz(1680)},
       {Hz(1648), Hz(1648), Hz(1676)}},
      {"H00 after D keeps H's own depth",
       Cells({Note(0, kC4, 'H', 0x18), Effect(1, 'D', 0x01), Effect(2, 'H', 0)}, 2),
       Probe::kFrequency,
       4,
       {Hz(1716)},
       {Hz(1716)}},
      {"a note that G slides to keeps the vibrato's place",
       Cells({Note(0, kC4, 'H', 0x18), Note(1, d4, 'G', 0x01), Effect(2, 'H', 0)}, 2),
       Probe::kFrequency,
       2,
       {Hz(1712), Hz(1708), Hz(1712)},
       {Hz(1712), Hz(1708), Hz(1708)}},
      {"a retrigger on the first tick changes the volume",
       Cells({Note(0, kC4, 'Q', 0x22), Effect(1, 'Q', 0x22)}, 2), Probe::kVolume, 0,
       Vols({64, 64, 62, 62}), Vols({64, 64, 64, 64})},
      {"Q6x takes five eighths of the volume", Cells({Note(0, kC4, 'Q', 0x61)}, 4), Probe::kVolume,
       0, Rounded({64, 40, 25, 16}), Vols({64, 42, 28, 18})},
      {"a note starts the tremor's on time afresh",
       Cells({Note(0, kC4, 'I', 0x11), Note(1, kC4, 'I', 0x11)}, 3), Probe::kVolume, 0,
       Vols({64, 64, 0, 64, 64, 0}), Vols({64, 64, 0, 0, 64, 64})},
      {"a tremor count past a shorter cycle starts it over",
       Cells({Note(0, kC4, 'I', 0x03), Effect(1, 'I', 0x10)}), Probe::kVolume, 4,
       Vols({64, 64, 0, 64}), Vols({64, 0, 64, 64})},
      {"an instrument the song lacks silences its note and the next",
       Cells({Note(0, kC4), {.row = 1, .note = d4, .instrument = 5}, {.row = 2, .note = kC4}}, 2),
       Probe::kStart,
       2,
       {"x", "-", "x", "-"},
       {"+0", "-", "+0", "-"}},
      {"the Amiga limits flag keeps notes at B-5 and below",
       Flagged(Cells({Note(0, S3mNote(7, 0)), Note(1, S3mNote(5, 11), 'F', 0x10)}, 2), 0x10,
               0x1320),
       Probe::kFrequency,
       0,
       {Hz(452), Hz(452), Hz(453), Hz(452)},
       {Hz(214), Hz(214), Hz(453), Hz(389)}},
      {"pans 3, 0 and 15 reach 51, 0 and 255",
       Cells({Note(0, kC4), Effect(1, 'S', 0x80), Effect(2, 'S', 0x8F)}, 1),
       Probe::kPanning,
       0,
       {"51", "0", "255"},
       {"48", "0", "240"}},
      {"a note without an instrument starts where the last note did",
       ByTheTracker(Cells(
           {Note(0, kC4, 'O', 0x02), {.row = 1, .note = d4}, Note(2, kC4), {.row = 3, .note = d4}},
           2)),
       Probe::kStart,
       0,
       {"+512", "-", "+512", "-", "+0", "-", "+0", "-"},
       {"+512", "-", "+0", "-", "+0", "-", "+0", "-"}},
      {"not in a file another tracker wrote",
       Flagged(Cells({Note(0, kC4, 'O', 0x02), {.row = 1, .note = d4}}, 2), 0, 0x3214),
       Probe::kStart,
       0,
       {"+512", "-", "+0", "-"},
       {"+512", "-", "+0", "-"}},
      {"nor in one whose samples have no GUS address",
       Cells({Note(0, kC4, 'O', 0x02), {.row = 1, .note = d4}}, 2),
       Probe::kStart,
       0,
       {"+512", "-", "+0", "-"},
       {"+512", "-", "+0", "-"}},
      {"SCx keeps the volume for the next note, not for a volume alone",
       ByTheTracker(Cells({Note(0, kC4, 'S', 0xC1),
                           {.row = 1, .note = d4},
                           Effect(2, 'S', 0xC1),
                           {.row = 3, .volume = 64}},
                          2)),
       Probe::kVolume,
       0,
       {"255", "0", "255", "255", "255", "0", "0", "0"},
       {"255", "0", "0", "0", "0", "0", "255", "255"}},
      {"E and F after an arpeggio slide from its last note",
       Cells({Note(0, kC4, 'J', 0x47), Effect(1, 'F', 0x01), Note(2, kC4, 'J', 0x47),
              Effect(3, 'E', 0xF1)},
             2),
       Probe::kFrequency,
       0,
       {Hz(1712), Hz(1356), Hz(1356), Hz(1352), Hz(1712), Hz(1356), Hz(1360), Hz(1360)},
       {Hz(1712), Hz(1356), Hz(1712), Hz(1708), Hz(1712), Hz(1356), Hz(1716), Hz(1716)}},
      {"a note off mutes the notes without an instrument until one comes",
       ByTheTracker(Cells({Note(0, kC4),
                           {.row = 1, .note = kS3mNoteOff},
                           {.row = 2, .note = d4},
                           {.row = 3, .instrument = 1},
                           {.row = 4, .note = d4}},
                          1)),
       Probe::kVolume,
       0,
       {"255", "0", "0", "255", "255"},
       {"255", "255", "255", "255", "255"}},
      {"S11 plays a tone portamento in semitones",
       Cells({Note(0, kC4, 'S', 0x11), Note(1, d4, 'G', 0x08)}),
       Probe::kFrequency,
       4,
       {Hz(1712), Hz(1616), Hz(1616), Hz(1616)},
       {Hz(1712), Hz(1680), Hz(1648), Hz(1616)}},
      {"S20 retunes the playing note to C2 speed 7895",
       Cells({Note(0, kC4), Effect(1, 'S', 0x20)}, 2),
       Probe::kFrequency,
       0,
       {Hz(1712), Hz(1712), Hz(14317456 / 7895), Hz(14317456 / 7895)},
       {Hz(1712), Hz(1712), Hz(1712), Hz(1712)}},
      {"a C2 speed above 65535 plays as 65535",
       FastSample(Cells({Note(0, kC4)}, 1)),
       Probe::kFrequency,
       0,
       {Hz(14317456 / 65535)},
       {Hz(14317456 / 400000)}},
      {"a song without the stereo bit starts in the middle, and S8x pans",
       Mono(Cells({Note(0, kC4), Effect(1, 'S', 0x80)}, 1)),
       Probe::kPanning,
       0,
       {"128", "0"},
       {"48", "0"}},
  };
}

TEST(S3mAccurate, EachRuleAgainstThePlayersOwn) {
  for (const AccurateCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // Both styles play the same plan in a song of their own, so no effect memory or voice state
    // carries over from one run to the other.
    for (const PlayStyle style : {PlayStyle::kAccurate, PlayStyle::kPlayer}) {
      const Strings& expected = style == PlayStyle::kAccurate ? c.accurate : c.player;
      S3mSong song(c.plan, true, style);
      // The run covers the skipped ticks plus as many as this style expects, so adding a value to
      // a list in Cases is enough to lengthen the run.
      Strings seen = Observe(song, c.probe, c.from + static_cast<int>(expected.size()));
      // Dropping the first entries keeps the compared part in step with the expected list. It
      // relies on Observe having returned at least that many ticks, which the sum above asks for.
      seen.erase(seen.begin(), seen.begin() + c.from);
      EXPECT_EQ(seen, expected) << (style == PlayStyle::kAccurate ? "accurate" : "player");
    }
  }
}

// SB0 on the first pattern's row 1, C00 on its row 2, SB1 on the second's
// row 1.
S3mSongPlan TwoPatterns() {
  // Speed 1 makes every row one tick. The SB1 of the second pattern has no SB0 there, so it shows
  // where the loop start is kept. The accurate style goes back to row 0, seen as 65535. The
  // player's style still holds row 1 from the first pattern, seen as row 0.
  S3mSongPlan plan = Cells({Effect(1, 'S', 0xB0), Effect(2, 'C', 0)}, 1);
  plan.orders = {0, 1};
  // The second pattern has to exist before its cells are set on the next line, and the order list
  // needs its entry 1 for C00 to have somewhere to go.
  plan.patterns.emplace_back();
  plan.patterns[1].cells = {Effect(1, 'S', 0xB1)};
  return plan;
}

// C with the given value on the first pattern's row 0, before a second.
S3mSongPlan BreakTo(int info) {
  // The value is read as two decimal digits by the accurate style and as a plain number by the
  // player's: 0x12 leads to row 12 or to row 18. 0x70 means row 70, past the last row 63, so the
  // accurate style ignores the break while the player's goes on to row 0 of the next pattern.
  S3mSongPlan plan = Cells({Effect(0, 'C', info)}, 1);
  plan.orders = {0, 1};
  plan.patterns.emplace_back();
  return plan;
}

// The expected strings are "position:row", one for each tick played, so both lists must hold
// exactly as many entries as the tick count.
struct RowCase {
  const char* label;
  S3mSongPlan plan;
  int ticks;
  Strings accurate;
  Strings player;
};

// Adds position 0 to each row, for songs that stay in their first order during the run. Cases that
// move on to a second pattern write the position out themselves.
Strings Rows(const Strings& rows) {
  Strings out;
  for (const std::string& r : rows) out.push_back("0:" + r);
  return out;
}

// A row is seen after its tick, so the row of an SBx that loops shows the
// row before the loop's first (65535 for -1).
TEST(S3mAccurate, RowOrderRules) {
  // As an example, SB2 on row 2 without SB0 plays rows 0, 1, 2 three times in the accurate style,
  // and the two jumps show as 65535. The player's style jumps to row 1 instead, so its jumps show
  // as 0. In the pattern delay case SE1 holds row 1 for one extra tick and SE3 for three, which
  // tells which channel's command was taken.
  const RowCase cases[] = {
      {"SBx without SB0 loops to row 0", Cells({Effect(2, 'S', 0xB2)}, 1), 10,
       Rows({"0", "1", "65535", "0", "1", "65535", "0", "1", "2", "3"}),
       Rows({"0", "1", "0", "1", "0", "1", "2", "3", "4", "5"})},
      {"a finished loop starts the next after itself",
       Cells({Effect(1, 'S', 0xB0), Effect(3, 'S', 0xB1), Effect(5, 'S', 0xB1)}, 1), 12,
       Rows({"0", "1", "2", "0", "1", "2", "3", "4", "3", "4", "5", "6"}),
       Rows({"0", "1", "2", "0", "1", "2", "3", "4", "0", "1", "2", "3"})},
      {"the first channel's SEx counts",
       Cells({Effect(1, 'S', 0xE1, 0), Effect(1, 'S', 0xE3, 1)}, 1), 5,
       Rows({"0", "1", "1", "2", "3"}), Rows({"0", "1", "1", "1", "1"})},
      {"a new pattern's loop starts at its first row",
       TwoPatterns(),
       8,
       {"0:0", "0:1", "0:2", "1:0", "1:65535", "1:0", "1:1", "1:2"},
       {"0:0", "0:1", "0:2", "1:0", "1:0", "1:1", "1:2", "1:3"}},
      {"C12 breaks to row 12", BreakTo(0x12), 3, {"0:0", "1:12", "1:13"}, {"0:0", "1:18", "1:19"}},
      {"C70 does not break", BreakTo(0x70), 3, {"0:0", "0:1", "0:2"}, {"0:0", "1:0", "1:1"}},
      {"an AdLib channel's A01 sets the speed", WithAdlibChannel(Cells({Effect(0, 'A', 1, 4)}, 3)),
       4, Rows({"0", "1", "2", "3"}), Rows({"0", "0", "0", "1"})},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.label);
    S3mSong accurate(c.plan, true, PlayStyle::kAccurate);
    // The step of 1 lists every tick even in the AdLib case, which starts at speed 3. That is how
    // the player's row 0 shows three times there while the accurate style moves on with each tick.
    EXPECT_EQ(accurate.RowTrace(c.ticks, 1), c.accurate);
    S3mSong player(c.plan, true, PlayStyle::kPlayer);
    EXPECT_EQ(player.RowTrace(c.ticks, 1), c.player);
  }
}

// Impulse Tracker's S3M files play in equal temperament; Scream Tracker's
// keep the tracker's table (D-4: 24384 >> 4 against 24403 >> 4).
TEST(S3mAccurate, ImpulseTrackerFilesPlayEqualTempered) {
  // The two periods are 1525 and 1524, which come out as 9388 and 9394 Hz, so the one step between
  // them is enough to tell the tunings apart.
  const struct {
    uint16_t tracker;
    PlayStyle style;
    int period;
  } cases[] = {
      {0x3214, PlayStyle::kAccurate, 24403 >> 4},
      {0x3214, PlayStyle::kPlayer, 24384 >> 4},
      {0x1320, PlayStyle::kAccurate, 24384 >> 4},
      {0x4050, PlayStyle::kAccurate, 24384 >> 4},  // Schism keeps the table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tracker);
    // The tracker's number is patched into the finished file, so the choice of tuning is tested
    // through the loader's own reading of the header.
    std::vector<uint8_t> bytes = BuildS3m(Cells({Note(0, kD4)})).bytes;
    // The number is a 16-bit word at offset 40 of the S3M header with its low byte first. Its top
    // digit names the program that wrote the file, 3 for Impulse Tracker and 4 for Schism Tracker.
    bytes[40] = static_cast<uint8_t>(c.tracker);
    bytes[41] = static_cast<uint8_t>(c.tracker >> 8);
    S3mSong song(bytes, true, c.style);
    EXPECT_EQ(song.Voice(1)[0].frequency, 14317056u / c.period);
  }
}

// The tempo each tick plays at.
TEST(S3mAccurate, TempoSlides) {
  // T values below 0x20 are slides and the rest set the tempo. At speed 3, T05 leaves the first
  // tick at 64 and gives 59 and 54 on the next two, and T00 carries on to 49 and 44. At the limits
  // 248 + 15 is held at 255 and 34 - 15 at 32. The player's style ignores the slides altogether.
  const struct {
    const char* label;
    S3mSongPlan plan;
    std::vector<int> accurate;
    std::vector<int> player;
  } cases[] = {
      {"T05 slides down from the second tick, T00 again",
       Cells({Effect(0, 'T', 0x40), Effect(1, 'T', 0x05), Effect(2, 'T', 0)}, 3),
       {64, 64, 64, 64, 59, 54, 54, 49, 44},
       {64, 64, 64, 64, 64, 64, 64, 64, 64}},
      {"T1F slides up to 255, T0F down to 32",
       Cells(
           {Effect(0, 'T', 0xF8), Effect(1, 'T', 0x1F), Effect(2, 'T', 0x22), Effect(3, 'T', 0x0F)},
           3),
       {248, 248, 248, 248, 255, 255, 34, 34, 34, 34, 32, 32},
       {248, 248, 248, 248, 248, 248, 34, 34, 34, 34, 34, 34}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const PlayStyle style : {PlayStyle::kAccurate, PlayStyle::kPlayer}) {
      S3mSong song(c.plan, true, style);
      std::vector<int> tempos;
      // The length of the accurate list sets the number of ticks for both styles, so the two lists
      // of a case must be equally long.
      for (std::size_t t = 0; t < c.accurate.size(); t++) {
        // The tempo is read after the tick has run, so a T command on a row's first tick already
        // shows in that tick's entry.
        song.Tick();
        tempos.push_back(song->tempo);
      }
      EXPECT_EQ(tempos, style == PlayStyle::kAccurate ? c.accurate : c.player);
    }
  }
}

// Two samples at the GUS addresses the tracker gave them: 1 and 1 on a
// Sound Blaster, real ones on a Gravis UltraSound.
S3mSongPlan TwoSamples(std::vector<S3mCell> cells, uint16_t first, uint16_t second) {
  // Speed 2 gives each row two ticks, which the test below counts on when it takes one reading per
  // row.
  S3mSongPlan plan = Cells(std::move(cells), 2);
  // The resize comes before the addresses are set because the second sample must exist to take
  // one.
  plan.samples.resize(2);
  plan.samples[0].gusAddress = first;
  plan.samples[1].gusAddress = second;
  return plan;
}

// What a voice's sample, activity and volume are after each row of two
// ticks; samples are the driver's handles, 0 and 1.
TEST(S3mAccurate, SoundBlasterFilesChangeSamplesInPlace) {
  // The instrument on row 1 comes without a note, so any change of sample has to happen under the
  // running voice, with the start count staying at 1.
  const std::vector<S3mCell> swap = {Note(0, kC4), {.row = 1, .instrument = 2}};
  const std::vector<S3mCell> noteOff = {
      Note(0, kC4), {.row = 1, .note = kS3mNoteOff}, {.row = 2, .instrument = 1}};
  // Offset 0x08 * 256 = 2048 lies past the sample's end, so the voice is silent before Q01 asks
  // for a retrigger on every tick. The player's style starts it on both ticks of row 1, counted as
  // 2/0. The accurate style on a Gravis UltraSound skips the first tick and counts 1/1.
  const std::vector<S3mCell> retrigger = {Note(0, kC4, 'O', 0x08), Effect(1, 'Q', 0x01)};
  const struct {
    const char* label;
    S3mSongPlan plan;
    PlayStyle style;
    Strings rows;  // sample:active:volume, and the starts/stops so far
  } cases[] = {
      {"an instrument alone changes the sample under the voice",
       TwoSamples(swap, 1, 1),
       PlayStyle::kAccurate,
       {"0:1:255 1/0", "1:1:255 1/0"}},
      {"not on a Gravis UltraSound",
       TwoSamples(swap, 0x20, 0x60),
       PlayStyle::kAccurate,
       {"0:1:255 1/0", "0:1:255 1/0"}},
      {"nor in the player's style",
       TwoSamples(swap, 1, 1),
       PlayStyle::kPlayer,
       {"0:1:255 1/0", "0:1:255 1/0"}},
      {"a note off leaves the voice running muted, an instrument unmutes it",
       TwoSamples(noteOff, 1, 1),
       PlayStyle::kAccurate,
       {"0:1:255 1/0", "0:1:0 1/0", "0:1:255 1/0"}},
      {"on a Gravis UltraSound the note off stops it",
       TwoSamples(noteOff, 0x20, 0x60),
       PlayStyle::kAccurate,
       {"0:1:255 1/0", "0:0:0 1/1", "0:0:255 1/1"}},
      // The offset past the end stops the note; a retrigger starts the
      // sample again from 0, but not a voice that has stopped on a Sound
      // Blaster, nor on a row's first tick on a Gravis UltraSound.
      {"a retrigger leaves a voice that has stopped silent",
       TwoSamples(retrigger, 1, 1),
       PlayStyle::kAccurate,
       {"-1:0:255 0/1", "-1:0:255 0/1"}},
      {"on a Gravis UltraSound it starts the voice again after the first tick",
       TwoSamples(retrigger, 0x20, 0x60),
       PlayStyle::kAccurate,
       {"-1:0:255 0/1", "0:1:255 1/1"}},
      {"as the player always does",
       TwoSamples(retrigger, 0x20, 0x60),
       PlayStyle::kPlayer,
       {"-1:0:255 0/0", "0:1:255 2/0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    S3mSong song(c.plan, true, c.style);
    Strings rows;
    for (std::size_t r = 0; r < c.rows.size(); r++) {
      // Two ticks make one row at the speed TwoSamples sets. With another speed the readings would
      // no longer fall on row ends.
      song.Tick();
      song.Tick();
      // The driver's voice is looked up through the channel after the ticks have run, so the
      // reading follows whichever voice the channel holds at that moment.
      const RecordingDriver::VoiceState& v = song.driver.voices[song->channels[0].voice];
      // Volume is listed apart from activity because a stopped voice can still carry a volume, as
      // in "0:0:255 1/1". The start and stop counts add up over the whole song, so an unwanted
      // restart shows even when the sample and volume look right.
      rows.push_back(std::to_string(v.sample) + ":" + std::to_string(v.active) + ":" +
                     std::to_string(v.volume) + " " + std::to_string(v.starts) + "/" +
                     std::to_string(v.stops));
    }
    EXPECT_EQ(rows, c.rows);
  }
}

// A header's tempo below 32 and speed 0 give way to the tracker's 125 and 6.
TEST(S3mAccurate, HeaderTempoAndSpeedDefaults) {
  // Tempo 32 and speed 1 are the lowest values the accurate style keeps, so the second case guards
  // the edge of the rule. The player's style takes 20 and 0 from the header as they are.
  const struct {
    int tempo, speed;
    PlayStyle style;
    int playedTempo, playedSpeed;
  } cases[] = {
      {20, 0, PlayStyle::kAccurate, 125, 6},
      {32, 1, PlayStyle::kAccurate, 32, 1},
      {20, 0, PlayStyle::kPlayer, 20, 0},
  };
  for (const auto& c : cases) {
    S3mSongPlan plan = Cells({Note(0, kC4)});
    plan.tempo = c.tempo;
    plan.speed = c.speed;
    S3mSong song(plan, true, c.style);
    // One tick is run first so that the values checked are those in force during play, not only
    // those the loader set.
    song.Tick();
    EXPECT_EQ(song->tempo, c.playedTempo) << c.tempo;
    EXPECT_EQ(song->speed, c.playedSpeed) << c.speed;
  }
}

// Runs in the child process of EXPECT_EXIT. A load error ends the process inside the constructor
// with status 255, so the word "loaded" and status 0 are reached only when the file was accepted.
void LoadAndExit(const std::vector<uint8_t>& bytes, PlayStyle style) {
  // EXPECT_EXIT matches its pattern against the child's standard error, so the loader's messages
  // have to be sent there before the song is loaded.
  SetMessageStream(stderr);
  { S3mSong song(bytes, false, style); }
  std::fprintf(stderr, "loaded\n");
  // std::exit does not destroy local objects, which is why the song sits in a block of its own:
  // its teardown has then run before success is reported.
  std::exit(0);
}

// The tracker leaves empty slots at parapointer 0 and writes patterns of 32
// full channels; the player's own style refuses both.
TEST(S3mAccurate, TrackerFilesLoad) {
  S3mSongPlan twoSamples;
  twoSamples.samples.resize(2);
  std::vector<uint8_t> zeroSample = BuildS3m(twoSamples).bytes;
  // The sample parapointers follow the 0x60 bytes of header and the order list, one byte per
  // order, and take two bytes each. Adding 2 steps over the first one, so with two orders the
  // second stands at 96 + 2 + 2 = 100.
  const std::size_t second = 0x60 + twoSamples.orders.size() + 2;
  zeroSample[second] = zeroSample[second + 1] = 0;
  S3mSongPlan full;
  // A full cell takes 6 bytes when packed: one for the channel and flags, two for note and
  // instrument, one for the volume, two for the command. 64 rows of 32 such cells plus an end byte
  // per row make 64 * 32 * 6 + 64 = 12352. Only the size matters here, since the zero bytes
  // themselves just end rows.
  full.patterns[0].packed.assign(12352, 0);
  const struct {
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {{zeroSample, "Zero sample paraptr"}, {BuildS3m(full).bytes, "Illegal pattern"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The same bytes are loaded in both styles, so the pair of checks shows that the style alone
    // decides whether the file is taken. Each check has its own child, as a refused load ends the
    // process.
    EXPECT_EXIT(LoadAndExit(c.bytes, PlayStyle::kAccurate), ::testing::ExitedWithCode(0), "loaded");
    EXPECT_EXIT(LoadAndExit(c.bytes, PlayStyle::kPlayer), ::testing::ExitedWithCode(255),
                std::string("Error: ") + c.message + "\n");
  }
}

// The tracker's panning is linear: the middle is half of each side, not
// both sides at full.
TEST(S3mAccurate, VoicesPanByTheLinearLaw) {
  for (const PlayStyle style : {PlayStyle::kAccurate, PlayStyle::kPlayer}) {
    S3mSong song(Cells({Note(0, kC4)}), true, style);
    song.Tick();
    // SF_BALANCE marks the law that leaves both sides at full in the middle, so it must be set for
    // the player's style and clear for the accurate one. The tick before this line is needed to
    // have the note started on the voice.
    EXPECT_EQ((song.driver.voices[0].flags & SF_BALANCE) != 0, style == PlayStyle::kPlayer);
  }
}

TEST(S3mAccurate, OnlyTheAccurateStyleTurnsRulesOn) {
  const S3M_PLAY_RULES player = S3mPlayRules(PlayStyle::kPlayer);
  const S3M_PLAY_RULES accurate = S3mPlayRules(PlayStyle::kAccurate);
  // Pointers to members let one loop check every rule in both sets. A rule added to S3M_PLAY_RULES
  // has to be listed here too.
  const bool S3M_PLAY_RULES::*const all[] = {
      &S3M_PLAY_RULES::periodLimits,
      &S3M_PLAY_RULES::sharedEffectMemory,
      &S3M_PLAY_RULES::offsetWrapsOrStops,
      &S3M_PLAY_RULES::loopRestartsAfterLoop,
      &S3M_PLAY_RULES::firstPatternDelayWins,
      &S3M_PLAY_RULES::tonePortamentoStartsIdleChannel,
      &S3M_PLAY_RULES::noteCutZeroIgnored,
      &S3M_PLAY_RULES::adlibChannelsRunCommands,
      &S3M_PLAY_RULES::equalTemperamentForImpulseFiles,
      &S3M_PLAY_RULES::acceptTrackerFiles,
      &S3M_PLAY_RULES::trackerPanning,
      &S3M_PLAY_RULES::trackerVolumeSlides,
      &S3M_PLAY_RULES::fastVolumeSlides,
      &S3M_PLAY_RULES::noteDelayHoldsTheCell,
      &S3M_PLAY_RULES::trackerWaveforms,
      &S3M_PLAY_RULES::slidingNoteKeepsWaveforms,
      &S3M_PLAY_RULES::newPatternResetsLoopStart,
      &S3M_PLAY_RULES::retriggerVolumeOnFirstTick,
      &S3M_PLAY_RULES::noteRestartsTremor,
      &S3M_PLAY_RULES::missingSampleSilences,
      &S3M_PLAY_RULES::amigaLimits,
      &S3M_PLAY_RULES::noteKeepsLastOffset,
      &S3M_PLAY_RULES::slideFromArpeggioNote,
      &S3M_PLAY_RULES::tempoSlides,
      &S3M_PLAY_RULES::c2SpeedLimit,
      &S3M_PLAY_RULES::stoppedVoiceRetriggersLate,
      &S3M_PLAY_RULES::retriggerFiveEighths,
      &S3M_PLAY_RULES::roundedVoiceVolume,
      &S3M_PLAY_RULES::glissandoAndFinetune,
      &S3M_PLAY_RULES::patternBreakInDecimal,
      &S3M_PLAY_RULES::trackerHeaderDefaults,
      &S3M_PLAY_RULES::noteOffMutesUntilInstrument,
      &S3M_PLAY_RULES::noteCutMutesUntilNote,
      &S3M_PLAY_RULES::soundBlasterSamples,
  };
  // This compares the number of entries with the size of the struct in bytes, which works while
  // each rule is a one-byte bool and there is nothing else in the struct. Only the count is
  // compared, so every entry has to name a different rule.
  static_assert(sizeof all / sizeof all[0] == sizeof(S3M_PLAY_RULES), "a rule is missing here");
  for (const auto rule : all) {
    EXPECT_FALSE(player.*rule);
    EXPECT_TRUE(accurate.*rule);
  }
}

}  // namespace
