// Generated XM songs and memory bombs for the robustness checks.
#include "tests/robustness/format_table.h"
#include "tests/support/xm_builder.h"

namespace {

// The sweep cuts the file at every byte below the returned header size and aims most of its
// mutations there, so this value steers both the running time and the focus of the test. A song
// without sample bodies counts as header up to its last byte.
GeneratedSong Song(const std::string& name, const XmSongPlan& plan) {
  const XmImage image = BuildXm(plan);
  // Counts, offsets and sizes live in every header up to the first body.
  std::size_t header = image.bytes.size();
  if (!image.sampleBodies.empty()) header = image.sampleBodies.front();
  return {name, image.bytes, header};
}

// Little-endian fields patched into a built file.
void PutWord(std::vector<uint8_t>& bytes, std::size_t at, unsigned value) {
  // Only the low 16 bits are kept, low byte first, so 0x1234 is stored as 34 12. The index is not
  // checked: at + 1 must already lie inside the built file, because patching never grows it.
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void PutDword(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  PutWord(bytes, at, value & 0xFFFF);
  PutWord(bytes, at + 2, value >> 16);
}

// Byte offsets from the start of the file, each of a 16-bit field for PutWord. Patching them after
// the build changes what the file claims but not what it holds.
constexpr std::size_t kSongLengthField = 64;
constexpr std::size_t kChannelsField = 68;
constexpr std::size_t kPatternCountField = 70;
constexpr std::size_t kInstrumentCountField = 72;

// A default plan has a pattern and an instrument of its own, which the 4 GB header cases below
// rely on. Clearing both keeps them from adding to what a bomb sets up itself.
XmSongPlan NoPatternsNoInstruments() {
  XmSongPlan plan;
  plan.patterns.clear();
  plan.instruments.clear();
  return plan;
}

}  // namespace

std::vector<GeneratedSong> XmSongs() {
  std::vector<GeneratedSong> songs;

  // Linear frequencies: two instruments with envelopes (sustain, loop),
  // auto-vibrato, fade-out, a sample map over an 8-bit looped and a 16-bit
  // ping-pong sample, and a spread of volume-column commands and effects.
  XmSongPlan mixed;
  mixed.orders = {0, 1, 0};
  mixed.restart = 1;
  mixed.patterns = {XmPatternPlan{.rows = 16}, XmPatternPlan{.rows = 8}};
  XmInstrumentPlan lead;
  lead.samples = {{.frames = 200, .loopStart = 50, .loopLength = 100, .loopType = 1},
                  {.frames = 120,
                   .loopStart = 20,
                   .loopLength = 60,
                   .loopType = 2,
                   .sixteenBit = true,
                   .finetune = -40,
                   .relativeNote = 12}};
  for (int n = 48; n < 96; n++) lead.sampleMap[n] = 1;
  lead.volumeEnvelope = {{{0, 64}, {4, 40}, {10, 50}, {20, 0}}, 7, 1, 2, 3};
  lead.panningEnvelope = {{{0, 0}, {6, 64}, {12, 32}}, 5, 0, 0, 2};
  lead.vibratoType = 2, lead.vibratoSweep = 5, lead.vibratoDepth = 6, lead.vibratoRate = 30;
  lead.fadeout = 800;
  XmInstrumentPlan drum;
  drum.samples = {{.frames = 150, .volume = 48, .panning = 90}};
  mixed.instruments = {lead, drum};
  mixed.patterns[0].notes = {
      {.row = 0,
       .channel = 0,
       .note = XmNote(4, 0),
       .instrument = 1,
       .volume = 0x40,
       .effect = 4,
       .parameter = 0x46},
      {.row = 0,
       .channel = 1,
       .note = XmNote(6, 5),
       .instrument = 1,
       .effect = 0,
       .parameter = 0x37},
      {.row = 1,
       .channel = 2,
       .note = XmNote(3, 3),
       .instrument = 2,
       .volume = 0xF4,
       .effect = 9,
       .parameter = 1},
      {.row = 2, .channel = 0, .note = XmNote(4, 7), .effect = 3, .parameter = 0x10},
      {.row = 3,
       .channel = 3,
       .note = XmNote(2, 11),
       .instrument = 2,
       .effect = XmEffect('R'),
       .parameter = 0x92},
      {.row = 4, .channel = 1, .note = kXmKeyOffNote, .effect = XmEffect('L'), .parameter = 8},
      {.row = 5, .channel = 2, .volume = 0x65, .effect = XmEffect('T'), .parameter = 0x21},
      {.row = 6, .channel = 0, .effect = 0xE, .parameter = 0x60},
      {.row = 7, .channel = 0, .effect = 0xE, .parameter = 0x61},
      {.row = 8, .channel = 3, .volume = 0xB3, .effect = XmEffect('Z'), .parameter = 0x85},
      {.row = 9,
       .channel = 1,
       .note = XmNote(5, 0),
       .instrument = 1,
       .effect = 0xE,
       .parameter = 0xD2},
      {.row = 10, .channel = 2, .effect = XmEffect('H'), .parameter = 0x04},
      {.row = 12, .channel = 0, .effect = XmEffect('X'), .parameter = 0x15, .unpacked = true},
      {.row = 15, .channel = 3, .effect = 0xD, .parameter = 0x04}};
  mixed.patterns[1].notes = {{.row = 0,
                              .channel = 0,
                              .note = XmNote(1, 0),
                              .instrument = 2,
                              .effect = 1,
                              .parameter = 0x40},
                             {.row = 1,
                              .channel = 1,
                              .note = XmNote(7, 9),
                              .instrument = 1,
                              .effect = 2,
                              .parameter = 0x80},
                             {.row = 2, .channel = 2, .effect = 0xE, .parameter = 0xE1},
                             {.row = 3, .channel = 3, .effect = XmEffect('P'), .parameter = 0x0F},
                             {.row = 5, .channel = 0, .effect = XmEffect('K'), .parameter = 1},
                             {.row = 7, .channel = 1, .effect = 0xB, .parameter = 2}};
  songs.push_back(Song("mixed", mixed));

  // Amiga frequencies, an order entry past the patterns, a pattern without
  // data, an instrument without samples and a map naming a missing sample.
  XmSongPlan amiga;
  amiga.flags = 0;
  amiga.tempo = 3;
  amiga.bpm = 80;
  amiga.orders = {0, 9, 1};
  amiga.patterns = {XmPatternPlan{.rows = 12}, XmPatternPlan{.rows = 20, .noData = true}};
  XmInstrumentPlan bare;
  bare.samples.clear();
  XmInstrumentPlan pair;
  pair.samples = {
      {.frames = 90, .loopLength = 90, .loopType = 1, .finetune = 120, .relativeNote = -24},
      {.frames = 40, .loopType = 3, .typeExtraBits = 0x20}};
  pair.sampleMap[60] = 7;
  amiga.instruments = {pair, bare};
  amiga.patterns[0].notes = {
      {.row = 0, .channel = 0, .note = 61, .instrument = 1, .effect = 0xE, .parameter = 0x5F},
      {.row = 1,
       .channel = 1,
       .note = XmNote(7, 11),
       .instrument = 1,
       .effect = 0,
       .parameter = 0xC7},
      {.row = 2, .channel = 2, .note = XmNote(0, 0), .instrument = 2},
      {.row = 3, .channel = 3, .note = XmNote(2, 2), .instrument = 5},
      {.row = 4,
       .channel = 0,
       .note = XmNote(3, 4),
       .instrument = 1,
       .effect = 0xE,
       .parameter = 0x93},
      {.row = 6, .channel = 1, .effect = XmEffect('G'), .parameter = 0x30},
      {.row = 7, .channel = 2, .volume = 0xDF, .effect = 0xF, .parameter = 0x02},
      {.row = 9, .channel = 3, .effect = 0xF, .parameter = 0x90}};
  songs.push_back(Song("amiga", amiga));

  // More channels than play (34), odd header sizes and a pattern of 0 rows.
  XmSongPlan odd;
  odd.channels = 34;
  odd.headerSize = 290;
  odd.tempo = 0;
  odd.bpm = 0x100;
  odd.orders = {1, 0, 2};
  odd.patterns = {XmPatternPlan{.rows = 4, .headerLength = 13}, XmPatternPlan{.rows = 0},
                  XmPatternPlan{.rows = 3}};
  XmInstrumentPlan wide;
  wide.headerSize = 280;
  wide.sampleHeaderSize = 17;
  wide.samples = {{.frames = 64, .loopStart = 60, .loopLength = 40, .loopType = 1, .volume = 200}};
  wide.volumeEnvelope = {{{0, 30}, {8, 64}, {4, 10}}, 7, 12, 1, 0};
  odd.instruments = {wide};
  odd.patterns[0].notes = {{.row = 0, .channel = 33, .note = XmNote(4, 0), .instrument = 1},
                           {.row = 1,
                            .channel = 31,
                            .note = XmNote(4, 0),
                            .instrument = 1,
                            .effect = XmEffect('L'),
                            .parameter = 99},
                           {.row = 2,
                            .channel = 0,
                            .note = XmNote(4, 0),
                            .instrument = 1,
                            .effect = 9,
                            .parameter = 0xFF}};
  odd.patterns[2].notes = {
      {.row = 0, .channel = 5, .note = 96, .instrument = 1, .effect = 0xE, .parameter = 0x62}};
  songs.push_back(Song("odd", odd));

  // Headers shorter than their fields: the song header of the fields and
  // orders in use, a pattern header of 8 bytes (the data's first byte ends
  // the data size, so the first note is five zero bytes), an instrument
  // header without its reserved word and one without samples that claims
  // no size at all.
  XmSongPlan shortHeaders;
  shortHeaders.orders = {0, 1};
  shortHeaders.headerSize = 20 + 2;
  shortHeaders.patterns = {XmPatternPlan{.rows = 6, .headerLength = 8},
                           XmPatternPlan{.rows = 4, .headerLength = 8}};
  XmInstrumentPlan clipped;
  clipped.headerSize = 241;
  clipped.samples = {{.frames = 80, .loopStart = 10, .loopLength = 70, .loopType = 1},
                     {.frames = 30, .sixteenBit = true}};
  clipped.sampleMap[XmNote(5, 0) - 1] = 1;
  clipped.volumeEnvelope = {{{0, 64}, {6, 20}}, 1};
  shortHeaders.instruments = {clipped, XmInstrumentPlan{.samples = {}, .headerSize = 0}, clipped};
  for (XmPatternPlan& pattern : shortHeaders.patterns) {
    pattern.notes = {{.row = 0, .channel = 0, .unpacked = true},
                     {.row = 0, .channel = 1, .note = XmNote(4, 0), .instrument = 1},
                     {.row = 1, .channel = 2, .note = XmNote(5, 0), .instrument = 3},
                     {.row = 2, .channel = 3, .note = XmNote(3, 5), .instrument = 2}};
  }
  songs.push_back(Song("short", shortHeaders));
  return songs;
}

std::vector<MemoryBomb> XmBombs() {
  std::vector<MemoryBomb> bombs;

  // 65,535 patterns and instruments declared, none of them in the file.
  {
    std::vector<uint8_t> bytes = BuildXm(NoPatternsNoInstruments()).bytes;
    PutWord(bytes, kPatternCountField, 65535);
    PutWord(bytes, kInstrumentCountField, 65535);
    bombs.push_back({"65535 patterns and instruments the file does not hold", bytes, 0, ""});
  }
  // 65,535 ten-byte patterns that each claim 65,535 rows.
  {
    XmSongPlan plan = NoPatternsNoInstruments();
    plan.channels = 32;
    plan.patterns.assign(65535, XmPatternPlan{.rows = 65535, .packed = {0x80}});
    bombs.push_back({"65535 patterns of 65535 rows", BuildXm(plan).bytes, 0, ""});
  }
  // A pattern that claims 65,535 bytes of data, 65,535 rows and channels.
  {
    XmSongPlan plan = NoPatternsNoInstruments();
    plan.patterns = {
        XmPatternPlan{.rows = 65535, .packed = {0x9F, 1, 2, 3, 4, 5}, .packedSizeWord = 65535}};
    std::vector<uint8_t> bytes = BuildXm(plan).bytes;
    PutWord(bytes, kChannelsField, 65535);
    PutWord(bytes, kSongLengthField, 65535);
    bombs.push_back({"huge pattern claims", bytes, 0, ""});
  }
  // 2,000 instruments whose envelopes reach tick 65,535.
  {
    XmSongPlan plan = NoPatternsNoInstruments();
    XmInstrumentPlan far;
    far.samples = {{.frames = 0}};
    far.volumeEnvelope = {{{0, 64}, {65535, 0}}, 1};
    far.panningEnvelope = {{{0, 0}, {65535, 64}}, 1};
    plan.instruments.assign(2000, far);
    bombs.push_back({"2000 instruments with 65535-tick envelopes", BuildXm(plan).bytes, 0, ""});
  }
  // 65,535 instruments with a sample each, whose headers claim a size of 0:
  // each one's sample header is its own first 40 bytes (a sample of length
  // 0) and the next instrument follows it, so every 40 bytes of the file
  // read as an instrument with envelopes reaching tick 65,535.
  {
    std::vector<uint8_t> bytes = BuildXm(NoPatternsNoInstruments()).bytes;
    PutWord(bytes, kInstrumentCountField, 65535);
    constexpr std::size_t kStep = 40;
    std::vector<uint8_t> unit(kStep);
    const auto put = [&](std::size_t offset, unsigned value) {
      PutWord(unit, offset % kStep, value);
    };
    put(27, 1);                                 // sample count
    put(131, 64), put(133, 65535);              // volume points (0, 64), (65535, 0)
    put(181, 65535), put(183, 64);              // panning points (0, 0), (65535, 64)
    unit[225 % kStep] = unit[226 % kStep] = 2;  // point counts
    unit[233 % kStep] = unit[234 % kStep] = 1;  // both envelopes on
    for (int i = 0; i < 65535 + 7; i++) bytes.insert(bytes.end(), unit.begin(), unit.end());
    bombs.push_back({"65535 instruments in one another's headers", bytes, 0, ""});
  }
  // One instrument that claims 65,535 sample headers.
  {
    XmSongPlan plan = NoPatternsNoInstruments();
    plan.instruments = {XmInstrumentPlan{}};
    const XmImage image = BuildXm(plan);
    std::vector<uint8_t> bytes = image.bytes;
    PutWord(bytes, image.instruments[0] + 27, 65535);
    bombs.push_back({"65535 sample headers", bytes, 1000, "sample header corrupted"});
  }
  // A 32-bit sample length in a small file.
  {
    XmSongPlan plan = NoPatternsNoInstruments();
    plan.instruments = {
        XmInstrumentPlan{.samples = {{.frames = 100, .byteLengthOverride = 0x7FFFFFF0}}}};
    bombs.push_back({"huge sample length", BuildXm(plan).bytes, 0, "sample body corrupted"});
  }
  // Header sizes of 4 GB: each skips to the end of the file.
  const struct {
    const char* name;
    std::size_t (*field)(const XmImage&);
    const char* message;
  } sizes[] = {
      {"4 GB song header", [](const XmImage&) -> std::size_t { return 60; }, ""},
      {"4 GB pattern header", [](const XmImage& i) { return i.patterns[0]; }, ""},
      {"4 GB instrument header", [](const XmImage& i) { return i.instruments[0]; },
       "sample header corrupted"},
  };
  for (const auto& size : sizes) {
    const XmImage image = BuildXm(XmSongPlan{});
    std::vector<uint8_t> bytes = image.bytes;
    PutDword(bytes, size.field(image), 0xFFFFFFFF);
    bombs.push_back({size.name, bytes, 1000, size.message});
  }
  return bombs;
}
