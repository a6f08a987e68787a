/*
 * Turns a song plan into the bytes of an Impulse Tracker module. The header is written front to
 * back with zeros in place of offsets; as instruments, sample headers, patterns and sample bodies
 * follow, their positions are patched in and recorded in the returned image. Several plan fields
 * use a negative number to ask for the computed value and are otherwise written as given, so a
 * plan can describe a file whose claims contradict its contents.
 */
#include "tests/support/it_builder.h"

#include "tests/mixer/sample_block_encoder.h"
#include "tests/support/byte_writer.h"

namespace {

using Writer = ByteWriter;

// Takes 82 bytes however many nodes the plan has: 6 for the leading fields, 25 slots of 3, and a
// closing byte. Unused slots are zero and nodes past the 25th are not written, but the count byte
// does not follow that limit.
void WriteEnvelope(Writer& w, const ItEnvelopePlan& e) {
  w.Byte(e.flags);
  w.Byte(e.nodeCount >= 0 ? e.nodeCount : static_cast<int>(e.nodes.size()));
  w.Byte(e.loopBegin);
  w.Byte(e.loopEnd);
  w.Byte(e.sustainBegin);
  w.Byte(e.sustainEnd);
  for (std::size_t n = 0; n < 25; n++) {
    const auto node = n < e.nodes.size() ? e.nodes[n] : std::pair<int, int>{0, 0};
    w.Byte(node.first);
    w.Word(static_cast<unsigned>(node.second));
  }
  w.Byte(0);
}

// A keyboard given by the plan needs at least 120 pairs, since it is indexed for every note. An
// empty one maps each note to itself on the plan's one sample.
void WriteKeyboard(Writer& w, const ItInstrumentPlan& p) {
  for (int n = 0; n < 120; n++) {
    if (!p.keyboard.empty()) {
      w.Byte(p.keyboard[static_cast<std::size_t>(n)].first);
      w.Byte(p.keyboard[static_cast<std::size_t>(n)].second);
    } else {
      w.Byte(n);
      w.Byte(p.sample);
    }
  }
}

void WriteNewInstrument(Writer& w, const ItInstrumentPlan& p) {
  w.Text(p.tag, 4);
  w.Text("INST.ITI", 13);
  w.Byte(p.newNoteAction);
  w.Byte(p.duplicateCheckType);
  w.Byte(p.duplicateCheckAction);
  w.Word(static_cast<unsigned>(p.fadeOut));
  w.Byte(p.pitchPanSeparation);
  w.Byte(p.pitchPanCentre);
  w.Byte(p.globalVolume);
  w.Byte(p.defaultPan);
  w.Byte(p.randomVolume);
  w.Byte(p.randomPan);
  w.Word(0x214);
  w.Byte(1);
  w.Byte(0);
  w.Text(p.name, 26);
  w.Byte(p.cutoff);
  w.Byte(p.resonance);
  for (int i = 0; i < 4; i++) w.Byte(0);
  WriteKeyboard(w, p);
  WriteEnvelope(w, p.volume);
  WriteEnvelope(w, p.panning);
  WriteEnvelope(w, p.pitch);
}

void WriteOldInstrument(Writer& w, const ItInstrumentPlan& p) {
  w.Text(p.tag, 4);
  w.Text("INST.ITI", 13);
  w.Byte(p.volume.flags);
  w.Byte(p.volume.loopBegin);
  w.Byte(p.volume.loopEnd);
  w.Byte(p.volume.sustainBegin);
  w.Byte(p.volume.sustainEnd);
  w.Word(0);
  // The old format counts fade-out in steps twice as large, so the plan's value is halved,
  // rounding down: 65 becomes 32.
  w.Word(static_cast<unsigned>(p.fadeOut / 2));
  w.Byte(p.newNoteAction);
  w.Byte(0);
  w.Word(0x100);
  w.Byte(1);
  w.Byte(0);
  w.Text(p.name, 26);
  for (int i = 0; i < 6; i++) w.Byte(0);
  WriteKeyboard(w, p);
  for (int i = 0; i < 200; i++) w.Byte(0);
  std::vector<std::pair<int, int>> pairs = p.oldNodes;
  if (pairs.empty()) {
    // Old nodes are (tick, value) byte pairs, the reverse of the new order, so ticks must fit in a
    // byte. The pair 255, 255 marks the end; a full list of 25 has no marker.
    for (const auto& node : p.volume.nodes) pairs.push_back({node.second, node.first});
    if (pairs.size() < 25) pairs.push_back({255, 255});
  }
  for (std::size_t n = 0; n < 25; n++) {
    const auto pair = n < pairs.size() ? pairs[n] : std::pair<int, int>{255, 255};
    w.Byte(pair.first);
    w.Byte(pair.second);
  }
}

// Without explicit values the sample is a ramp repeating every 64 frames, from -64 to 62 in 8 bits
// or -16384 to 15872 in 16. Explicit values alone decide the size of the body, so length has to be
// set to match them.
std::vector<int> SampleValues(const ItSamplePlan& s) {
  if (!s.values.empty()) return s.values;
  std::vector<int> values(s.length);
  for (std::size_t i = 0; i < values.size(); i++)
    values[i] = static_cast<int>(i % 64) * (s.sixteenBit ? 512 : 2) - (s.sixteenBit ? 16384 : 64);
  return values;
}

std::vector<uint8_t> SampleBody(const ItSamplePlan& s) {
  const std::vector<int> values = SampleValues(s);
  if (s.compressed) return sample_fixture::CompressSamples(values, s.sixteenBit, s.it215);
  Writer w;
  for (int v : values) {
    // Unsigned samples are shifted so that silence sits at mid-range: an 8-bit -64 is stored as 64
    // and 0 as 128. Compressed bodies have already returned without this step.
    const int stored = s.isSigned ? v : v + (s.sixteenBit ? 32768 : 128);
    if (s.sixteenBit)
      w.Word(static_cast<unsigned>(stored) & 0xFFFF);
    else
      w.Byte(stored);
  }
  return w.bytes;
}

void WriteSampleHeader(Writer& w, const ItSamplePlan& s) {
  w.Text(s.tag, 4);
  w.Text("SAMPLE.ITS", 13);
  w.Byte(s.globalVolume);
  w.Byte((s.hasData ? 1 : 0) | (s.sixteenBit ? 2 : 0) | (s.compressed ? 8 : 0) | (s.loop ? 16 : 0) |
         (s.sustain ? 32 : 0) | (s.bidi ? 64 : 0) | (s.sustainBidi ? 128 : 0));
  w.Byte(s.defaultVolume);
  w.Text(s.name, 26);
  w.Byte((s.isSigned ? 1 : 0) | (s.it215 ? 4 : 0));
  w.Byte(s.defaultPan);
  w.Dword(s.lengthField >= 0 ? static_cast<uint32_t>(s.lengthField) : s.length);
  w.Dword(s.loopBegin);
  w.Dword(s.loopEnd);
  w.Dword(s.c5Speed);
  w.Dword(s.sustainBegin);
  w.Dword(s.sustainEnd);
  w.Dword(0);  // data offset, filled in later
  w.Byte(s.vibratoSpeed);
  w.Byte(s.vibratoDepth);
  w.Byte(s.vibratoRate);
  w.Byte(s.vibratoWaveform);
}

}  // namespace

// Cells may come in any row order, as the list is scanned once per row; cells outside the row
// count are left out. Low mask bits announce new values, high bits repeat the channel's last ones,
// and an unchanged mask is omitted. With note 60 and instrument 1 on channel 0 in three rows, the
// first packs to 0x81 0x03 60 1, the second to 0x81 0x30 and the third to 0x01.
std::vector<uint8_t> PackItPattern(const std::vector<ItCell>& cells, int rows) {
  struct Memory {
    int mask = -1, note = -1, instrument = -1, volume = -1, command = -1, parameter = -1;
  } memory[64];
  std::vector<uint8_t> packed;
  for (int row = 0; row < rows; row++) {
    for (const ItCell& cell : cells) {
      if (cell.row != row) continue;
      Memory& m = memory[cell.channel & 63];
      const int command = CommandNumber(cell.command);
      int mask = 0;
      if (cell.note >= 0) mask |= cell.note == m.note ? 0x10 : 0x01;
      if (cell.instrument >= 0) mask |= cell.instrument == m.instrument ? 0x20 : 0x02;
      if (cell.volume >= 0) mask |= cell.volume == m.volume ? 0x40 : 0x04;
      // Command and parameter are remembered as a pair, so a change in either writes both again.
      // Command 0 means none, and its parameter is dropped.
      if (command != 0)
        mask |= command == m.command && cell.parameter == m.parameter ? 0x80 : 0x08;
      // Channels are stored from 1 because a zero byte ends the row; bit 7 says that a mask byte
      // follows.
      const int channelByte = (cell.channel & 63) + 1;
      if (mask == m.mask) {
        packed.push_back(static_cast<uint8_t>(channelByte));
      } else {
        packed.push_back(static_cast<uint8_t>(channelByte | 0x80));
        packed.push_back(static_cast<uint8_t>(mask));
        m.mask = mask;
      }
      if (mask & 0x01) packed.push_back(static_cast<uint8_t>(m.note = cell.note));
      if (mask & 0x02) packed.push_back(static_cast<uint8_t>(m.instrument = cell.instrument));
      if (mask & 0x04) packed.push_back(static_cast<uint8_t>(m.volume = cell.volume));
      if (mask & 0x08) {
        packed.push_back(static_cast<uint8_t>(m.command = command));
        packed.push_back(static_cast<uint8_t>(m.parameter = cell.parameter));
      }
    }
    packed.push_back(0);
  }
  return packed;
}

ItImage BuildIt(const ItSongPlan& plan) {
  Writer w;
  const std::size_t ordCount = plan.orders.size();
  const std::size_t insCount = plan.instruments.size();
  const std::size_t smpCount = plan.samples.size();
  const std::size_t patCount = plan.patterns.size();
  w.Text("IMPM", 4);
  w.Text(plan.name, 26);
  w.Word(0x1004);
  w.Word(static_cast<unsigned>(ordCount));
  w.Word(static_cast<unsigned>(insCount));
  w.Word(static_cast<unsigned>(smpCount));
  w.Word(static_cast<unsigned>(patCount));
  w.Word(static_cast<unsigned>(plan.createdWith));
  w.Word(static_cast<unsigned>(plan.compatibleWith));
  w.Word(static_cast<unsigned>(plan.songFlags));
  const int special =
      (plan.message ? 1 : 0) | (plan.editHistory >= 0 ? 2 : 0) | (plan.midi.empty() ? 0 : 8);
  w.Word(static_cast<unsigned>(special));
  w.Byte(plan.globalVolume);
  w.Byte(plan.mixVolume);
  w.Byte(plan.speed);
  w.Byte(plan.tempo);
  w.Byte(128);  // separation
  w.Byte(0);
  const std::size_t messageField = w.Size();
  w.Word(0);
  w.Dword(0);
  w.Dword(0);
  for (uint8_t pan : plan.channelPan) w.Byte(pan);
  for (uint8_t volume : plan.channelVolume) w.Byte(volume);
  for (int order : plan.orders) w.Byte(order);
  const std::size_t insTable = w.Size();
  for (std::size_t i = 0; i < insCount + smpCount + patCount; i++) w.Dword(0);
  // The three offset tables lie back to back: with 2 instruments and 3 samples, the sample table
  // starts 8 bytes and the pattern table 20 bytes after insTable.
  const std::size_t smpTable = insTable + 4 * insCount;
  const std::size_t patTable = smpTable + 4 * smpCount;
  ItImage image;
  image.headerEnd = w.Size();

  // The history and the MIDI strings have no offset field, so they must directly follow the
  // tables. A count of 0 still writes its word, while a negative one writes nothing.
  if (plan.editHistory >= 0) {
    w.Word(static_cast<unsigned>(plan.editHistory));
    for (int i = 0; i < 8 * plan.editHistory; i++) w.Byte(0x55);
  }
  if (!plan.midi.empty())
    for (std::size_t k = 0; k < 153; k++) w.Text(k < plan.midi.size() ? plan.midi[k] : "", 32);

  const std::size_t messageAt = w.Size();
  w.Text(plan.messageText, plan.messageText.size());
  const int messageLength =
      plan.messageLength >= 0 ? plan.messageLength : static_cast<int>(plan.messageText.size());
  w.bytes[messageField] = static_cast<uint8_t>(messageLength);
  w.bytes[messageField + 1] = static_cast<uint8_t>(messageLength >> 8);
  w.PutDword(messageField + 2, plan.messageOffset >= 0 ? static_cast<uint32_t>(plan.messageOffset)
                                                       : static_cast<uint32_t>(messageAt));

  for (std::size_t i = 0; i < insCount; i++) {
    image.instruments.push_back(w.Size());
    w.PutDword(insTable + 4 * i, static_cast<uint32_t>(w.Size()));
    // This picks the instrument layout but not the version: compatibleWith is stored as the plan
    // gives it, and the two must agree for a reader to choose the right layout.
    if (plan.oldLayout)
      WriteOldInstrument(w, plan.instruments[i]);
    else
      WriteNewInstrument(w, plan.instruments[i]);
  }
  for (std::size_t i = 0; i < smpCount; i++) {
    image.samples.push_back(w.Size());
    w.PutDword(smpTable + 4 * i, static_cast<uint32_t>(w.Size()));
    WriteSampleHeader(w, plan.samples[i]);
  }
  for (std::size_t i = 0; i < patCount; i++) {
    const ItPatternPlan& p = plan.patterns[i];
    if (p.absent) {
      // The zero keeps image.patterns in step with the plan's indexes. The table entry stays 0
      // too, which IT reads as an empty pattern of 64 rows.
      image.patterns.push_back(0);
      continue;
    }
    const std::vector<uint8_t> packed =
        p.packed.empty() ? PackItPattern(p.cells, p.rows) : p.packed;
    image.patterns.push_back(w.Size());
    w.PutDword(patTable + 4 * i, static_cast<uint32_t>(w.Size()));
    w.Word(p.lengthWord >= 0 ? static_cast<unsigned>(p.lengthWord)
                             : static_cast<unsigned>(packed.size()));
    w.Word(static_cast<unsigned>(p.rows));
    w.Dword(0);
    w.bytes.insert(w.bytes.end(), packed.begin(), packed.end());
  }
  for (std::size_t i = 0; i < smpCount; i++) {
    const ItSamplePlan& s = plan.samples[i];
    image.sampleBodies.push_back(w.Size());
    // The data offset lies 72 bytes into the sample header, so the headers must be written before
    // this loop and keep their field order. A sample without data still gets the current end of
    // the file as its offset.
    w.PutDword(image.samples[i] + 72, s.dataOffset >= 0 ? static_cast<uint32_t>(s.dataOffset)
                                                        : static_cast<uint32_t>(w.Size()));
    if (s.hasData) {
      const std::vector<uint8_t> body = SampleBody(s);
      w.bytes.insert(w.bytes.end(), body.begin(), body.end());
    }
  }
  // Runs last so that the plan's offsets replace the computed ones; a shorter list leaves the
  // remaining entries alone. A list must not be longer than its table, or it runs on into what
  // follows. The positions recorded in image stay the real ones.
  auto override = [&](const std::vector<uint32_t>& offsets, std::size_t table) {
    for (std::size_t i = 0; i < offsets.size(); i++) w.PutDword(table + 4 * i, offsets[i]);
  };
  override(plan.instrumentOffsets, insTable);
  override(plan.sampleOffsets, smpTable);
  override(plan.patternOffsets, patTable);
  image.bytes = std::move(w.bytes);
  return image;
}
