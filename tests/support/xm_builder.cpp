/*
 * Turns a plan of a song into the bytes of an XM file, plus the offsets at which its parts begin.
 * BuildXm appends everything to one ByteWriter in file order: song header, patterns, then each
 * instrument with its sample headers and sample bodies. Header fields are written in full first,
 * and the buffer is then resized to the planned length, which cuts or zero-pads them. Stored
 * counts and sizes can be overridden apart from the data, so a plan can describe a file that
 * contradicts itself.
 */
#include "tests/support/xm_builder.h"

#include <algorithm>

#include "tests/support/byte_writer.h"

namespace {

constexpr uint32_t kFullInstrumentHeader = 263;
// 4 size bytes, 22 of name, 1 type byte and 2 for the sample count.
constexpr uint32_t kBareInstrumentHeader = 29;

// Takes 48 bytes however many points are given, so the fields after it keep their offsets. Points
// past the twelfth are not stored, though CountByte still counts them.
void WriteEnvelopePoints(ByteWriter& w, const XmEnvelopePlan& envelope) {
  for (std::size_t i = 0; i < 12; i++) {
    const bool given = i < envelope.points.size();
    w.Word(given ? static_cast<unsigned>(envelope.points[i].first) : 0);
    w.Word(given ? static_cast<unsigned>(envelope.points[i].second) : 0);
  }
}

int CountByte(const XmEnvelopePlan& envelope) {
  return envelope.countByte >= 0 ? envelope.countByte : static_cast<int>(envelope.points.size());
}

std::vector<int> SampleValues(const XmSamplePlan& s) {
  if (!s.values.empty()) return s.values;
  std::vector<int> values(s.frames);
  // Climbs by 7 and wraps within -100..99, so it fits 8 bits: frame 28 gives 96, frame 29 gives
  // -97.
  for (uint32_t i = 0; i < s.frames; i++) values[i] = static_cast<int>((i * 7) % 200) - 100;
  return values;
}

void WriteInstrument(ByteWriter& w, const XmInstrumentPlan& in) {
  const std::size_t start = w.Size();
  // Zero counts as a given size; with samples it drops the whole header.
  const uint32_t headerSize = in.headerSize >= 0   ? static_cast<uint32_t>(in.headerSize)
                              : in.samples.empty() ? kBareInstrumentHeader
                                                   : kFullInstrumentHeader;
  w.Dword(headerSize);
  w.Text(in.name, 22);
  w.Byte(0);  // type
  w.Word(static_cast<unsigned>(in.samples.size()));
  if (in.samples.empty()) {
    // These 29 bytes are stored whatever the size says, as in real files.
    w.bytes.resize(start + std::max(headerSize, kBareInstrumentHeader));
    return;
  }
  w.Dword(in.sampleHeaderSize);
  for (uint8_t entry : in.sampleMap) w.Byte(entry);
  WriteEnvelopePoints(w, in.volumeEnvelope);
  WriteEnvelopePoints(w, in.panningEnvelope);
  w.Byte(CountByte(in.volumeEnvelope));
  w.Byte(CountByte(in.panningEnvelope));
  w.Byte(in.volumeEnvelope.sustain);
  w.Byte(in.volumeEnvelope.loopStart);
  w.Byte(in.volumeEnvelope.loopEnd);
  w.Byte(in.panningEnvelope.sustain);
  w.Byte(in.panningEnvelope.loopStart);
  w.Byte(in.panningEnvelope.loopEnd);
  w.Byte(in.volumeEnvelope.flags);
  w.Byte(in.panningEnvelope.flags);
  w.Byte(in.vibratoType);
  w.Byte(in.vibratoSweep);
  w.Byte(in.vibratoDepth);
  w.Byte(in.vibratoRate);
  w.Word(static_cast<unsigned>(in.fadeout));
  w.Word(0);
  // The fields end at byte 243, so the default 263 adds 20 zero bytes.
  w.bytes.resize(start + headerSize);  // a short header loses the fields past it
}

void WriteSampleHeader(ByteWriter& w, const XmSamplePlan& s) {
  const uint32_t width = s.sixteenBit ? 2 : 1;
  // The plan counts frames but the file stores bytes: 1000 16-bit frames become 2000. The length
  // comes from frames even when values are given, so the two must agree for it to match the body.
  w.Dword(s.byteLengthOverride >= 0 ? static_cast<uint32_t>(s.byteLengthOverride)
                                    : s.frames * width);
  w.Dword(s.loopStart * width);
  w.Dword(s.loopLength * width);
  w.Byte(s.volume);
  w.Byte(s.finetune);
  // Extra bits are ORed in, so they can set bits but not clear them. A 16-bit ping-pong sample
  // gives 0x12.
  w.Byte((s.loopType & 3) | (s.sixteenBit ? 0x10 : 0) | s.typeExtraBits);
  w.Byte(s.panning);
  w.Byte(s.relativeNote);
  w.Byte(0);
  w.Text(s.name, 22);
}

}  // namespace

std::vector<uint8_t> PackXmPattern(int rows, int channels, const std::vector<XmNoteCell>& notes) {
  std::vector<uint8_t> packed;
  for (int row = 0; row < rows; row++) {
    for (int channel = 0; channel < channels; channel++) {
      const XmNoteCell* found = nullptr;
      // No break, so the last of several notes for one cell wins.
      for (const XmNoteCell& n : notes)
        if (n.row == row && n.channel == channel) found = &n;
      if (!found) {
        // A mask with no field bits: an empty cell still takes one byte, because the reader counts
        // cells to find its place.
        packed.push_back(0x80);
        continue;
      }
      const int fields[5] = {found->note, found->instrument, found->volume, found->effect,
                             found->parameter};
      if (found->unpacked) {
        for (int f : fields) packed.push_back(static_cast<uint8_t>(f));
        continue;
      }
      // Bit 7 marks a mask, bits 0 to 4 the fields that follow. Note 49 with effect 10 and
      // parameter 0 packs as 0x89, 49, 10.
      int mask = 0x80;
      for (int f = 0; f < 5; f++)
        if (fields[f] != 0) mask |= 1 << f;
      packed.push_back(static_cast<uint8_t>(mask));
      for (int f : fields)
        if (f != 0) packed.push_back(static_cast<uint8_t>(f));
    }
  }
  return packed;
}

std::vector<uint8_t> DeltaCode(const std::vector<int>& values, bool sixteenBit) {
  std::vector<uint8_t> bytes;
  int previous = 0;
  for (int value : values) {
    const int delta = value - previous;
    previous = value;
    // Deltas wrap, and the reader's sum wraps back: 100 then -100 stores 100 and 56, and 100 + 56
    // = 156 is -100 as a signed byte.
    bytes.push_back(static_cast<uint8_t>(delta & 0xFF));
    if (sixteenBit) bytes.push_back(static_cast<uint8_t>((delta >> 8) & 0xFF));
  }
  return bytes;
}

XmImage BuildXm(const XmSongPlan& plan) {
  ByteWriter w;
  XmImage image;
  w.Text("Extended Module: ", 17);
  w.Text(plan.name, 20);
  w.Byte(plan.separator);
  w.Text(plan.tracker, 20);
  w.Word(0x0104);
  w.Dword(plan.headerSize);
  w.Word(plan.songLengthWord >= 0 ? static_cast<unsigned>(plan.songLengthWord)
                                  : static_cast<unsigned>(plan.orders.size()));
  w.Word(static_cast<unsigned>(plan.restart));
  w.Word(static_cast<unsigned>(plan.channels));
  w.Word(plan.patternCountWord >= 0 ? static_cast<unsigned>(plan.patternCountWord)
                                    : static_cast<unsigned>(plan.patterns.size()));
  w.Word(plan.instrumentCountWord >= 0 ? static_cast<unsigned>(plan.instrumentCountWord)
                                       : static_cast<unsigned>(plan.instruments.size()));
  w.Word(static_cast<unsigned>(plan.flags));
  w.Word(static_cast<unsigned>(plan.tempo));
  w.Word(static_cast<unsigned>(plan.bpm));
  for (int i = 0; i < 256; i++)
    w.Byte(i < static_cast<int>(plan.orders.size()) ? plan.orders[i] : 0);
  // The size counts from its own field at offset 60. The first 20 bytes hold the size and eight
  // words, so a size of 30 keeps 10 orders.
  w.bytes.resize(60 + plan.headerSize);  // a short header keeps only part of the order table

  for (const XmPatternPlan& p : plan.patterns) {
    const std::size_t start = w.Size();
    image.patterns.push_back(start);
    // noData wins over packed bytes, and those over notes.
    const std::vector<uint8_t> packed = p.noData ? std::vector<uint8_t>{}
                                        : !p.packed.empty()
                                            ? p.packed
                                            : PackXmPattern(p.rows, plan.channels, p.notes);
    w.Dword(p.headerLength);
    w.Byte(0);
    w.Word(static_cast<unsigned>(p.rows));
    w.Word(p.packedSizeWord >= 0 ? static_cast<unsigned>(p.packedSizeWord)
                                 : static_cast<unsigned>(packed.size()));
    // A length below 9 lets the data take the place of the header's last bytes.
    w.bytes.resize(start + p.headerLength);
    w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
  }

  for (const XmInstrumentPlan& in : plan.instruments) {
    image.instruments.push_back(w.Size());
    WriteInstrument(w, in);
    for (const XmSamplePlan& s : in.samples) WriteSampleHeader(w, s);
    // Bodies start only after all of the instrument's sample headers. Their offsets form one flat
    // list across instruments.
    for (const XmSamplePlan& s : in.samples) {
      image.sampleBodies.push_back(w.Size());
      const std::vector<uint8_t> body = DeltaCode(SampleValues(s), s.sixteenBit);
      w.bytes.insert(w.bytes.end(), body.begin(), body.end());
    }
  }
  image.bytes = std::move(w.bytes);
  return image;
}
