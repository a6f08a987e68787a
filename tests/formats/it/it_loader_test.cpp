/*
 * Checks how IT files are loaded: which ones are refused and with what message, how out-of-range
 * fields are limited, and which samples reach the driver. A test changes an ItSongPlan, BuildIt
 * turns the plan into file bytes, and the bytes are loaded in one of two ways. A refusal prints
 * its message and ends the process, so files expected to fail go through LoadItInChild, which
 * hands back output and exit status. Files expected to load can go into an ItSong, whose fields
 * and recorded driver calls are then read directly; passing false to it leaves the song unstarted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "formats/it/it_tables.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "tests/formats/it/it_harness.h"
#include "tests/mixer/sample_block_encoder.h"

namespace {

// Runs only the probe, without loading. The stream is built over the caller's bytes, which may be
// fewer than the four of a tag.
int ProbeBytes(const std::vector<uint8_t>& bytes) {
  QINPUT_MEMORY stream(bytes.data(), bytes.size());
  return ITFormat.Probe(&stream);
}

// Takes the bytes by value, so the caller's song stays as it was for the next tag. The vector must
// hold at least four bytes; the tag's end byte is not copied.
std::vector<uint8_t> WithTag(std::vector<uint8_t> bytes, const char* tag) {
  std::memcpy(bytes.data(), tag, 4);
  return bytes;
}

// A positive probe does not promise a load: two tags are claimed by the probe and then refused by
// the loader, each with a message of its own. Only an unknown tag gets the general message.
TEST(ItLoader, ProbeClaimsTheThreeTagsAndTheLoaderRefusesTwo) {
  const std::vector<uint8_t> song = BuildIt(ItSongPlan{}).bytes;
  const struct {
    const char* tag;
    int probe;
    const char* output;
  } cases[] = {
      {"IMPM", 1, ""},
      {"IMPI", 1, "Error: Old impulse formats are not supported\n"},
      {"ziRC", 1, "Error: Can't load compressed modules\n"},
      {"IMPX", 0, "Error: Not an IT file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::vector<uint8_t> bytes = WithTag(song, c.tag);
    EXPECT_EQ(ProbeBytes(bytes), c.probe);
    const ChildResult load = LoadItInChild(bytes);
    EXPECT_EQ(load.output, c.output);
    // An empty expected output stands for a load that succeeds, hence status 0; a refusal exits
    // with 255.
    EXPECT_EQ(load.status, *c.output ? 255 : 0);
  }
  // Three bytes are too few for a tag, and both the probe and the loader have to answer that as
  // "not an IT file".
  EXPECT_EQ(ProbeBytes({'I', 'M', 'P'}), 0);
  EXPECT_EQ(LoadItInChild({'I', 'M', 'P'}).output, "Error: Not an IT file\n");
}

// Each case changes the default plan in one respect, so the message can be put down to that
// change. Cases with an empty message sit just inside a limit and must load.
TEST(ItLoader, RefusalsEndWithTheirMessages) {
  struct Case {
    const char* what;
    ItSongPlan plan;
    const char* output;
  };
  std::vector<Case> cases;
  // The parameter is generic because every lambda passed in has its own type. The changed plan is
  // copied into the case, so the local one may go.
  auto add = [&](const char* what, const char* output, auto change) {
    ItSongPlan plan;
    change(plan);
    cases.push_back({what, plan, output});
  };
  add("only end markers", "Error: Nothing to play, no orders\n", [](ItSongPlan& p) {
    p.orders = {255, 255};
  });
  add("only markers", "Error: Nothing to play, no orders\n", [](ItSongPlan& p) {
    p.orders = {254, 255};
  });
  add("no orders", "Error: Nothing to play, no orders\n", [](ItSongPlan& p) { p.orders = {}; });
  // Entry 0 names pattern 0, so one such entry is enough to play, unlike the markers 254 and 255
  // above.
  add("a single 0 entry", "", [](ItSongPlan& p) { p.orders = {0}; });
  add("instrument tag", "Error: Not an instrument\n",
      [](ItSongPlan& p) { p.instruments[0].tag = "IMPS"; });
  // Version 0x1FF is just below 0x200 and selects the old instrument layout, whose tag has to be
  // checked as well.
  add("old layout tag", "Error: Not an instrument\n", [](ItSongPlan& p) {
    p.oldLayout = true;
    p.compatibleWith = 0x1FF;
    p.instruments[0].tag = "XXXX";
  });
  // An offset beyond the file leads to the same message as a wrong tag.
  add("instrument past the end", "Error: Not an instrument\n",
      [](ItSongPlan& p) { p.instrumentOffsets = {0x7FFFFFF0}; });
  add("sample tag", "Error: Not a sample\n", [](ItSongPlan& p) { p.samples[0].tag = "IMPI"; });
  // The largest 32-bit offset: adding a record's size to it in 32 bits would wrap round to a small
  // number.
  add("sample past the end", "Error: Not a sample\n",
      [](ItSongPlan& p) { p.sampleOffsets = {0xFFFFFFFF}; });
  // Row counts from 32 to 200 are accepted; 31 and 201 are the nearest values outside, and 32 and
  // 200 are tried below.
  add("31 rows", "Error: Invalid pattern\n", [](ItSongPlan& p) { p.patterns[0].rows = 31; });
  add("201 rows", "Error: Invalid pattern\n", [](ItSongPlan& p) { p.patterns[0].rows = 201; });
  add("packed length 0", "Error: Invalid pattern\n",
      [](ItSongPlan& p) { p.patterns[0].lengthWord = 0; });
  add("32 rows", "", [](ItSongPlan& p) { p.patterns[0].rows = 32; });
  add("200 rows", "", [](ItSongPlan& p) { p.patterns[0].rows = 200; });
  add("unnamed bad pattern", "", [](ItSongPlan& p) {
    p.patterns.push_back(ItPatternPlan{});
    p.patterns[1].rows = 5;  // never decoded: no order names pattern 1
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildResult load = LoadItInChild(BuildIt(c.plan).bytes);
    EXPECT_EQ(load.output, c.output);
    EXPECT_EQ(load.status, *c.output ? 255 : 0);
  }
}

// The boundary is strict: a file that stops exactly where the offset lists end is refused, and a
// single byte more is enough to load.
TEST(ItLoader, HeaderTooShortWhenTheOffsetListsReachTheEnd) {
  ItSongPlan plan;
  plan.instruments.clear();
  plan.samples.clear();
  // With no instruments, samples or stored pattern, nothing after the header is needed, so the
  // image can be cut there without causing another error.
  plan.patterns[0].absent = true;
  const ItImage image = BuildIt(plan);
  std::vector<uint8_t> cut(image.bytes.begin(),
                           image.bytes.begin() + static_cast<long>(image.headerEnd));
  EXPECT_EQ(LoadItInChild(cut).output, "Error: Header too short\n");
  cut.push_back(0);
  EXPECT_EQ(LoadItInChild(cut).status, 0);
  // Now the file stops inside the fixed part of the header, before any offset list.
  cut.resize(100);
  EXPECT_EQ(LoadItInChild(cut).output, "Error: Header too short\n");
}

TEST(ItLoader, HeaderFieldsAndQueries) {
  ItSongPlan plan;
  plan.name = "song";
  plan.speed = 3;
  plan.tempo = 150;
  plan.globalVolume = 100;
  plan.createdWith = 0x1234;
  plan.samples[0].name = "first";
  plan.instruments[0].name = "lead";
  plan.channelPan[5] = 17;
  plan.channelVolume[5] = 40;
  ItSong song(plan, false);
  // Names come back padded with blanks, not cut after the last character given.
  EXPECT_STREQ(song->GetSongName(), "song                      ");
  EXPECT_STREQ(song->GetFormatName(), "Impulse Tracker");
  EXPECT_EQ(song->GetNumPositions(), 2);
  EXPECT_EQ(song->GetNumPatterns(), static_cast<int>(plan.patterns.size()));
  EXPECT_EQ(song->GetNumChannels(), 32);
  EXPECT_EQ(song->GetNumSamples(), 1);
  EXPECT_EQ(song->GetNumInstruments(), 1);
  EXPECT_STREQ(song->GetSampleName(0), "first                     ");
  EXPECT_STREQ(song->GetInstrumentName(0), "lead                      ");
  // An index outside the list gives a null pointer, both one past the end and below zero.
  EXPECT_EQ(song->GetSampleName(1), nullptr);
  EXPECT_EQ(song->GetSampleName(-1), nullptr);
  EXPECT_EQ(song->GetInstrumentName(song->GetNumInstruments()), nullptr);
  EXPECT_EQ(song->initialSpeed, 3);
  EXPECT_EQ(song->initialTempo, 150);
  EXPECT_EQ(song->initialGlobalVolume, 100);
  EXPECT_EQ(song->createdWith, 0x1234);
  EXPECT_EQ(song->channelPan[5], 17);
  EXPECT_EQ(song->channelVolume[5], 40);
  // GetNumPatterns counts the patterns of the file, while the vector holds one more, so the two
  // differ by one.
  EXPECT_EQ(song->patterns.size(), 2u);  // the extra empty one
  EXPECT_EQ(song->patterns[1].rowCount, 64);
}

// Writes the same instrument in both layouts. Its values differ from the fixed ones that the old
// layout falls back on, so a field read from the wrong place shows up.
TEST(ItLoader, NewAndOldInstrumentLayouts) {
  ItInstrumentPlan inst;
  inst.newNoteAction = 3;
  inst.duplicateCheckType = 2;
  inst.duplicateCheckAction = 1;
  inst.fadeOut = 200;
  inst.pitchPanSeparation = -8;
  inst.pitchPanCentre = 48;
  inst.globalVolume = 90;
  inst.defaultPan = 20;
  inst.randomVolume = 5;
  inst.randomPan = 6;
  inst.cutoff = 0x80 | 100;
  inst.resonance = 0x80 | 10;
  inst.volume = {.flags = 7, .loopBegin = 1, .loopEnd = 2, .sustainBegin = 0, .sustainEnd = 1,
                 .nodes = {{64, 0}, {32, 10}, {0, 20}}};
  inst.pitch = {.flags = 0x81, .nodes = {{0, 0}, {8, 4}}};
  // The two versions lie on either side of the switch: 0x1FF is the last with the old layout and
  // 0x200 the first with the new one.
  for (int version : {0x1FF, 0x200}) {
    SCOPED_TRACE(version);
    ItSongPlan plan;
    plan.compatibleWith = version;
    plan.oldLayout = version == 0x1FF;
    plan.instruments = {inst};
    ItSong song(plan, false);
    const IT_INSTRUMENT& loaded = song->instruments[0];
    // The fields up to the branch exist in both layouts and must come out the same from either.
    EXPECT_EQ(loaded.newNoteAction, 3);
    EXPECT_EQ(loaded.fadeOut, 200);
    EXPECT_EQ(loaded.volumeEnvelope.flags, 7);
    EXPECT_EQ(loaded.volumeEnvelope.nodeCount, 3);
    EXPECT_EQ(loaded.volumeEnvelope.loopEnd, 2);
    EXPECT_EQ(loaded.volumeEnvelope.nodes[1].value, 32);
    EXPECT_EQ(loaded.volumeEnvelope.nodes[2].tick, 20);
    if (plan.oldLayout) {
      // What the old layout lacks takes fixed values.
      EXPECT_EQ(loaded.duplicateCheckType, 0);
      EXPECT_EQ(loaded.duplicateCheckAction, 0);
      EXPECT_EQ(loaded.pitchPanSeparation, 0);
      EXPECT_EQ(loaded.pitchPanCentre, 60);
      EXPECT_EQ(loaded.globalVolume, 128);
      EXPECT_EQ(loaded.defaultPan, 128);
      EXPECT_EQ(loaded.randomVolumeVariation, 0);
      EXPECT_EQ(loaded.initialCutoff, 0);
      EXPECT_EQ(loaded.initialResonance, 0);
      EXPECT_EQ(loaded.pitchEnvelope.flags, 0);
      EXPECT_EQ(loaded.pitchEnvelope.nodeCount, 0);
    } else {
      EXPECT_EQ(loaded.duplicateCheckType, 2);
      EXPECT_EQ(loaded.duplicateCheckAction, 1);
      EXPECT_EQ(loaded.pitchPanSeparation, -8);
      EXPECT_EQ(loaded.pitchPanCentre, 48);
      EXPECT_EQ(loaded.globalVolume, 90);
      EXPECT_EQ(loaded.defaultPan, 20);
      EXPECT_EQ(loaded.randomVolumeVariation, 5);
      EXPECT_EQ(loaded.randomPanVariation, 6);
      EXPECT_EQ(loaded.initialCutoff, 0x80 | 100);
      EXPECT_EQ(loaded.initialResonance, 0x80 | 10);
      EXPECT_EQ(loaded.pitchEnvelope.flags, 0x81);
      EXPECT_EQ(loaded.pitchEnvelope.nodes[1].value, 8);
    }
  }
}

// Checks that after loading the node count is at most 25, loop indices name existing nodes, and an
// envelope without nodes is off whatever its flag bits said.
TEST(ItLoader, EnvelopeNodeCountsAndIndicesAreHeldToTheNodes) {
  struct Case {
    const char* what;
    bool oldLayout;
    ItEnvelopePlan envelope;
    // Pairs of {tick, value}, the reverse of the order in ItEnvelopePlan's nodes. A 255 in either
    // place ends the list.
    std::vector<std::pair<int, int>> oldNodes;
    // What the loaded envelope must hold. For example, count 40 becomes 25 and loop end 30 becomes
    // 24, the last node; with two nodes, indices 9 and 200 both become 1.
    int nodeCount, flags, loopEnd, sustainBegin;
  };
  const Case cases[] = {
      {"old layout, first tick 255", true, {.flags = 1}, {{255, 64}, {4, 0}}, 0, 0, 0, 0},
      {"old layout, value 255 ends", true, {.flags = 1}, {{0, 64}, {4, 255}}, 1, 1, 0, 0},
      {"new layout, count 0 with the on bit",
       false,
       {.flags = 1, .nodeCount = 0, .nodes = {{64, 0}}},
       {},
       0,
       0,
       0,
       0},
      {"new layout, count 40",
       false,
       {.flags = 3, .nodeCount = 40, .loopEnd = 30},
       {},
       25,
       3,
       24,
       0},
      {"indices past the nodes",
       false,
       {.flags = 7, .loopEnd = 9, .sustainBegin = 200, .nodes = {{64, 0}, {0, 8}}},
       {},
       2,
       7,
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan;
    plan.oldLayout = c.oldLayout;
    plan.compatibleWith = c.oldLayout ? 0x100 : 0x214;
    plan.instruments[0].volume = c.envelope;
    plan.instruments[0].oldNodes = c.oldNodes;
    ItSong song(plan, false);
    const IT_ENVELOPE& e = song->instruments[0].volumeEnvelope;
    EXPECT_EQ(e.nodeCount, c.nodeCount);
    EXPECT_EQ(e.flags, c.flags);
    EXPECT_EQ(e.loopEnd, c.loopEnd);
    EXPECT_EQ(e.sustainBegin, c.sustainBegin);
  }
}

// A tick lower than the one before is raised to it: 4 after 10 becomes 10. The following 12 is
// already higher and stays, and 65535 is cut to 32767.
TEST(ItLoader, NodeTicksNeitherFallNorPass32767) {
  ItSongPlan plan;
  plan.instruments[0].volume = {.flags = 1,
                                .nodes = {{64, 0}, {32, 10}, {0, 4}, {0, 12}, {0, 65535}}};
  ItSong song(plan, false);
  const IT_ENVELOPE& e = song->instruments[0].volumeEnvelope;
  EXPECT_EQ(e.nodes[2].tick, 10);
  EXPECT_EQ(e.nodes[3].tick, 12);
  EXPECT_EQ(e.nodes[4].tick, 32767);
}

// Without the instrument bit in the song flags the instruments are made from the samples: three
// samples give three, although the file stores five. The values set on stored instrument 1 are
// there to show that they are not used.
TEST(ItLoader, SampleModeMakesOneInstrumentPerSample) {
  ItSongPlan plan;
  plan.songFlags = 8;  // no instruments
  plan.samples.assign(3, ItSamplePlan{});
  plan.instruments.assign(5, ItInstrumentPlan{});
  plan.instruments[1].newNoteAction = 2;
  plan.instruments[1].sample = 3;
  plan.patterns[0].cells = {{.row = 0, .channel = 0, .note = 40, .instrument = 2}};
  ItSong song(plan);
  EXPECT_EQ(song->GetNumInstruments(), 3);
  const IT_INSTRUMENT& second = song->instruments[1];
  EXPECT_EQ(second.newNoteAction, 0);
  EXPECT_EQ(second.globalVolume, 128);
  EXPECT_EQ(second.pitchPanCentre, 60);
  // Each key plays its own note on the instrument's sample. Sample numbers count from 1, so the
  // instrument at index 1 uses sample 2.
  EXPECT_EQ(second.keyboard[40].note, 40);
  EXPECT_EQ(second.keyboard[40].sample, 2);
  EXPECT_EQ(second.keyboard[119].note, 119);
  song.Run(1);
  const auto starts = song.driver.Lines("StartVoice");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].substr(0, 14), "StartVoice 0 1");  // the second sample's handle
  // The table entry is a factor scaled by 65536, applied to a sample rate of 8363.
  EXPECT_EQ(song.driver.voices[0].frequency,
            static_cast<unsigned>(MulDiv(static_cast<int>(NoteFreqTable[40]), 8363, 65536)));
}

// Checks that the header bits become load flags and that the song and the driver both see the same
// ones. The 2.15 bit is passed on even for a sample that is not compressed.
TEST(ItLoader, SampleHeadersAndLoadFlags) {
  const struct {
    const char* what;
    ItSamplePlan sample;
    unsigned flags;
  } cases[] = {
      {"plain signed 8-bit", {}, SF_SIGNED},
      {"unsigned 16-bit", {.sixteenBit = true, .isSigned = false}, SF_16BIT},
      {"loops", {.loop = true, .sustain = true, .bidi = true, .sustainBidi = true},
       SF_SIGNED | SF_LOOP | SF_SUSTAIN | SF_BIDI | SF_SUSTAIN_BIDI},
      {"delta bit on plain data", {.it215 = true}, SF_SIGNED | SF_IT215},
      {"compressed", {.compressed = true}, SF_SIGNED | SF_COMPRESSED},
      {"compressed 2.15 16-bit", {.sixteenBit = true, .compressed = true, .it215 = true},
       SF_SIGNED | SF_16BIT | SF_COMPRESSED | SF_IT215},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan;
    plan.samples = {c.sample};
    // Every case gets loop points, and they reach the driver unchanged even when no loop flag is
    // set.
    plan.samples[0].loopBegin = 10;
    plan.samples[0].loopEnd = 90;
    ItSong song(plan, false);
    const IT_SAMPLE& s = song->samples[0];
    EXPECT_EQ(s.loadFlags, c.flags);
    EXPECT_EQ(s.handle, 0);
    // Lengths count frames, so the 16-bit cases give 100 too, not 200.
    EXPECT_EQ(s.length, 100u);
    const auto loads = song.driver.samples;
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].flags, c.flags);
    EXPECT_EQ(loads[0].loopStart, 10);
    EXPECT_EQ(loads[0].loopEnd, 90);
  }
}

// A note on an empty sample still goes through StartVoice, with handle -1, so a driver must accept
// that handle.
TEST(ItLoader, SampleWithoutDataHasNoHandleAndSoundsNothing) {
  ItSongPlan plan = ItSongWithCells({{.row = 0, .channel = 0, .note = 60, .instrument = 1}});
  plan.samples[0].hasData = false;
  ItSong song(plan);
  EXPECT_EQ(song->samples[0].handle, -1);
  EXPECT_TRUE(song.driver.samples.empty());
  song.Run(1);
  const auto starts = song.driver.Lines("StartVoice");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].substr(0, 15), "StartVoice 0 -1");
}

// Here length is what the body really holds and lengthField what the header claims. A claim beyond
// the file is cut to the frames present, and a sample left with no frames gets no handle.
TEST(ItLoader, SampleLengthsAreHeldToWhatTheFileHolds) {
  const struct {
    const char* what;
    ItSamplePlan sample;
    uint32_t length;
  } cases[] = {
      {"plain, claims more", {.length = 100, .lengthField = 0x7FFFFFFF}, 100},
      {"16-bit, claims more", {.sixteenBit = true, .length = 100, .lengthField = 0xFFFFFFFF}, 100},
      {"data offset past the end", {.length = 100, .dataOffset = 0x7FFFFFFF}, 0},
      // One block of 8000h frames is there; the header claims four.
      {"compressed, claims more blocks",
       {.compressed = true, .length = 0x8000, .lengthField = 0x20000},
       0x8000},
      {"compressed, honest", {.compressed = true, .length = 0x9000}, 0x9000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan;
    plan.samples = {c.sample};
    ItSong song(plan, false);
    EXPECT_EQ(song->samples[0].length, c.length);
    EXPECT_EQ(song->samples[0].handle, c.length ? 0 : -1);
  }
}

// Compressed bodies are measured apart from the others, all at once.
TEST(ItLoader, EachSampleOfManyKeepsItsOwnLength) {
  // Mixes compressed, plain, empty and misplaced samples so that a length stored under the wrong
  // index is noticed.
  ItSongPlan plan;
  plan.samples = {
      {.compressed = true, .length = 0x9000},
      {.length = 300},
      {.hasData = false},
      {.compressed = true, .dataOffset = 0x7FFFFFFF},
      {.sixteenBit = true, .compressed = true, .length = 5000},
      {.sixteenBit = true, .length = 700},
      {.sixteenBit = true, .compressed = true, .length = 0x4000, .lengthField = 0x10000}};
  // The third sample has no data yet keeps its header's length of 100, while the fourth, whose
  // data offset is past the end, drops to 0. The last claims 0x10000 frames, four blocks of
  // 0x4000, but holds one.
  const uint32_t lengths[] = {0x9000, 300, 100, 0, 5000, 700, 0x4000};
  ItSong song(plan, false);
  for (std::size_t s = 0; s < std::size(lengths); s++)
    EXPECT_EQ(song->samples[s].length, lengths[s]) << s;
}

// Loads into the real mixer, not the recording driver, because the decoded frames are read back
// from the mixer's sample slot. Both compression variants must return the same values.
TEST(ItLoader, CompressedSamplesDecodeThroughTheMixer) {
  std::vector<int> values(3000);
  // The values run from -100 to 99 and so fit in 8 bits. The cast comes before the subtraction,
  // which would wrap in the unsigned type of i.
  for (std::size_t i = 0; i < values.size(); i++)
    values[i] = static_cast<int>((i * 37) % 200) - 100;
  for (bool it215 : {false, true}) {
    ItSongPlan plan;
    plan.samples = {{.compressed = true, .it215 = it215, .length = 3000, .values = values}};
    const std::vector<uint8_t> bytes = BuildIt(plan).bytes;
    QDRIVER_MIXER mixer;
    mixer.voiceCount = 32;
    QINPUT_MEMORY input(bytes.data(), bytes.size());
    // Declared after the mixer and the stream, so it is destroyed first, while both still exist.
    std::unique_ptr<QMODULE> song(ITFormat.Create(&mixer, &input, PlayStyle::kPlayer));
    const SAMPLE_SLOT& slot = mixer.Sample(0);
    ASSERT_EQ(slot.length, 3000u);
    const int8_t* data = static_cast<const int8_t*>(slot.data);
    for (std::size_t i = 0; i < values.size(); i++)
      ASSERT_EQ(data[i], values[i]) << it215 << " " << i;
  }
}

// A parsed text is a row of 16-bit codes: 0 to 255 are bytes to send, 257 marks the place of the
// parameter written as z, and 256 ends the row.
TEST(ItLoader, MidiConfigurationTextsAndDefaults) {
  ItSong defaults(ItSongPlan{}, false);
  const IT_MIDI_CONFIG& d = defaults->midi;
  EXPECT_EQ(std::vector<uint16_t>(d.parametered[0].codes, d.parametered[0].codes + 5),
            (std::vector<uint16_t>{0xF0, 0xF0, 0x00, 257, 256}));
  EXPECT_EQ(std::vector<uint16_t>(d.fixed[5].codes, d.fixed[5].codes + 5),
            (std::vector<uint16_t>{0xF0, 0xF0, 0x01, 0x05, 256}));
  EXPECT_EQ(d.fixed[127].codes[3], 127);

  // Digits pair up into bytes, a digit left alone counts as the high half ("F" gives F0), blanks
  // and other letters between bytes are skipped, and z works in either case. In "1g2" the g uses
  // up the low half of 10, which leaves 2 alone as 20.
  const struct {
    const char* text;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"F0F000z", {0xF0, 0xF0, 0x00, 257, 256}},
      {"f0 f0", {0xF0, 0xF0, 256}},
      {"F0F", {0xF0, 0xF0, 256}},
      {"F", {0xF0, 256}},
      {"1g2", {0x10, 0x20, 256}},  // a second character that is no digit counts 0
      {"Zz x", {257, 257, 256}},
      {"", {256}},
  };
  ItSongPlan plan;
  // The 153 texts are 9 others, then 16 with a parameter, then 128 fixed ones. Index 9 + k is
  // therefore parametered[k], and 152 = 9 + 16 + 127 is fixed[127].
  plan.midi.assign(153, "");
  for (std::size_t k = 0; k < std::size(cases); k++) plan.midi[9 + k] = cases[k].text;
  plan.midi[152] = std::string(32, 'A');  // no end byte within the field
  ItSong song(plan, false);
  for (std::size_t k = 0; k < std::size(cases); k++) {
    SCOPED_TRACE(cases[k].text);
    const uint16_t* codes = song->midi.parametered[k].codes;
    EXPECT_EQ(std::vector<uint16_t>(codes, codes + cases[k].codes.size()), cases[k].codes);
  }
  const uint16_t* last = song->midi.fixed[127].codes;
  // The 32 letters fill the whole field and make 16 bytes of AA, so the end code lands at index
  // 16.
  EXPECT_EQ(last[15], 0xAA);
  EXPECT_EQ(last[16], 256);
  // At most 32 codes, the end code included.
  const IT_MACRO many = ItParseMacro("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
  EXPECT_EQ(many.codes[30], 257);
  EXPECT_EQ(many.codes[31], 256);
}

// The history entries come before the macro texts and must be stepped over. The macro's third byte
// is 01 where the default has 00, so falling back to the defaults would fail here.
TEST(ItLoader, EditHistoryIsSkippedBeforeTheConfiguration) {
  ItSongPlan plan;
  plan.editHistory = 3;
  plan.midi.assign(153, "");
  plan.midi[9] = "F0F001z";
  ItSong song(plan, false);
  EXPECT_EQ(song->midi.parametered[0].codes[2], 1);
}

TEST(ItLoader, SongMessage) {
  // An offset or length of -1 leaves the builder's own value in place; other values overwrite the
  // header field.
  const struct {
    const char* what;
    bool flag;
    std::string text;
    int64_t offset;
    int length;
    std::string message;
    int reported;  // with a destination; the header's length
    int loaded;    // without one: 0 when nothing was loaded
  } cases[] = {
      {"carriage returns kept", true, std::string("one\rtwo\0x", 9), -1, -1, "one\rtwo x", 9, 9},
      {"flag clear", false, "text", -1, -1, "", 4, 0},
      {"offset past the end", true, "text", 0x7FFFFFF0, 4, "", 0, 0},
      {"length past the end", true, "tail", -1, 1000, "tail", 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItSongPlan plan;
    plan.message = c.flag;
    plan.messageText = c.text;
    plan.messageOffset = c.offset;
    plan.messageLength = c.length;
    // Compares the characters; comparing the two pointers would not be reliable.
    if (c.what == std::string("length past the end")) {
      // The text is the last thing in the file.
      plan.samples.clear();
      plan.instruments.clear();
      plan.patterns[0].absent = true;
    }
    ItSong song(plan, false);
    char buffer[32];
    // Filled with a visible character, so the text ends correctly only if GetMessage writes the
    // end byte, even for an empty message.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(song->GetMessage(buffer, sizeof buffer), c.reported);
    EXPECT_EQ(std::string(buffer), c.message);
    // With no destination the result is the length actually loaded, which differs from the
    // header's length when the flag is clear: 0 against 4.
    EXPECT_EQ(song->GetMessage(nullptr, 0), c.loaded);
  }
}

// Sample and instrument numbers reach 255 at most, so later records are counted, checked and
// named, but get no sample data and no instrument entry.
TEST(ItLoader, RecordsPastTheReachableOnesKeepNoData) {
  ItSongPlan plan;
  plan.samples.assign(257, ItSamplePlan{.length = 10});
  plan.instruments.assign(257, ItInstrumentPlan{});
  plan.instruments[256].name = "last";
  plan.instruments[256].tag = "IMPX";  // checked all the same
  EXPECT_EQ(LoadItInChild(BuildIt(plan).bytes).output, "Error: Not an instrument\n");
  plan.instruments[256].tag = "IMPI";
  ItSong song(plan, false);
  EXPECT_EQ(song->GetNumSamples(), 257);
  EXPECT_EQ(song.driver.samples.size(), 255u);
  // Index 255 is sample number 256, the first that no key can name.
  EXPECT_EQ(song->samples[255].handle, -1);
  EXPECT_EQ(song->GetNumInstruments(), 257);
  EXPECT_EQ(song->instruments.size(), 255u);
  EXPECT_STREQ(song->GetInstrumentName(256), "last                      ");
  char name[32];
  EXPECT_EQ(song->CopyInstrumentName(name, sizeof name, 256), 1);
  EXPECT_EQ(song->CopyInstrumentName(name, sizeof name, 257), 0);

  plan.songFlags = 0;  // sample mode: 257 instruments, the last unnamed
  ItSong samples(plan, false);
  EXPECT_EQ(samples->GetNumInstruments(), 257);
  EXPECT_STREQ(samples->GetInstrumentName(256), "");
  // Index 254 is the last instrument kept and plays sample 255, the highest number.
  EXPECT_EQ(samples->instruments[254].keyboard[10].sample, 255);
}

TEST(ItLoader, DestructionStopsAndReleasesTheSamples) {
  ItSongPlan plan;
  plan.samples.assign(3, ItSamplePlan{});
  plan.samples[1].hasData = false;
  const std::vector<uint8_t> bytes = BuildIt(plan).bytes;
  RecordingDriver driver(32);
  QINPUT_MEMORY input(bytes.data(), bytes.size());
  std::unique_ptr<QMODULE> song(ITFormat.Create(&driver, &input, PlayStyle::kPlayer));
  song->Start();
  // Clears what loading and Start logged, so only the calls made by the destruction are counted.
  driver.ClearLog();
  song.reset();
  // 64 is two releases for each of the 32 driver voices.
  EXPECT_EQ(driver.Lines("ReleaseVoice").size(), 64u);
  // The sample without data took no handle, so the third sample has handle 1 and only two are
  // unloaded.
  EXPECT_EQ(driver.Lines("SampleUnload"),
            (std::vector<std::string>{"SampleUnload 0", "SampleUnload 1"}));
}

}  // namespace
