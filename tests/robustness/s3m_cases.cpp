// Generated S3M songs and memory bombs for the robustness checks.
#include "tests/robustness/format_table.h"
#include "tests/support/s3m_builder.h"

namespace {

// The returned header size is the lowest offset of a stored pattern or sample body, so it covers
// the counts, tables and sample headers that lie before the data. With neither pattern nor body it
// stays at the full file size. The sweep cuts at each byte below this value.
GeneratedSong Song(const std::string& name, const S3mSongPlan& plan) {
  const S3mImage image = BuildS3m(plan);
  std::size_t header = image.bytes.size();
  // A zero offset means no stored pattern and is skipped; taking it as the minimum would give a
  // header of 0 bytes and leave the sweep no bytewise cuts.
  for (std::size_t offset : image.patterns)
    if (offset && offset < header) header = offset;
  for (std::size_t offset : image.sampleBodies)
    if (offset < header) header = offset;
  return {name, image.bytes, header};
}

// A file laid out by hand: the 96-byte header with its counts, then what the
// bomb appends, with parapointers patched in place.
class RawS3m {
 public:
  RawS3m(int orders, int samples, int patterns) {
    bytes.assign(96, 0);
    // Index 11 is the terminator of the 11-character literal, so the rest of the 28-byte title is
    // zero.
    for (int i = 0; i < 28; i++) bytes[i] = "memory bomb"[i < 11 ? i : 11];
    bytes[28] = 0x1A;
    bytes[29] = 16;
    Word(32, orders);
    Word(34, samples);
    Word(36, patterns);
    Word(42, 2);
    bytes[44] = 'S', bytes[45] = 'C', bytes[46] = 'R', bytes[47] = 'M';
    bytes[48] = 64, bytes[49] = 6, bytes[50] = 125, bytes[51] = 0xB0;
    const uint8_t settings[] = {0, 8, 1, 9};
    // Four channels get a setting; 255 marks the other 28 as unused.
    for (int c = 0; c < 32; c++) bytes[64 + c] = c < 4 ? settings[c] : 255;
    orderTable = bytes.size();
    // The modulus keeps the values 254 and 255, which S3M reserves for the skip marker and the end
    // of the song, out of the table. With 256 orders the last two entries become 0 and 1.
    for (int i = 0; i < orders; i++) bytes.push_back(static_cast<uint8_t>(i % 254));
    sampleTable = bytes.size();
    // Two bytes per entry, all zero until SampleParapointer or PatternParapointer patches them.
    bytes.resize(sampleTable + 2 * static_cast<std::size_t>(samples));
    patternTable = bytes.size();
    bytes.resize(patternTable + 2 * static_cast<std::size_t>(patterns));
  }

  // Stores the low 16 bits, low byte first, over bytes that must already exist; higher bits are
  // dropped, so 0x12345 is written as 45 23.
  void Word(std::size_t at, unsigned value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  }
  void Dword(std::size_t at, uint32_t value) {
    Word(at, value & 0xFFFF);
    Word(at + 2, value >> 16);
  }
  // Starts a block at the next 16-byte boundary; returns its parapointer.
  unsigned Block() {
    while (bytes.size() % 16) bytes.push_back(0);
    // The block begins at the current end of the file, so a caller has to append its data before
    // anything else. A size of 131167 is padded to 131168 and gives 8198.
    return static_cast<unsigned>(bytes.size() / 16);
  }
  // An 80-byte sample header; its body at bodyParapointer x 16.
  unsigned SampleHeader(uint32_t length, uint32_t loopStart, uint32_t loopEnd, unsigned body,
                        bool loop) {
    const unsigned at = Block();
    const std::size_t base = bytes.size();
    bytes.resize(base + 80, 0);
    bytes[base] = 1;
    // The body parapointer has 24 bits with the high byte first and the low word after it:
    // 0x012345 is stored as 01 45 23. Callers that patch only the word at offset 14 rely on this
    // byte being 0 and on a body parapointer below 65536.
    bytes[base + 13] = static_cast<uint8_t>(body >> 16);
    Word(base + 14, body & 0xFFFF);
    // The length is written as given and not compared with any body, which lets a bomb declare
    // more than it stores.
    Dword(base + 16, length);
    Dword(base + 20, loopStart);
    Dword(base + 24, loopEnd);
    bytes[base + 28] = 64;
    bytes[base + 31] = loop ? 1 : 0;
    Dword(base + 32, 8363);
    bytes[base + 76] = 'S', bytes[base + 77] = 'C', bytes[base + 78] = 'R', bytes[base + 79] = 'S';
    return at;
  }
  unsigned Body(std::size_t size) {
    const unsigned at = Block();
    // The step of 7 runs through all 256 byte values before it repeats, so the body is neither
    // silent nor constant.
    for (std::size_t i = 0; i < size; i++) bytes.push_back(static_cast<uint8_t>(i * 7));
    return at;
  }
  // A packed pattern of the given stored length: a note on each row, the
  // rest row ends.
  unsigned Pattern(unsigned length) {
    const unsigned at = Block();
    const std::size_t base = bytes.size();
    bytes.resize(base + 2 + length, 0);
    // The stored length excludes these two bytes themselves: a length of 100 takes 102 bytes.
    Word(base, length);
    // Each row takes four bytes: 0x20 announces a note and instrument on channel 0, then come the
    // two values, and the zero left by resize ends the row. A length of 100 holds 25 rows; from
    // 256 on, all 64 fit and the remainder stays zero.
    for (unsigned row = 0; row < 64 && 4 * row + 4 <= length; row++) {
      bytes[base + 2 + 4 * row] = 0x20;
      bytes[base + 3 + 4 * row] = 0x40;
      bytes[base + 4 + 4 * row] = 1;
    }
    return at;
  }
  void SampleParapointer(int i, unsigned value) { Word(sampleTable + 2 * i, value); }
  void PatternParapointer(int i, unsigned value) { Word(patternTable + 2 * i, value); }

  // Helpers append here and may reallocate, so positions are kept as offsets or parapointers, not
  // as pointers.
  std::vector<uint8_t> bytes;
  std::size_t orderTable, sampleTable, patternTable;
};

}  // namespace

std::vector<GeneratedSong> S3mSongs() {
  std::vector<GeneratedSong> songs;

  // Two samples (8- and 16-bit, one looped), a panning table, slides,
  // vibrato, a pattern loop and a jump.
  S3mSongPlan mixed;
  // 254 is a marker that playback skips and 255 ends the list.
  mixed.orders = {0, 1, 254, 0, 255};
  mixed.samples = {{.length = 400, .loopStart = 100, .loopEnd = 400, .loop = true},
                   {.length = 300, .volume = 40, .sixteenBit = true, .c2Speed = 22050}};
  mixed.panning.assign(32, 0x27);
  mixed.patterns.resize(2);
  mixed.patterns[0].cells = {{.row = 0,
                              .channel = 0,
                              .note = S3mNote(4, 0),
                              .instrument = 1,
                              .command = 'D',
                              .info = 0x0F},
                             {.row = 1,
                              .channel = 1,
                              .note = S3mNote(5, 3),
                              .instrument = 2,
                              .volume = 30,
                              .command = 'H',
                              .info = 0x44},
                             {.row = 2,
                              .channel = 2,
                              .note = S3mNote(3, 11),
                              .instrument = 1,
                              .command = 'G',
                              .info = 0x20},
                             {.row = 3, .channel = 3, .note = 254},
                             {.row = 8, .channel = 0, .command = 'S', .info = 0xB0},
                             {.row = 9, .channel = 0, .command = 'S', .info = 0xB2},
                             {.row = 12,
                              .channel = 1,
                              .note = S3mNote(6, 6),
                              .instrument = 2,
                              .command = 'Q',
                              .info = 0x33}};
  // The jump in row 7 goes to order 0, so playback from order 1 returns to the start before it
  // reaches the later orders.
  mixed.patterns[1].cells = {{.row = 0,
                              .channel = 0,
                              .note = S3mNote(2, 1),
                              .instrument = 2,
                              .command = 'K',
                              .info = 0x04},
                             {.row = 4,
                              .channel = 2,
                              .note = S3mNote(7, 9),
                              .instrument = 1,
                              .command = 'J',
                              .info = 0x37},
                             {.row = 6, .channel = 3, .command = 'A', .info = 2},
                             {.row = 7, .channel = 1, .command = 'B', .info = 0}};
  songs.push_back(Song("mixed", mixed));

  // Sixteen voices over 32 channels (shared settings), unsigned bodies, a
  // sample slot without "SCRS", tempo and global volume changes.
  S3mSongPlan wide;
  wide.sampleFormat = 1;
  // Channels c and c + 16 get the same setting, for example 3 and 19.
  for (int c = 0; c < 32; c++) wide.channelSettings[c] = static_cast<uint8_t>(c % 16);
  wide.samples = {{.length = 64, .loopEnd = 64, .loop = true},
                  {.length = 16, .signature = false},
                  {.length = 128, .stereo = true}};
  wide.orders = {0, 0};
  // One cell per row along a diagonal, cycling through three instruments, the slot without a
  // signature included, and commands R to U. Channel 31 gets octave 4, semitone 7, instrument 2
  // and command U.
  for (int c = 0; c < 32; c++)
    wide.patterns[0].cells.push_back({.row = c,
                                      .channel = c,
                                      .note = S3mNote(1 + c % 7, c % 12),
                                      .instrument = 1 + c % 3,
                                      .command = 'R' + (c % 4),
                                      .info = 0x35});
  wide.patterns[0].cells.push_back({.row = 40, .channel = 4, .command = 'T', .info = 0x40});
  wide.patterns[0].cells.push_back({.row = 41, .channel = 5, .command = 'V', .info = 0x20});
  songs.push_back(Song("wide", wide));

  // Absent and empty patterns, a pattern cut short, fine slides, tremor,
  // retrigger and arpeggio on one channel.
  S3mSongPlan odd;
  // The pattern with the effects plays first, then the absent one, the empty one and the one with
  // the wrong length.
  odd.orders = {2, 0, 1, 3};
  odd.speed = 3;
  odd.tempo = 40;
  // The loop end lies 1000 past the sample length and the loop start only 10 before it.
  odd.samples = {{.length = 2000, .loopStart = 1990, .loopEnd = 3000, .loop = true}};
  odd.patterns.resize(4);
  odd.patterns[0].absent = true;
  odd.patterns[1].lengthWord = 0;
  odd.patterns[2].cells = {{.row = 0,
                            .channel = 0,
                            .note = S3mNote(4, 4),
                            .instrument = 1,
                            .command = 'E',
                            .info = 0xF2},
                           {.row = 1, .channel = 0, .command = 'I', .info = 0x21},
                           {.row = 2, .channel = 0, .command = 'Q', .info = 0x82},
                           {.row = 3, .channel = 0, .command = 'J', .info = 0x47},
                           {.row = 4, .channel = 0, .command = 'O', .info = 0x10},
                           {.row = 5, .channel = 0, .command = 'C', .info = 0x32}};
  odd.patterns[3].cells = {{.row = 0, .channel = 1, .note = S3mNote(5, 0), .instrument = 1}};
  // One cell and 64 row ends pack into well under 100 bytes, so this length does not match the
  // contents.
  odd.patterns[3].lengthWord = 300;
  songs.push_back(Song("odd", odd));
  return songs;
}

// In each entry the number is the sample data a successful load should hold, with a shared body
// counted once, and the last string is the expected message, empty where the file should load.
std::vector<MemoryBomb> S3mBombs() {
  std::vector<MemoryBomb> bombs;

  // The 131 KB file of 65,535 pattern headers on one stored pattern.
  {
    RawS3m file(256, 1, 65535);
    const unsigned pattern = file.Pattern(10560);
    // Reading the pattern anew for each header would handle 65535 x 10560 = 692,049,600 bytes.
    for (int i = 0; i < 65535; i++) file.PatternParapointer(i, pattern);
    file.SampleParapointer(0, file.SampleHeader(1000, 0, 0, 0, false));
    // The sample header is the last block appended, so it starts 80 bytes before the end; this
    // must be taken before Body grows the file.
    const std::size_t header = file.bytes.size() - 80;
    const unsigned body = file.Body(1000);
    file.bytes[header + 13] = 0;
    file.Word(header + 14, body);
    bombs.push_back({"65535 patterns on one", file.bytes, 1000, ""});
  }
  // 65,535 patterns declared, none of them in the file.
  {
    RawS3m file(1, 0, 65535);
    // Drops the whole pattern table while the header still declares 65535 entries, leaving 96 + 1
    // = 97 bytes.
    file.bytes.resize(file.patternTable);
    bombs.push_back({"65535 patterns the file does not hold", file.bytes, 0, ""});
  }
  // 65,535 sample headers on one header and one 1 MB body.
  {
    RawS3m file(1, 65535, 0);
    const unsigned header = file.SampleHeader(1 << 20, 0, 1 << 20, 0, true);
    const unsigned body = file.Body(1 << 20);
    file.Word(static_cast<std::size_t>(header) * 16 + 14, body);
    // One copy of the body per header would come to almost 64 GiB, against the 1 MiB expected
    // below.
    for (int i = 0; i < 65535; i++) file.SampleParapointer(i, header);
    bombs.push_back({"65535 samples on one", file.bytes, 1 << 20, ""});
  }
  // 256 different headers (each its own loop) on one 1 MB body.
  {
    RawS3m file(1, 256, 0);
    std::vector<unsigned> headers;
    // Loop ends run from 1000 to 1255, so no two headers are equal and only the body can be
    // shared. Their parapointers are collected because the body's position is known only once all
    // headers are in place.
    for (int i = 0; i < 256; i++)
      headers.push_back(file.SampleHeader(1 << 20, 0, 1000 + i, 0, true));
    const unsigned body = file.Body(1 << 20);
    for (int i = 0; i < 256; i++) {
      file.Word(static_cast<std::size_t>(headers[i]) * 16 + 14, body);
      file.SampleParapointer(i, headers[i]);
    }
    bombs.push_back({"256 loops on one body", file.bytes, 1 << 20, ""});
  }
  // A 32-bit sample length in a small file.
  {
    RawS3m file(1, 1, 0);
    // Declares 2,147,483,632 against a body of 100 bytes.
    const unsigned header = file.SampleHeader(0x7FFFFFF0, 0, 0, 0, false);
    file.Word(static_cast<std::size_t>(header) * 16 + 14, file.Body(100));
    file.SampleParapointer(0, header);
    bombs.push_back({"huge sample length", file.bytes, 0, "sample body corrupted"});
  }
  // Pattern lengths of 65535 bytes.
  {
    RawS3m file(1, 0, 300);
    const unsigned pattern = file.Pattern(100);
    // The length word opens the block, so this overwrites the 100 written by Pattern and leaves
    // the data as it was.
    file.Word(static_cast<std::size_t>(pattern) * 16, 0xFFFF);
    for (int i = 0; i < 300; i++) file.PatternParapointer(i, pattern);
    bombs.push_back({"huge pattern length", file.bytes, 0, "Illegal pattern"});
  }
  return bombs;
}
