/*
 * Checks how stored sample bytes become blocks the mixer can play, first through the reader alone
 * and then through the mixer's sample slots. ConvertAll runs a new reader over a memory stream and
 * returns both the samples and the stream position, so a case can check the values and how much
 * input was used. Compressed input comes either from codes put together by hand, which pin down
 * single decoding rules, or from the fixture encoder, whose input signal must come back unchanged.
 * The guard samples behind a block are tested by direct calls to WriteGuardSamples. The slot tests
 * share a fixture that sets up a mixer and unloads its slots before Exit.
 */
#include "mixer/sample_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "input/qinput_file.h"
#include "input/qinput_memory.h"
#include "mixer/flags.h"
#include "mixer/qdriver_mixer.h"
#include "tests/mixer/sample_block_encoder.h"

namespace {

using sample_fixture::BitWriter;
using sample_fixture::CompressSamples;
using sample_fixture::EncoderCounts;

using Bytes = std::vector<uint8_t>;

// Converts length samples from data and returns them as ints; consumed is
// the stream position afterwards.
std::vector<int> ConvertAll(const Bytes& data, uint32_t length, unsigned flags,
                            bool littleEndian = true, int* consumed = nullptr) {
  QINPUT_MEMORY stream(data.data(), data.size());
  stream.SetLittleEndian(littleEndian);
  auto reader = std::make_unique<SAMPLE_READER>();
  // Both widths are widened to int, so one table of expected values serves 8-bit and 16-bit cases
  // alike.
  std::vector<int> out(length);
  if (flags & SF_16BIT) {
    std::vector<int16_t> block(length);
    reader->Convert(&stream, block.data(), length, flags);
    for (uint32_t i = 0; i < length; i++) out[i] = block[i];
  } else {
    std::vector<int8_t> block(length);
    reader->Convert(&stream, block.data(), length, flags);
    for (uint32_t i = 0; i < length; i++) out[i] = block[i];
  }
  if (consumed) *consumed = stream.Tell();
  return out;
}

// The expected values are signed whatever the input encoding, since conversion turns unsigned data
// into signed by flipping the top bit: 0x80 becomes 0 and 0x00 becomes -128.
struct PlainCase {
  const char* name;
  unsigned flags;
  bool littleEndian;
  Bytes bytes;
  std::vector<int> expected;
};

TEST(SampleReader, PlainEncodings) {
  // Delta sums wrap at the sample width. In 8 bits 0x10 + 0x10 + 0xF0 is 0x110, kept as 0x10; in
  // 16 bits 0x7FFF + 2 is 0x8001, which is -32767. For unsigned deltas the second sum 0x20 has its
  // top bit flipped to 0xA0, which is -96.
  const PlainCase cases[] = {
      {"8-bit unsigned", 0, true, {0x80, 0xFF, 0x00}, {0, 127, -128}},
      {"8-bit signed", SF_SIGNED, true, {0x00, 0x7F, 0x80, 0xFF}, {0, 127, -128, -1}},
      {"8-bit delta", SF_SIGNED | SF_DELTA, true, {0x10, 0x10, 0xF0}, {0x10, 0x20, 0x10}},
      // The sum is taken before the sign flip.
      {"8-bit unsigned delta", SF_DELTA, true, {0x10, 0x10}, {-112, -96}},
      {"16-bit little-endian", SF_16BIT | SF_SIGNED, true, {0x34, 0x12, 0xFF, 0xFF},
       {0x1234, -1}},
      {"16-bit big-endian", SF_16BIT | SF_SIGNED, false, {0x12, 0x34, 0xFF, 0xFE}, {0x1234, -2}},
      {"16-bit unsigned", SF_16BIT, true, {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00},
       {0, 0x7FFF, -32768}},
      {"16-bit delta wraps", SF_16BIT | SF_SIGNED | SF_DELTA, true, {0xFF, 0x7F, 0x02, 0x00},
       {0x7FFF, -32767}},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(c.name);
    int consumed = 0;
    const auto got = ConvertAll(c.bytes, static_cast<uint32_t>(c.expected.size()), c.flags,
                                c.littleEndian, &consumed);
    EXPECT_EQ(got, c.expected);
    // The reader must stop right behind the sample, as the next data in a stream begins there.
    EXPECT_EQ(consumed, static_cast<int>(c.bytes.size()));
  }
}

// The running sum has to outlive the reader's buffer refills. A 16-bit sum that began again at
// sample 512, for example, would give 0x0101 there instead of 0x0301.
TEST(SampleReader, DeltaSumCarriesAcrossChunks) {
  const uint32_t length = 3000;
  const Bytes ones8(length, 0x01);
  const auto got8 = ConvertAll(ones8, length, SF_SIGNED | SF_DELTA);
  Bytes ones16;
  // Both bytes are equal, so the byte order has no bearing on the result.
  for (uint32_t i = 0; i < length; i++) ones16.insert(ones16.end(), {0x01, 0x01});
  const auto got16 = ConvertAll(ones16, length, SF_16BIT | SF_SIGNED | SF_DELTA);
  for (uint32_t i = 0; i < length; i++) {
    ASSERT_EQ(got8[i], static_cast<int8_t>(i + 1)) << i;
    ASSERT_EQ(got16[i], static_cast<int16_t>((i + 1) * 0x0101)) << i;
  }
}

TEST(SampleReader, BytesMissingFromAFileBecomeZeroNotStaleData) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const uint8_t head[3] = {0x11, 0x22, 0x33};
  std::fwrite(head, 1, sizeof head, file);
  // A C stream needs a repositioning call between writing and reading; this one also goes back to
  // the first byte.
  std::rewind(file);
  auto reader = std::make_unique<SAMPLE_READER>();
  // Leave non-zero data in the conversion buffer first.
  const Bytes full(1024, 0x55);
  QINPUT_MEMORY memory(full.data(), full.size());
  std::vector<int8_t> scratch(1024);
  // The same reader is used again below. Its buffer now holds 0x55 and the target block is filled
  // with 99, so old data from either place would be seen where zeros are due.
  reader->Convert(&memory, scratch.data(), 1024, SF_SIGNED);

  QINPUT_FP stream(file);
  std::vector<int8_t> block(2000, 99);
  // Asks for 2000 samples from a file of 3 bytes: the 3 are converted and the other 1997 must come
  // out as 0.
  reader->Convert(&stream, block.data(), 2000, SF_SIGNED);
  EXPECT_EQ(block[0], 0x11);
  EXPECT_EQ(block[2], 0x33);
  for (size_t i = 3; i < block.size(); i++) ASSERT_EQ(block[i], 0) << i;
  std::fclose(file);
}

// Guard samples, on a ramp whose sample i holds i + 1 (so 0 means "zeroed").
struct GuardCase {
  const char* name;
  uint32_t length;
  unsigned flags;
  uint32_t loopStart, loopEnd;
  // Index where the guards begin: the loop end, clipped to the length, or the length itself when
  // there is no loop or the loop is empty.
  uint32_t firstGuard;
  std::vector<int> guards;  // the 16 values from firstGuard on
};

template <typename T>
void CheckGuards(const GuardCase& c) {
  // Exactly the block's size on the heap, so a write past it is caught.
  std::unique_ptr<T[]> block(new T[c.length + kGuardSamples]);
  for (uint32_t i = 0; i < c.length + kGuardSamples; i++) {
    // 77 occurs in none of the expected guard lists, so a guard that was never written fails the
    // comparison. The ramp ends at 100 and so fits int8_t too.
    block[i] = static_cast<T>(i < c.length ? i + 1 : 77);
  }
  // The width flag follows from T, which lets each table row run for both sample types.
  WriteGuardSamples(block.get(), c.length, c.loopStart, c.loopEnd,
                    c.flags | (sizeof(T) == 2 ? unsigned{SF_16BIT} : 0u));
  // Samples ahead of the guards must stay as they were. With a loop that ends early the guards
  // overwrite the block itself: a loop end of 50 replaces samples 50 to 65.
  for (uint32_t i = 0; i < c.firstGuard; i++) ASSERT_EQ(block[i], static_cast<T>(i + 1)) << i;
  for (uint32_t j = 0; j < kGuardSamples; j++) {
    EXPECT_EQ(block[c.firstGuard + j], c.guards[j]) << "guard " << j;
  }
}

TEST(SampleReader, GuardSamples) {
  const std::vector<int> zeros(16, 0);
  // Guards that move evenly. A forward loop from 10 continues with samples 10, 11 and so on, which
  // hold 11, 12; a ping-pong loop ending at 50 turns back through samples 49, 48, which hold 50,
  // 49.
  auto run = [](int from, int step) {
    std::vector<int> v;
    for (int j = 0; j < 16; j++) v.push_back(from + step * j);
    return v;
  };
  // Guards for a loop shorter than the 16 guard samples, which have to go round it more than once:
  // a loop over 10..14 gives 11, 12, 13, 14, 11 and so on.
  auto cycle = [](std::vector<int> period) {
    std::vector<int> v;
    while (v.size() < 16) v.push_back(period[v.size() % period.size()]);
    return v;
  };
  // Mirroring a loop that ends at 5 reaches sample 0 after five guards. The other eleven repeat
  // that sample's value, 1, since nothing lies before it.
  std::vector<int> bidiNearStart = {5, 4, 3, 2, 1};
  bidiNearStart.resize(16, 1);
  const GuardCase cases[] = {
      {"unlooped", 100, 0, 10, 50, 100, zeros},
      {"bidi flag alone is no loop", 100, SF_BIDI, 10, 50, 100, zeros},
      {"forward loop", 100, SF_LOOP, 10, 50, 50, run(11, 1)},
      {"ping-pong loop", 100, SF_LOOP | SF_BIDI, 10, 50, 50, run(50, -1)},
      {"loop shorter than the guard repeats", 100, SF_LOOP, 10, 14, 14, cycle({11, 12, 13, 14})},
      {"loop at the very end repeats", 100, SF_LOOP, 95, 100, 100, cycle({96, 97, 98, 99, 100})},
      {"loop end beyond the length is clipped", 100, SF_LOOP, 10, 5000, 100, run(11, 1)},
      {"ping-pong end beyond the length", 100, SF_LOOP | SF_BIDI, 10, 5000, 100, run(100, -1)},
      {"ping-pong mirror stops at sample 0", 100, SF_LOOP | SF_BIDI, 0, 5, 5, bidiNearStart},
      {"empty loop after clipping", 100, SF_LOOP, 150, 5000, 100, zeros},
      {"loop start above loop end", 100, SF_LOOP | SF_BIDI, 60, 40, 100, zeros},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheckGuards<int8_t>(c);
    CheckGuards<int16_t>(c);
  }
}

// Hand-assembled compressed blocks: each case lists the codes as
// (value, bits) pairs and the samples they must decode to.
struct Code {
  uint32_t value;
  unsigned bits;
};

struct CompressedCase {
  const char* name;
  unsigned flags;
  std::vector<Code> codes;
  std::vector<int> expected;
  int consumedBytes;  // stream position after the sample (0 = all of it)
};

// Packs the codes with the lowest bit first behind a two-byte length word. The trailing bytes
// belong to no code, so a decoder that reads too far ends at a later stream position.
Bytes Assemble(const std::vector<Code>& codes, size_t trailing = 0) {
  BitWriter bits;
  for (const Code& c : codes) bits.Put(c.value, c.bits);
  Bytes out = {0x34, 0x12};  // the block's byte count is not used
  out.insert(out.end(), bits.Bytes().begin(), bits.Bytes().end());
  out.insert(out.end(), trailing, 0xA5);
  return out;
}

TEST(SampleReader, CompressedCodes) {
  const unsigned c16 = SF_COMPRESSED | SF_16BIT | SF_SIGNED;
  const unsigned c8 = SF_COMPRESSED | SF_SIGNED;
  // A block starts at its widest width, 17 bits or 9. Up to width 6 a code with just the top bit
  // set announces a change, and 4 more bits (3 for 8-bit) give d; middle widths use a window of
  // codes, counted from d = 1. The new width is d + 1 below the current width and one more
  // otherwise for the short form, while the window's d skips the current width in the same way. At
  // the widest width a set top bit means low bits + 1.
  const CompressedCase cases[] = {
      {"16-bit short widths",
       c16,
       {{1000, 17},                  // value at the start width
        {0x10000 | 3, 17},           // width := 4
        {0xF, 4},                    // -1
        {8, 4}, {2, 4},              // escape; 2 + 1 = 3 is below 4: width 3
        {3, 3},                      // +3
        {4, 3}, {3, 4},              // escape; 3 + 1 is not below 3: width 5
        {0x11, 5},                   // -15
        {16, 5}, {4, 4},             // escape; 4 + 1 is not below 5: width 6
        {0x3F, 6}},                  // -1
       {1000, 999, 1002, 987, 986}, 0},
      {"16-bit window widths",
       c16,
       {{0x10000 | 9, 17},           // width 10: window 504..519
        {503, 10},                   // just below the window: a value
        {504, 10},                   // d = 1: width 1
        {0, 1},                      // 0
        {1, 1}, {9, 4},              // escape to 9 + 1 + 1 = 11
        {1015 + 10, 11},             // d = 10 is below 11: width 10
        {503 + 10, 10},              // d = 10 is not below 10: width 11
        {2047, 11},                  // -1
        {1015 + 16, 11},             // d = 16: width 17
        {0xFFFF, 17}},               // -1
       {503, 503, 502, 501}, 0},
      {"16-bit width 16 takes the raw pattern",
       c16,
       {{0x10000 | 15, 17}, {0x8008, 16}, {0xFFFF, 16}, {0x7FF7, 16}},
       {-32760, -32761, -2}, 0},
      {"16-bit width 7 window edges",
       c16,
       {{0x10000 | 6, 17}, {55, 7}, {72, 7}, {71, 7}, {5, 17}},
       {55, -1, 4}, 0},
      {"16-bit second order",
       c16 | SF_IT215,
       {{0x10000 | 4, 17}, {3, 5}, {3, 5}, {0x1F, 5}},
       {3, 9, 14}, 0},
      // 17 + 17 + 3 * 20 bits = 12 bytes after the length word.
      {"16-bit width above 17 skips samples",
       c16,
       {{1000, 17}, {0x10000 | 19, 17}, {0, 30}, {0, 30}},
       {1000, 1000, 1000, 1000}, 14},
      {"8-bit widths",
       c8,
       {{0x10, 9},                   // 16
        {0x100 | 2, 9},              // width 3
        {3, 3},                      // +3
        {4, 3}, {6, 3},              // escape to 6 + 1 + 1 = 8
        {144, 8},                    // above the window 124..131; not sign-extended
        {124, 8},                    // d = 1: width 1
        {0, 1},
        {1, 1}, {5, 3},              // escape to 7
        {68, 7},                     // -60
        {67, 7},                     // d = 8: width 9
        {0xFF, 9}},                  // -1
       {16, 19, -93, -93, 103, 102}, 0},
      // 9 + 9 + 2 * 12 bits = 6 bytes.
      {"8-bit width above 9 skips samples",
       c8,
       {{5, 9}, {0x100 | 11, 9}, {0, 24}},
       {5, 5, 5}, 8},
      // 1FFh asks for width 256, which wraps to 0: no bits, value 0.
      {"8-bit width 0 reads nothing",
       c8 | SF_IT215,
       {{7, 9}, {0x1FF, 9}},
       {7, 14, 21}, 5},
  };
  for (const CompressedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Four extra bytes follow, so running past the last code does not simply hit the end of the
    // stream.
    const Bytes data = Assemble(c.codes, 4);
    int consumed = 0;
    const auto got = ConvertAll(data, static_cast<uint32_t>(c.expected.size()), c.flags, true,
                                &consumed);
    // Codes are differences: in the first case 1000, -1, +3, -15 and -1 add up to 1000, 999, 1002,
    // 987 and 986.
    EXPECT_EQ(got, c.expected);
    if (c.consumedBytes) EXPECT_EQ(consumed, c.consumedBytes);
    else EXPECT_EQ(consumed, static_cast<int>(data.size()) - 4);
  }
}

// A signal with quiet, busy and loud stretches so that every width occurs.
std::vector<int> VariedSignal(size_t length, bool wide) {
  std::vector<int> values(length);
  // A fixed seed makes the signal the same on each run.
  uint32_t rngState = 12345;
  auto next = [&rngState] {
    rngState = rngState * 1103515245u + 12345u;
    return static_cast<int>((rngState >> 16) & 0x7FFF);
  };
  const int top = wide ? 32767 : 127;
  // The encoder's next narrower width stops short of these values: 16 bits hold differences below
  // 32760 and 8 bits those below 124.
  const int jump = wide ? 32764 : 125;  // a difference only the widest width holds
  int level = 0;
  for (size_t i = 0; i < length; i++) {
    // Stretches of 97 samples take turns, from constant, which needs a single bit per sample, up
    // to steps of half the range with a large jump at each index divisible by 7.
    const int phase = static_cast<int>((i / 97) % 5);
    const int spread[] = {0, 2, 40, top / 8, top / 2};
    const int step = spread[phase] ? next() % (2 * spread[phase] + 1) - spread[phase] : 0;
    level += (phase == 4 && i % 7 == 0) ? jump : step;
    // One correction is enough, as a step is smaller than the full range. In 16 bits 20000 + 32764
    // = 52764 becomes -12772.
    if (level > top) level -= 2 * (top + 1);  // wraps like the sample values do
    if (level < -top - 1) level += 2 * (top + 1);
    values[i] = level;
  }
  return values;
}

struct RoundTripCase {
  bool wide;
  bool secondOrder;
  uint32_t length;
  int blocks;
};

TEST(SampleReader, CompressedRoundTripOverSeveralBlocks) {
  // A block holds 16384 samples in 16-bit data and 32768 in 8-bit data, so 70000 samples need
  // three: two full ones and 4464 more.
  const RoundTripCase cases[] = {
      {true, false, 20000, 2},   // 16384 + 3616
      {true, true, 20000, 2},
      {false, false, 40000, 2},  // 32768 + 7232
      {false, true, 70000, 3},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.wide ? "16-bit" : "8-bit")
                                    << (c.secondOrder ? " second order" : ""));
    const auto values = VariedSignal(c.length, c.wide);
    EncoderCounts counts;
    const Bytes data = CompressSamples(values, c.wide, c.secondOrder, &counts);
    // The round trip proves little unless the signal brought out each kind of width change, so the
    // encoder's counters are checked first.
    EXPECT_GT(counts.shortEscapes, 0);
    EXPECT_GT(counts.windowChanges, 0);
    EXPECT_GT(counts.fullWidthChanges, 0);

    // Walk the length words to be sure the fixture holds the expected blocks.
    int blocks = 0;
    // Each step skips the two bytes of the length word and the number of bytes it states, low byte
    // first.
    for (size_t at = 0; at < data.size(); at += 2 + (data[at] | data[at + 1] << 8)) blocks++;
    EXPECT_EQ(blocks, c.blocks);

    unsigned flags = SF_COMPRESSED | SF_SIGNED | (c.wide ? unsigned{SF_16BIT} : 0u) |
                     (c.secondOrder ? unsigned{SF_IT215} : 0u);
    int consumed = 0;
    const auto got = ConvertAll(data, c.length, flags, true, &consumed);
    // The decoder has to skip the unused bits at each block's end and find the next length word,
    // or the position and the later samples would be off.
    EXPECT_EQ(consumed, static_cast<int>(data.size()));
    // Counted rather than asserted one by one, so a decoder that loses its place gives one failure
    // and not thousands.
    size_t mismatches = 0;
    for (uint32_t i = 0; i < c.length; i++) mismatches += got[i] != values[i];
    EXPECT_EQ(mismatches, 0u);
  }
}

// The driver's slots. The mixer is large, so it lives on the heap.
class SampleSlots : public testing::Test {
 protected:
  void SetUp() override {
    mixer_.reset(new (std::nothrow) QDRIVER_MIXER());
    ASSERT_NE(mixer_, nullptr);
    mixer_->Init();
  }
  void TearDown() override {
    // Tests may leave slots loaded. The loop passes empty slots as well, so unloading one of those
    // must do no harm.
    for (int h = 0; h < kSampleSlots; h++) mixer_->SampleUnload(h);
    mixer_->Exit();
  }
  std::unique_ptr<QDRIVER_MIXER> mixer_;
};

TEST_F(SampleSlots, EmptyLengthLoadsNothing) {
  const Bytes data(16, 1);
  QINPUT_MEMORY stream(data.data(), data.size());
  // A starting position other than 0 shows that a refused load neither reads from the stream nor
  // rewinds it.
  stream.Seek(3, 0);
  EXPECT_EQ(mixer_->SampleLoad(&stream, 0, 0, 0, SF_SIGNED), -1);
  EXPECT_EQ(mixer_->SampleLoad(&stream, -5, 0, 0, SF_16BIT), -1);
  EXPECT_EQ(stream.Tell(), 3);
}

TEST_F(SampleSlots, FullTableLoadsNothingAndUnloadFreesASlot) {
  const Bytes data(300, 0x40);
  QINPUT_MEMORY stream(data.data(), data.size());
  // One-byte samples fill the table in order, so the handle equals the loop count and the stream
  // ends at kSampleSlots.
  for (int i = 0; i < kSampleSlots; i++) {
    ASSERT_EQ(mixer_->SampleLoad(&stream, 1, 0, 0, SF_SIGNED), i);
  }
  EXPECT_EQ(mixer_->SampleLoad(&stream, 1, 0, 0, SF_SIGNED), -1);
  // The load refused by the full table must not have taken a byte.
  EXPECT_EQ(stream.Tell(), kSampleSlots);

  // Handles just outside the table on either side are ignored. Slot 17 is then the one free slot,
  // so the next load has to return it.
  mixer_->SampleUnload(-1);
  mixer_->SampleUnload(kSampleSlots);
  mixer_->SampleUnload(17);
  EXPECT_EQ(mixer_->Sample(17).data, nullptr);
  EXPECT_EQ(mixer_->SampleLoad(&stream, 1, 0, 0, SF_SIGNED), 17);
}

TEST_F(SampleSlots, SlotHoldsConvertedDataAndGuards) {
  Bytes data;
  // Low byte i and high byte 0x80 make 0x8000 + i, which is i once the unsigned value is turned
  // into a signed one.
  for (int i = 0; i < 100; i++) data.insert(data.end(), {static_cast<uint8_t>(i), 0x80});
  QINPUT_MEMORY stream(data.data(), data.size());
  stream.SetLittleEndian(1);
  // Unsigned 16-bit with a loop end past the length: clipped to 100.
  const int h = mixer_->SampleLoad(&stream, 100, 90, 300, SF_16BIT | SF_LOOP);
  ASSERT_EQ(h, 0);
  const SAMPLE_SLOT& slot = mixer_->Sample(h);
  EXPECT_EQ(slot.length, 100u);
  EXPECT_TRUE(slot.is16Bit);
  const auto* samples = static_cast<const int16_t*>(slot.data);
  EXPECT_EQ(samples[0], 0);
  EXPECT_EQ(samples[99], 99);
  // The clipped loop 90..100 is 10 samples long, so the 16 guards run 90 to 99 and then 90 to 95.
  for (int j = 0; j < 16; j++) EXPECT_EQ(samples[100 + j], 90 + j % 10) << j;
  EXPECT_EQ(stream.Tell(), 200);

  const Bytes eight = {1, 2, 3};
  QINPUT_MEMORY small(eight.data(), eight.size());
  const int h8 = mixer_->SampleLoad(&small, 3, 0, 0, SF_SIGNED);
  EXPECT_FALSE(mixer_->Sample(h8).is16Bit);
  EXPECT_EQ(static_cast<const int8_t*>(mixer_->Sample(h8).data)[2], 3);
}

// Random bytes as compressed data: wrong values are fine, a crash or an
// access outside the block (under the sanitizers) is not.
TEST_F(SampleSlots, CorruptCompressedDataStaysInsideTheBlock) {
  uint32_t rngState = 99;
  auto next = [&rngState] {
    rngState = rngState * 1664525u + 1013904223u;
    return rngState >> 8;
  };
  const unsigned variants[] = {0, SF_16BIT, SF_IT215, SF_16BIT | SF_IT215};
  for (int round = 0; round < 64; round++) {
    Bytes data(next() % 5000);
    for (auto& b : data) b = static_cast<uint8_t>(next());
    // Any non-null pointer will do for an empty block.
    QINPUT_MEMORY stream(data.empty() ? static_cast<const void*>(&rngState) : data.data(),
                         data.size());
    stream.SetLittleEndian(1);
    // Up to 40000 samples are asked of at most 4999 bytes, so the input can run out in the middle
    // of a block.
    const int length = 1 + static_cast<int>(next() % 40000);
    const unsigned flags = SF_COMPRESSED | SF_SIGNED | SF_LOOP |
                           (round & 1 ? unsigned{SF_BIDI} : 0u) | variants[round % 4];
    // The loop points may lie past the length or in the wrong order; clipping has to cope with
    // both before the guards are written.
    const int h = mixer_->SampleLoad(&stream, length, static_cast<int>(next() % 50000),
                                     static_cast<int>(next() % 50000), flags);
    // Damaged data is still loaded: the slot is filled with whatever was decoded, and the stream
    // must not be read past its end.
    ASSERT_GE(h, 0);
    EXPECT_LE(stream.Tell(), static_cast<int>(data.size()));
    mixer_->SampleUnload(h);
  }
}

}  // namespace
