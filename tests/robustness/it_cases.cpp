// Generated IT songs and memory bombs for the robustness checks.
#include <algorithm>

#include "tests/robustness/format_table.h"
#include "tests/support/byte_writer.h"
#include "tests/support/it_builder.h"

namespace {

// Sets how far the sweep cuts at every byte. With wholeHeaderArea that is the smallest offset of a
// stored pattern or sample body; a pattern offset of 0 marks no stored pattern and is skipped, as
// it would pull the minimum down to 0. An image with neither keeps its full size. Without
// wholeHeaderArea the builder's headerEnd is taken.
GeneratedSong Song(const std::string& name, const ItSongPlan& plan, bool wholeHeaderArea = true) {
  const ItImage image = BuildIt(plan);
  std::size_t header = image.bytes.size();
  if (wholeHeaderArea) {
    // Instrument and sample headers lie before the first pattern or body.
    for (std::size_t offset : image.patterns)
      if (offset) header = std::min(header, offset);
    for (std::size_t offset : image.sampleBodies) header = std::min(header, offset);
  } else {
    header = image.headerEnd;
  }
  return {name, image.bytes, header};
}

// A file laid out by hand: the 192-byte header with its counts and offset
// lists, then what the bomb appends, with offsets patched in place.
class RawIt {
 public:
  // Writes the header and the orders, then leaves room for three lists of 4-byte offsets:
  // instruments, samples, patterns. The counts are stored as 16-bit words, so 65535 is the most
  // that can be declared.
  RawIt(int orders, int instruments, int samples, int patterns, int songFlags = 4) {
    w.Text("IMPM", 4);
    w.Text("memory bomb", 26);
    w.Word(0);
    w.Word(static_cast<unsigned>(orders));
    w.Word(static_cast<unsigned>(instruments));
    w.Word(static_cast<unsigned>(samples));
    w.Word(static_cast<unsigned>(patterns));
    // Version words of 0x200 and above go with the new instrument layout, the one Instrument
    // writes.
    w.Word(0x214);
    w.Word(0x214);
    w.Word(static_cast<unsigned>(songFlags));
    w.Word(0);
    for (int b : {128, 48, 6, 125, 128, 0}) w.Byte(b);
    w.Word(0);
    w.Dword(0);
    w.Dword(0);
    for (int c = 0; c < 64; c++) w.Byte(32);
    for (int c = 0; c < 64; c++) w.Byte(64);
    // The remainder keeps 254 (skip) and 255 (end of song) out of the list, so each order names a
    // pattern.
    for (int i = 0; i < orders; i++) w.Byte(i % 254);
    instrumentTable = w.Size();
    sampleTable = instrumentTable + 4 * static_cast<std::size_t>(instruments);
    patternTable = sampleTable + 4 * static_cast<std::size_t>(samples);
    // The new bytes are zero, so an entry that is never patched stays at offset 0.
    w.bytes.resize(patternTable + 4 * static_cast<std::size_t>(patterns));
  }

  // A new-layout instrument whose envelopes end at the given tick.
  uint32_t Instrument(int lastTick) {
    const uint32_t at = static_cast<uint32_t>(w.Size());
    w.Text("IMPI", 4);
    w.bytes.resize(at + 64, 0);
    w.bytes[at + 24] = 128;
    for (int n = 0; n < 120; n++) {
      w.Byte(n);
      w.Byte(1);
    }
    for (int e = 0; e < 3; e++) {
      for (int b : {1, 2, 0, 0, 0, 0}) w.Byte(b);
      for (int n = 0; n < 25; n++) {
        w.Byte(n == 0 ? 32 : 0);
        w.Word(n == 0 ? 0u : static_cast<unsigned>(lastTick));
      }
      w.Byte(0);
    }
    return at;
  }
  uint32_t Sample(uint32_t length, uint32_t loopEnd, int headerFlags, int convertFlags = 1) {
    const uint32_t at = static_cast<uint32_t>(w.Size());
    w.Text("IMPS", 4);
    w.bytes.resize(at + 17, 0);
    w.Byte(64);
    w.Byte(headerFlags);
    w.Byte(64);
    w.Text("", 26);
    w.Byte(convertFlags);
    w.Byte(0);
    w.Dword(length);
    w.Dword(0);
    w.Dword(loopEnd);
    w.Dword(8363);
    w.Dword(0);
    w.Dword(0);
    w.Dword(0);  // data offset: SetData
    w.Dword(0);
    return at;
  }
  void SetData(uint32_t sample, uint32_t offset) { w.PutDword(sample + 72, offset); }
  uint32_t Body(std::size_t size) {
    const uint32_t at = static_cast<uint32_t>(w.Size());
    for (std::size_t i = 0; i < size; i++) w.Byte(static_cast<int>(i * 7));
    return at;
  }
  uint32_t Append(const std::vector<uint8_t>& bytes) {
    const uint32_t at = static_cast<uint32_t>(w.Size());
    w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
    return at;
  }
  uint32_t Pattern(const std::vector<uint8_t>& packed, int rows) {
    const uint32_t at = static_cast<uint32_t>(w.Size());
    w.Word(static_cast<unsigned>(packed.size()));
    w.Word(static_cast<unsigned>(rows));
    w.Dword(0);
    Append(packed);
    return at;
  }
  void InstrumentOffset(int i, uint32_t at) {
    w.PutDword(instrumentTable + 4 * static_cast<std::size_t>(i), at);
  }
  void SampleOffset(int i, uint32_t at) {
    w.PutDword(sampleTable + 4 * static_cast<std::size_t>(i), at);
  }
  void PatternOffset(int i, uint32_t at) {
    w.PutDword(patternTable + 4 * static_cast<std::size_t>(i), at);
  }

  ByteWriter w;
  std::size_t instrumentTable, sampleTable, patternTable;
};

// A plain song of the given size: one 8-bit sample whose body fills the
// file after its 80-byte header.
std::vector<uint8_t> PlainIt(std::size_t size) {
  RawIt file(1, 0, 1, 0, 0);
  const uint32_t sample = file.Sample(static_cast<uint32_t>(size - file.w.Size() - 80), 0, 1);
  file.SetData(sample, file.Body(size - file.w.Size()));
  file.SampleOffset(0, sample);
  return file.w.bytes;
}

// A sawtooth in steps of 13 from -amplitude to at most amplitude - 1. With amplitude 100, frames
// 0, 1, 15 and 16 give -100, -87, 95 and -92. The amplitude must be above 0, since it sets the
// divisor.
std::vector<int> Wave(std::size_t frames, int amplitude) {
  std::vector<int> values(frames);
  for (std::size_t i = 0; i < frames; i++)
    values[i] = static_cast<int>((i * 13) % static_cast<std::size_t>(2 * amplitude)) - amplitude;
  return values;
}

}  // namespace

std::vector<GeneratedSong> ItSongs() {
  std::vector<GeneratedSong> songs;

  // Instrument mode, new layout: envelopes, new-note actions and duplicate
  // checks, a plain looped sample and a 2.15 compressed 16-bit one with a
  // sustain loop, a message, and commands of every kind.
  ItSongPlan full;
  full.orders = {0, 254, 1, 255};
  full.message = true;
  full.messageText = "robustness\rsong";
  full.channelPan[2] = 100;
  full.channelPan[3] = 160;
  full.samples = {{.loop = true, .length = 400, .loopBegin = 100, .loopEnd = 400},
                  {.defaultPan = 0x80 | 50,
                   .sixteenBit = true,
                   .sustain = true,
                   .compressed = true,
                   .it215 = true,
                   .length = 3000,
                   .sustainBegin = 500,
                   .sustainEnd = 2500,
                   .c5Speed = 22050,
                   .vibratoSpeed = 8,
                   .vibratoDepth = 16,
                   .vibratoRate = 32,
                   .values = Wave(3000, 12000)}};
  ItInstrumentPlan lead{.newNoteAction = 1,
                        .duplicateCheckType = 1,
                        .duplicateCheckAction = 2,
                        .fadeOut = 256,
                        .pitchPanSeparation = 8,
                        .randomVolume = 20,
                        .randomPan = 10,
                        .cutoff = 0x80 | 90,
                        .resonance = 0x80 | 30,
                        .sample = 2};
  lead.volume = {.flags = 5,
                 .sustainBegin = 1,
                 .sustainEnd = 2,
                 .nodes = {{64, 0}, {40, 10}, {50, 20}, {0, 40}}};
  lead.panning = {.flags = 3, .loopEnd = 1, .nodes = {{static_cast<uint8_t>(-20), 0}, {20, 16}}};
  lead.pitch = {.flags = 0x81, .nodes = {{0, 0}, {static_cast<uint8_t>(-32), 30}}};
  ItInstrumentPlan drum{.newNoteAction = 3, .duplicateCheckType = 3, .fadeOut = 1024};
  full.instruments = {lead, drum};
  full.patterns.resize(2);
  full.patterns[0].cells = {
      {.row = 0,
       .channel = 0,
       .note = 60,
       .instrument = 1,
       .volume = 203 + 3,
       .command = 'D',
       .parameter = 0x0F},
      {.row = 0, .channel = 1, .note = 48, .instrument = 2, .command = 'O', .parameter = 0x10},
      {.row = 1,
       .channel = 2,
       .note = 72,
       .instrument = 1,
       .volume = 128 + 10,
       .command = 'H',
       .parameter = 0x44},
      {.row = 2, .channel = 3, .note = 50, .instrument = 2, .command = 'V', .parameter = 0x40},
      {.row = 3, .channel = 0, .note = 62, .volume = 193 + 4, .command = 'G', .parameter = 0x10},
      {.row = 4, .channel = 1, .note = 255},
      {.row = 5, .channel = 0, .command = 'S', .parameter = 0x71},
      {.row = 6, .channel = 4, .note = 36, .instrument = 1, .command = 'Q', .parameter = 0x32},
      {.row = 8, .channel = 0, .command = 'S', .parameter = 0xB0},
      {.row = 9, .channel = 0, .command = 'S', .parameter = 0xB2},
      {.row = 10, .channel = 5, .note = 254},
      {.row = 11, .channel = 6, .note = 70, .instrument = 1, .command = 'Z', .parameter = 0x40},
      {.row = 12, .channel = 7, .command = 'T', .parameter = 0x05},
      {.row = 13, .channel = 0, .command = 'S', .parameter = 0xE2}};
  full.patterns[1].rows = 48;
  full.patterns[1].cells = {
      {.row = 0, .channel = 0, .note = 61, .instrument = 1, .command = 'J', .parameter = 0x37},
      {.row = 2, .channel = 1, .note = 30, .instrument = 2, .command = 'E', .parameter = 0xF2},
      {.row = 4, .channel = 2, .command = 'X', .parameter = 0x80},
      {.row = 5, .channel = 3, .command = 'W', .parameter = 0x0F},
      {.row = 6, .channel = 0, .command = 'B', .parameter = 0},
      {.row = 6, .channel = 1, .command = 'C', .parameter = 70}};
  songs.push_back(Song("instruments", full));

  // The old instrument layout, an 8-bit 2.14 compressed sample, note cuts
  // and offs, a MIDI configuration (the sweep cuts evenly through it).
  ItSongPlan old;
  old.compatibleWith = 0x100;
  old.oldLayout = true;
  old.speed = 3;
  old.songFlags = 4 | 16;  // instruments, old effects, period slides
  old.midi.assign(153, "");
  old.midi[9] = "F0F000z";
  old.midi[25] = "F0F001z";
  old.editHistory = 2;
  old.samples = {{.compressed = true, .length = 2000, .values = Wave(2000, 100)}};
  ItInstrumentPlan legacy{.newNoteAction = 2, .fadeOut = 64};
  legacy.volume = {.flags = 3, .loopBegin = 0, .loopEnd = 1, .nodes = {{64, 0}, {20, 6}, {0, 12}}};
  old.instruments = {legacy};
  old.patterns[0].rows = 32;
  old.patterns[0].cells = {
      {.row = 0, .channel = 0, .note = 60, .instrument = 1, .command = 'S', .parameter = 0xF0},
      {.row = 1, .channel = 0, .note = 255},
      {.row = 2, .channel = 1, .note = 40, .instrument = 1, .command = 'Z', .parameter = 0x90},
      {.row = 3, .channel = 1, .note = 254},
      {.row = 4, .channel = 0, .note = 67, .instrument = 1, .command = 'S', .parameter = 0xD2}};
  songs.push_back(Song("old_layout", old, false));

  // Sample mode with more instruments than samples, one sample without
  // data, many channels, pans from the file and from the volume column. The
  // instruments it discards are not cut byte by byte.
  ItSongPlan plain;
  plain.songFlags = 0;
  plain.orders = {0, 0, 255};
  plain.speed = 2;
  plain.tempo = 200;
  plain.channelPan[1] = 128 | 16;
  plain.samples = {{.loop = true, .bidi = true, .length = 200, .loopBegin = 20, .loopEnd = 180},
                   {.hasData = false},
                   {.globalVolume = 32, .sixteenBit = true, .isSigned = false, .length = 500}};
  plain.instruments.assign(4, ItInstrumentPlan{});
  for (int c = 0; c < 40; c++)
    plain.patterns[0].cells.push_back({.row = c % 64,
                                       .channel = c,
                                       .note = 30 + c,
                                       .instrument = 1 + c % 4,
                                       .volume = c % 2 ? c : 128 + c});
  songs.push_back(Song("sample_mode", plain, false));
  return songs;
}

std::vector<MemoryBomb> ItBombs() {
  std::vector<MemoryBomb> bombs;

  // 65,535 instruments and 65,535 samples on one header each.
  {
    RawIt file(1, 65535, 65535, 0);
    const uint32_t instrument = file.Instrument(100);
    const uint32_t sample = file.Sample(1000, 0, 1);
    file.SetData(sample, file.Body(1000));
    for (int i = 0; i < 65535; i++) {
      file.InstrumentOffset(i, instrument);
      file.SampleOffset(i, sample);
    }
    bombs.push_back({"65535 instruments and samples on one", file.w.bytes, 1000, ""});
  }
  // The same in sample mode, where every sample makes an instrument.
  {
    RawIt file(1, 0, 65535, 0, 0);
    const uint32_t sample = file.Sample(1000, 0, 1);
    file.SetData(sample, file.Body(1000));
    for (int i = 0; i < 65535; i++) file.SampleOffset(i, sample);
    bombs.push_back({"65535 samples in sample mode", file.w.bytes, 1000, ""});
  }
  // 255 instruments whose envelopes run to the highest tick.
  {
    RawIt file(1, 255, 0, 0);
    for (int i = 0; i < 255; i++) file.InstrumentOffset(i, file.Instrument(65535));
    bombs.push_back({"255 instruments with the longest envelopes", file.w.bytes, 0, ""});
  }
  // 255 different headers (each its own loop) on one 1 MB body.
  {
    RawIt file(1, 0, 255, 0, 0);
    std::vector<uint32_t> headers;
    for (int i = 0; i < 255; i++)
      headers.push_back(file.Sample(1 << 20, 1000 + static_cast<uint32_t>(i), 1 | 16));
    const uint32_t body = file.Body(1 << 20);
    for (int i = 0; i < 255; i++) {
      file.SetData(headers[static_cast<std::size_t>(i)], body);
      file.SampleOffset(i, headers[static_cast<std::size_t>(i)]);
    }
    bombs.push_back({"255 loops on one body", file.w.bytes, 1 << 20, ""});
  }
  // Compressed samples that claim 2 G frames over two small blocks.
  {
    RawIt file(1, 0, 2, 0, 0);
    const std::vector<uint8_t> blocks = {4, 0, 1, 2, 3, 4, 4, 0, 5, 6, 7, 8};
    const uint32_t narrow = file.Sample(0x7FFFFFF0, 0, 1 | 8);
    const uint32_t wide = file.Sample(0xFFFFFFFF, 0, 1 | 2 | 8, 1 | 4);
    const uint32_t data = file.Append(blocks);
    file.SetData(narrow, data);
    file.SetData(wide, data);
    file.SampleOffset(0, narrow);
    file.SampleOffset(1, wide);
    bombs.push_back({"compressed samples claiming huge lengths", file.w.bytes, 2 * 64 * 2, ""});
  }
  // 255 compressed 16-bit samples claiming 2 G frames each over a 1 MB run
  // of empty blocks (counts of 0), all at its start or 2 bytes apart: each
  // one's blocks reach to the end of the file.
  for (const uint32_t apart : {0u, 2u}) {
    RawIt file(1, 0, 255, 0, 0);
    std::vector<uint32_t> headers;
    for (int i = 0; i < 255; i++) headers.push_back(file.Sample(0x7FFFFFFF, 0, 1 | 2 | 8));
    const uint32_t blocks = file.Append(std::vector<uint8_t>((1 << 20) - file.w.Size(), 0));
    for (int i = 0; i < 255; i++) {
      file.SetData(headers[static_cast<std::size_t>(i)], blocks + apart * static_cast<uint32_t>(i));
      file.SampleOffset(i, headers[static_cast<std::size_t>(i)]);
    }
    bombs.push_back({apart ? "255 compressed samples 2 bytes apart on empty blocks"
                           : "255 compressed samples on one run of empty blocks",
                     file.w.bytes, 0, "", PlainIt(file.w.bytes.size())});
  }
  // A plain sample length of 4 G frames over 100 bytes.
  {
    RawIt file(1, 0, 1, 0, 0);
    const uint32_t sample = file.Sample(0xFFFFFFFF, 0xFFFFFFFF, 1 | 2 | 16);
    file.SetData(sample, file.Body(100));
    file.SampleOffset(0, sample);
    bombs.push_back({"huge plain sample length", file.w.bytes, 100, ""});
  }
  // 65,535 patterns on one dense 200-row pattern; the orders name 254.
  {
    RawIt file(254, 0, 0, 65535);
    std::vector<ItCell> cells;
    for (int row = 0; row < 200; row++)
      for (int c = 0; c < 64; c++)
        cells.push_back({.row = row, .channel = c, .note = (row + c) % 120, .instrument = 1 + c % 2,
                         .volume = row % 64, .command = 'H', .parameter = row});
    std::vector<uint8_t> packed = PackItPattern(cells, 200);
    packed.resize(std::min<std::size_t>(packed.size(), 0xFFFF));
    const uint32_t pattern = file.Pattern(packed, 200);
    for (int i = 0; i < 65535; i++) file.PatternOffset(i, pattern);
    bombs.push_back({"65535 patterns on one dense pattern", file.w.bytes, 0, ""});
  }
  // 65,535 patterns declared, the file ending inside the offset lists.
  {
    RawIt file(1, 0, 0, 65535);
    file.w.bytes.resize(file.patternTable + 1000);
    bombs.push_back({"65535 patterns the file does not hold", file.w.bytes, 0, "Header too short"});
  }
  return bombs;
}
