/*
 * Generates dense MOD, S3M, IT and XM songs in memory from loops and a small seeded number
 * sequence, so the same arguments give a repeatable song. The MOD, S3M and IT functions set up
 * eight looped samples, then four patterns of 64 rows, then an order list that cycles through
 * those patterns. The XM function instead fills one pattern by arithmetic on row and channel and
 * repeats it. The format builders turn the result into file bytes.
 */
#include "tests/support/busy_songs.h"

#include <cmath>

#include "tests/support/it_builder.h"
#include "tests/support/mod_builder.h"
#include "tests/support/s3m_builder.h"
#include "tests/support/xm_builder.h"

namespace {

constexpr int kPatterns = 4;

// A small deterministic sequence, so the songs are the same on every run.
struct Sequence {
  uint32_t state;
  uint32_t Next(uint32_t range) {
    // The multiplication wraps modulo 2^32. The low bits of such a generator repeat with short
    // periods, so the result is taken from bit 8 upwards. A range of 8 gives 0 to 7; a range of 0
    // would divide by zero.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  }
};

}  // namespace

std::vector<uint8_t> BusyMod(int channels, const std::string& signature, int orders) {
  ModBuilder mod(channels, signature);
  mod.Title("tarvex bench");
  for (int s = 1; s <= 8; ++s) {
    ModSampleHeader header;
    header.lengthWords = 1000 * s;
    header.loopStartWords = 200 * s;
    // Start and length add up to the full 1000 * s words, so the loop runs to the sample's end:
    // sample 2 loops from word 400 to word 2000.
    header.loopLengthWords = 800 * s;
    for (int i = 0; i < header.lengthWords * 2; ++i) {
      header.body.push_back(static_cast<int8_t>(100.0 * std::sin(i * 0.02 * s)));
    }
    mod.Sample(s, header);
  }
  Sequence random{static_cast<uint32_t>(channels)};
  // Effects that keep pitch and volume moving: vibrato, slides up and down,
  // volume slides and set-volume.
  const int effects[][2] = {{0x4, 0x46}, {0x1, 0x02}, {0x2, 0x02}, {0xA, 0x01}, {0xC, 0x30},
                            {0, 0}};
  for (int p = 0; p < kPatterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < channels; ++c) {
        const auto& effect = effects[random.Next(6)];
        // Adding row and channel staggers the notes: channel 0 starts one on rows 0, 4 and 8,
        // channel 1 on rows 3, 7 and 11. The cells between hold at most an effect, which works on
        // the note already playing.
        if ((row + c) % 4 == 0) {
          mod.Cell(p, row, c, 1 + static_cast<int>(random.Next(8)),
                   13 + static_cast<int>(random.Next(36)), effect[0], effect[1]);
        } else {
          mod.Cell(p, row, c, 0, 0, effect[0], effect[1]);
        }
      }
    }
  }
  mod.SongLength(orders);
  for (int i = 0; i < orders; ++i) mod.Order(i, i % kPatterns);
  return mod.Build();
}

std::vector<uint8_t> BusyS3m(bool sixteenBit, int orders) {
  constexpr int kChannels = 16;
  S3mSongPlan plan;
  // In S3M, settings 0 to 7 are left and 8 to 15 right sample channels, so the song is split
  // evenly between the sides.
  for (int c = 0; c < kChannels; ++c) plan.channelSettings[c] = static_cast<uint8_t>(c);
  plan.samples.clear();
  for (uint32_t s = 1; s <= 8; ++s) {
    S3mSamplePlan sample;
    sample.length = 3000 * s;
    sample.loop = true;
    sample.loopStart = 500 * s;
    sample.loopEnd = 3000 * s;
    sample.sixteenBit = sixteenBit;
    plan.samples.push_back(sample);
  }
  Sequence random{sixteenBit ? 16u : 8u};
  // Vibrato, porta up and down, volume slide, nothing.
  const int effects[][2] = {{'H', 0x46}, {'F', 0x02}, {'E', 0x02}, {'D', 0x01}, {0, 0}};
  plan.patterns.clear();
  for (int p = 0; p < kPatterns; ++p) {
    S3mPatternPlan pattern;
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        const auto& effect = effects[random.Next(5)];
        S3mCell cell;
        cell.row = row;
        cell.channel = c;
        if ((row + c) % 4 == 0) {
          cell.note = S3mNote(3 + static_cast<int>(random.Next(3)),
                              static_cast<int>(random.Next(12)));
          cell.instrument = 1 + static_cast<int>(random.Next(8));
          cell.volume = 32 + static_cast<int>(random.Next(33));
        }
        cell.command = effect[0];
        cell.info = effect[1];
        pattern.cells.push_back(cell);
      }
    }
    plan.patterns.push_back(pattern);
  }
  plan.orders.clear();
  for (int i = 0; i < orders; ++i) plan.orders.push_back(i % kPatterns);
  return BuildS3m(plan).bytes;
}

std::vector<uint8_t> BusyIt(bool filters, int orders) {
  constexpr int kChannels = 16;
  ItSongPlan plan;
  plan.instruments.clear();
  plan.samples.clear();
  for (int s = 1; s <= 8; ++s) {
    ItSamplePlan sample;
    sample.sixteenBit = true;
    sample.length = 4000 * static_cast<uint32_t>(s);
    sample.loop = true;
    sample.bidi = s % 2 == 0;
    sample.loopBegin = 1000 * static_cast<uint32_t>(s);
    sample.loopEnd = sample.length;
    sample.c5Speed = 22050;
    // Together the two sines stay within 16000 either way, inside the 16-bit range. Filling values
    // makes the IT builder store this wave instead of its own ramp.
    for (uint32_t i = 0; i < sample.length; ++i) {
      sample.values.push_back(static_cast<int>(12000.0 * std::sin(i * 0.01 * s) +
                                               4000.0 * std::sin(i * 0.13)));
    }
    plan.samples.push_back(sample);
    ItInstrumentPlan instrument;
    instrument.sample = s;
    // Instruments 4 and 8 get 0 and cut the old note; the other six let it go on, which builds up
    // background voices.
    instrument.newNoteAction = s % 4;  // cut, continue, note off, fade
    instrument.fadeOut = 64 * s;
    instrument.volume = {1, -1, 0, 0, 0, 0, {{64, 0}, {48, 20}, {32, 60}, {16, 200}}};
    if (filters) {
      // Bit 7 switches the setting on and the low seven bits hold its value, so the sums must stay
      // below 128: cutoff runs from 50 to 120, resonance from 8 to 120.
      instrument.cutoff = 0x80 | (40 + 10 * s);
      instrument.resonance = 0x80 | (16 * s - 8);
    }
    plan.instruments.push_back(instrument);
  }
  Sequence random{filters ? 21u : 20u};
  // Vibrato, porta up and down, volume slide, nothing.
  const int effects[][2] = {{'H', 0x46}, {'F', 0x02}, {'E', 0x02}, {'D', 0x01}, {0, 0}};
  plan.patterns.clear();
  for (int p = 0; p < kPatterns; ++p) {
    ItPatternPlan pattern;
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < kChannels; ++c) {
        const auto& effect = effects[random.Next(5)];
        ItCell cell;
        cell.row = row;
        cell.channel = c;
        if ((row + c) % 4 == 0) {
          cell.note = 36 + static_cast<int>(random.Next(36));
          cell.instrument = 1 + static_cast<int>(random.Next(8));
          cell.volume = 32 + static_cast<int>(random.Next(33));
        }
        cell.command = effect[0];
        cell.parameter = effect[1];
        pattern.cells.push_back(cell);
      }
    }
    plan.patterns.push_back(pattern);
  }
  plan.orders.clear();
  for (int i = 0; i < orders; ++i) plan.orders.push_back(i % kPatterns);
  // 255 marks the end of the song in an IT order list, so the stored list is one entry longer than
  // orders.
  plan.orders.push_back(255);
  return BuildIt(plan).bytes;
}

std::vector<uint8_t> BusyXm(int orders) {
  XmSongPlan plan;
  plan.channels = 32;
  // The default plan must already hold an instrument and a pattern, since both are indexed here
  // without being added. Flags of 7 turn on the envelope, its sustain and its loop; the 5 below
  // leaves sustain off.
  plan.instruments[0].volumeEnvelope = {{{0, 64}, {10, 20}, {30, 50}, {60, 0}}, 7, 1, 2, 3};
  plan.instruments[0].panningEnvelope = {{{0, 0}, {20, 64}}, 5, 0, 0, 1};
  plan.instruments[0].vibratoDepth = 8;
  plan.instruments[0].vibratoRate = 20;
  // Row plus channel picks the entry, so on any row each of the eight effects runs on four of the
  // 32 channels, and a channel takes the next effect on the next row.
  const int effects[] = {4, 0, 1, 3, 6, 0xA, 7, XmEffect('R')};
  for (int row = 0; row < 64; row++)
    for (int c = 0; c < 32; c++)
      plan.patterns[0].notes.push_back({.row = row,
                                        .channel = c,
                                        .note = 30 + (row + c) % 50,
                                        .instrument = 1,
                                        .volume = 0x65,
                                        .effect = effects[(row + c) % 8],
                                        .parameter = 0x34});
  plan.orders.assign(static_cast<size_t>(orders), 0);
  return BuildXm(plan).bytes;
}
