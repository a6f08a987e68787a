/*
 * Turns a song plan into the bytes of an S3M file. The header and order list come first, then
 * pointer tables filled with zeros, then sample headers, patterns and sample bodies. Each block's
 * position is known only once it is reached, so its pointer is patched into the bytes already
 * written, and its offset is noted in the image for tests that want to inspect or damage it. Plan
 * fields can override stored counts and lengths without changing the data behind them.
 */
#include "tests/support/s3m_builder.h"

#include <algorithm>
#include <cstring>

#include "tests/support/byte_writer.h"

std::vector<uint8_t> PackS3mPattern(const std::vector<S3mCell>& cells) {
  std::vector<uint8_t> packed;
  // Scanning the whole list for each row lets cells come in any row order; cells of the same row
  // keep their list order.
  for (int row = 0; row < 64; row++) {
    for (const S3mCell& cell : cells) {
      if (cell.row != row) continue;
      const bool noteGiven = cell.note >= 0 || cell.instrument >= 0;
      // The low five bits hold the channel and the high bits announce what follows: channel 5 with
      // a note and a volume gives 0x65.
      int lead = cell.channel & 31;
      if (noteGiven) lead |= 0x20;
      if (cell.volume >= 0) lead |= 0x40;
      if (cell.command != 0) lead |= 0x80;
      packed.push_back(static_cast<uint8_t>(lead));
      if (noteGiven) {
        // Note and instrument are stored as a pair, so a missing one needs a filler: 255 for no
        // note, 0 for no instrument.
        packed.push_back(static_cast<uint8_t>(cell.note >= 0 ? cell.note : 255));
        packed.push_back(static_cast<uint8_t>(cell.instrument >= 0 ? cell.instrument : 0));
      }
      if (cell.volume >= 0) packed.push_back(static_cast<uint8_t>(cell.volume));
      if (cell.command != 0) {
        packed.push_back(static_cast<uint8_t>(CommandNumber(cell.command)));
        packed.push_back(static_cast<uint8_t>(cell.info));
      }
    }
    // A zero byte ends every row, even an empty one, so a pattern without cells packs to 64 zeros.
    packed.push_back(0);
  }
  return packed;
}

S3mImage BuildS3m(const S3mSongPlan& plan) {
  ByteWriter w;
  const std::size_t orderCount = plan.orders.size();
  w.Text(plan.name, 28);
  w.Byte(0x1A);
  w.Byte(16);  // song type
  w.Word(0);
  w.Word(plan.orderCountWord >= 0 ? static_cast<unsigned>(plan.orderCountWord)
                                  : static_cast<unsigned>(orderCount));
  w.Word(static_cast<unsigned>(plan.samples.size()));
  w.Word(static_cast<unsigned>(plan.patterns.size()));
  w.Word(static_cast<unsigned>(plan.songFlags));
  w.Word(static_cast<unsigned>(plan.trackerVersion));
  w.Word(static_cast<unsigned>(plan.sampleFormat));
  w.Text("SCRM", 4);
  w.Byte(plan.globalVolume);
  w.Byte(plan.speed);
  w.Byte(plan.tempo);
  w.Byte(plan.masterVolume);
  w.Byte(0);  // click removal
  w.Byte(plan.panning.empty() ? 0 : 252);
  for (int i = 0; i < 8; i++) w.Byte(0);
  w.Word(0);
  for (uint8_t setting : plan.channelSettings) w.Byte(setting);
  for (int order : plan.orders) w.Byte(order);
  const std::size_t sampleTable = w.bytes.size();
  // Reserves the table so that later offsets are final; an absent pattern simply keeps its zero.
  for (std::size_t i = 0; i < plan.samples.size(); i++) w.Word(0);
  const std::size_t patternTable = w.bytes.size();
  for (std::size_t i = 0; i < plan.patterns.size(); i++) w.Word(0);
  for (std::size_t i = 0; i < plan.panning.size() && i < 32; i++) w.Byte(plan.panning[i]);
  // Pointers count units of 16 bytes, so a block must start on such a boundary or the division
  // would lose its low bits.
  w.Align16();

  S3mImage image;
  for (std::size_t i = 0; i < plan.samples.size(); i++) {
    const S3mSamplePlan& s = plan.samples[i];
    image.sampleHeaders.push_back(w.bytes.size());
    // A sample header takes 80 bytes, five whole units, so the next one is aligned without
    // padding.
    w.PutWord(sampleTable + 2 * i, static_cast<unsigned>(w.bytes.size() / 16));
    w.Byte(1);  // PCM instrument
    w.Text("SAMPLE.RAW", 12);
    w.Byte(0);
    w.Word(0);  // body pointer, filled in below
    w.Dword(s.length);
    w.Dword(s.loopStart);
    w.Dword(s.loopEnd);
    w.Byte(s.volume);
    w.Byte(0);
    w.Byte(0);
    // A looped 16-bit sample gives 1 | 4 = 5.
    w.Byte((s.loop ? 1 : 0) | (s.stereo ? 2 : 0) | (s.sixteenBit ? 4 : 0));
    w.Dword(s.c2Speed);
    for (int k = 0; k < 4; k++) w.Byte(0);
    w.Word(s.gusAddress);
    for (int k = 0; k < 6; k++) w.Byte(0);
    w.Text(s.name, 28);
    w.Text(s.signature ? "SCRS" : "SCRI", 4);
  }
  w.Align16();

  for (std::size_t i = 0; i < plan.patterns.size(); i++) {
    const S3mPatternPlan& p = plan.patterns[i];
    if (p.absent) {
      image.patterns.push_back(0);
      continue;
    }
    const std::vector<uint8_t> packed = p.packed.empty() ? PackS3mPattern(p.cells) : p.packed;
    image.patterns.push_back(w.bytes.size());
    w.PutWord(patternTable + 2 * i, static_cast<unsigned>(w.bytes.size() / 16));
    w.Word(p.lengthWord >= 0 ? static_cast<unsigned>(p.lengthWord)
                             : static_cast<unsigned>(packed.size()));
    w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
    w.Align16();
  }

  for (std::size_t i = 0; i < plan.samples.size(); i++) {
    const S3mSamplePlan& s = plan.samples[i];
    const std::size_t body = w.bytes.size();
    image.sampleBodies.push_back(body);
    const uint32_t pointer = static_cast<uint32_t>(body / 16);
    const std::size_t header = image.sampleHeaders[i];
    // The body pointer has 24 bits, with the high byte stored ahead of the low word. A body at
    // 0x120000 has pointer 0x12000: byte 13 gets 1 and the word at 14 gets 0x2000.
    w.bytes[header + 13] = static_cast<uint8_t>(pointer >> 16);
    w.PutWord(header + 14, pointer & 0xFFFF);
    const std::size_t size = static_cast<std::size_t>(s.length) * (s.sixteenBit ? 2 : 1);
    for (std::size_t k = 0; k < size; k++) w.Byte(static_cast<int>(k * 7));
    w.Align16();
  }
  image.bytes = std::move(w.bytes);
  return image;
}
