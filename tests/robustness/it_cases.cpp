// Generated IT songs and memory bombs for the robustness checks.
#include "tests/robustness/format_table.h"
#include "tests/support/it_builder.h"

namespace {

GeneratedSong Song(const std::string& name, const ItSongPlan& plan) {
  const ItImage image = BuildIt(plan);
  return {name, image.bytes, image.headerEnd};
}

ItEnvelopePlan Envelope(int flags, std::vector<std::pair<int, int>> nodes, int loopBegin = 0,
                        int loopEnd = 0, int sustainBegin = 0, int sustainEnd = 0) {
  ItEnvelopePlan envelope;
  envelope.flags = flags;
  envelope.nodes = std::move(nodes);
  envelope.loopBegin = loopBegin;
  envelope.loopEnd = loopEnd;
  envelope.sustainBegin = sustainBegin;
  envelope.sustainEnd = sustainEnd;
  return envelope;
}

ItCell Cell(int row, int channel, int note, int instrument, int volume, int command, int parameter) {
  return ItCell{row, channel, note, instrument, volume, command, parameter};
}

}  // namespace

std::vector<GeneratedSong> ItSongs() {
  std::vector<GeneratedSong> songs;

  // Instruments with every kind of envelope, new-note actions, duplicate
  // checks, random variations, filters and an auto-vibrato.
  ItSongPlan voices;
  voices.orders = {0, 1, 255};
  ItInstrumentPlan held;
  held.newNoteAction = 1;
  held.duplicateCheckType = 1;
  held.duplicateCheckAction = 2;
  held.fadeOut = 128;
  held.randomVolume = 40;
  held.randomPan = 20;
  held.cutoff = 0x80 | 90;
  held.resonance = 0x80 | 40;
  held.volume = Envelope(1 | 4, {{64, 0}, {48, 4}, {0, 12}}, 0, 0, 0, 1);
  held.panning = Envelope(1 | 2, {{0, 0}, {32, 3}, {224, 6}}, 0, 2);
  held.pitch = Envelope(1 | 0x80, {{32, 0}, {224, 8}});
  ItInstrumentPlan plucked;
  plucked.newNoteAction = 3;
  plucked.fadeOut = 1024;
  plucked.sample = 2;
  plucked.pitch = Envelope(1 | 2, {{0, 0}, {12, 2}, {244, 4}}, 0, 2);
  voices.instruments = {held, plucked};
  ItSamplePlan looped;
  looped.length = 300;
  looped.loop = true;
  looped.loopBegin = 50;
  looped.loopEnd = 300;
  looped.vibratoSpeed = 8;
  looped.vibratoDepth = 12;
  looped.vibratoRate = 40;
  looped.vibratoWaveform = 3;
  ItSamplePlan wide;
  wide.sixteenBit = true;
  wide.length = 200;
  wide.sustain = true;
  wide.sustainBegin = 20;
  wide.sustainEnd = 120;
  wide.defaultPan = 0x80 | 50;
  voices.samples = {looped, wide};
  voices.patterns.resize(2);
  voices.patterns[0].cells = {
      Cell(0, 0, 60, 1, -1, 'Z', 0x30), Cell(0, 1, 48, 2, 40, 'S', 0x71),
      Cell(2, 0, 64, 1, -1, 'S', 0x73), Cell(3, 1, 255, -1, -1, 'S', 0x77),
      Cell(4, 0, 60, 1, 200, 'Z', 0x90), Cell(5, 2, 72, 1, -1, 'S', 0xF1),
      Cell(6, 2, -1, -1, -1, 'Z', 0x10), Cell(8, 0, 254, -1, -1, 'S', 0x70),
      Cell(9, 1, 36, 2, -1, 'S', 0x7B), Cell(12, 0, 255, -1, -1, 'S', 0x72)};
  voices.patterns[1].rows = 32;
  voices.patterns[1].cells = {Cell(0, 0, 60, 1, -1, 'Q', 0x32), Cell(1, 1, 67, 2, 210, 'S', 0xC3),
                              Cell(4, 0, 62, 1, 130, 'S', 0xD2), Cell(31, 0, -1, -1, -1, 'C', 0)};
  songs.push_back(Song("voices", voices));

  // Every command and volume column kind, with old effects and period-style
  // slides.
  ItSongPlan effects;
  effects.songFlags = 4 | 16;
  effects.orders = {0, 254, 0, 255};
  effects.speed = 3;
  std::vector<ItCell>& cells = effects.patterns[0].cells;
  const int parameters[] = {0x00, 0x0F, 0xF0, 0xF1, 0x1F, 0xE3, 0x37, 0xFF, 0x80, 0x42};
  int row = 0;
  for (int command = 'A'; command <= 'Z'; command++) {
    for (int k = 0; k < 2 && row < 64; k++, row++) {
      int parameter = parameters[(command + k) % 10];
      if (command == 'A' && parameter == 0) parameter = 4;
      if (command == 'B' || command == 'C') parameter = 0;
      if (command == 'B') continue;
      const int volume = (row * 37) % 213;
      cells.push_back(Cell(row, row % 4, k ? -1 : 48 + row % 24, 1, volume, command, parameter));
    }
  }
  cells.push_back(Cell(40, 0, 60, 1, -1, 'S', 0xB0));
  cells.push_back(Cell(41, 0, -1, -1, -1, 'S', 0xB1));
  cells.push_back(Cell(42, 1, -1, -1, -1, 'S', 0xE2));
  songs.push_back(Song("effects", effects));

  // Sample mode, a compressed sample, the MIDI configuration and message.
  ItSongPlan samples;
  samples.songFlags = 8;
  samples.samples = {ItSamplePlan{}, ItSamplePlan{}};
  samples.samples[1].compressed = true;
  samples.samples[1].sixteenBit = true;
  samples.samples[1].it215 = true;
  samples.samples[1].length = 500;
  samples.midi.assign(153, "");
  samples.midi[9] = "F0F000z";
  samples.midi[10] = "F0F001z";
  samples.midi[25] = "F0F00160";
  samples.message = true;
  samples.messageText = "a message\rwith lines";
  samples.patterns[0].cells = {Cell(0, 0, 60, 1, -1, 'Z', 0x40), Cell(1, 1, 62, 2, -1, 'S', 0xF1),
                               Cell(2, 1, -1, -1, -1, 'Z', 0x7F), Cell(3, 0, 60, 2, -1, 'Z', 0x80)};
  songs.push_back(Song("samples", samples));
  return songs;
}

std::vector<MemoryBomb> ItBombs() {
  std::vector<MemoryBomb> bombs;

  // 255 instrument headers on one record whose three envelopes reach the
  // longest tick: every one of them builds its own tables.
  {
    ItSongPlan plan;
    ItInstrumentPlan longest;
    std::vector<std::pair<int, int>> nodes;
    for (int k = 0; k < 25; k++) nodes.push_back({k & 1 ? 64 : 0, k == 24 ? 65535 : 1365 * k});
    longest.volume = Envelope(1, nodes);
    longest.panning = Envelope(1, nodes);
    longest.pitch = Envelope(1, nodes);
    plan.instruments.assign(255, ItInstrumentPlan{});
    plan.instruments[0] = longest;
    const std::size_t first = BuildIt(plan).instruments[0];
    plan.instrumentOffsets.assign(255, static_cast<uint32_t>(first));
    bombs.push_back({"255 instruments on one with the longest envelopes", BuildIt(plan).bytes, 100, ""});
  }
  // 65,535 instruments declared; the file ends inside their offsets.
  {
    ItSongPlan plan;
    ItImage image = BuildIt(plan);
    image.bytes[34] = 0xFF;
    image.bytes[35] = 0xFF;
    image.bytes.resize(192 + plan.orders.size() + 400);
    bombs.push_back({"65535 instruments the file does not hold", image.bytes, 0, "Header too short"});
  }
  // 200 patterns of 200 full rows, all on one stored pattern.
  {
    ItSongPlan plan;
    ItPatternPlan dense;
    dense.rows = 200;
    for (int row = 0; row < 200; row++)
      for (int channel = 0; channel < 64; channel++)
        dense.cells.push_back(Cell(row, channel, 60, 1, 32, 'D', 1));
    plan.patterns.assign(200, ItPatternPlan{});
    plan.patterns[0] = dense;
    plan.orders.clear();
    for (int i = 0; i < 200; i++) plan.orders.push_back(i);
    const std::size_t first = BuildIt(plan).patterns[0];
    plan.patternOffsets.assign(200, static_cast<uint32_t>(first));
    bombs.push_back({"200 dense patterns on one", BuildIt(plan).bytes, 100, ""});
  }
  // Sample lengths far beyond the file, on 99 headers that share one body.
  {
    ItSongPlan plan;
    ItSamplePlan huge;
    huge.lengthField = 0x7FFFFFF0;
    huge.loop = true;
    huge.loopEnd = 0x7FFFFFF0;
    plan.samples.assign(99, huge);
    const ItImage image = BuildIt(plan);
    plan.sampleOffsets.assign(99, static_cast<uint32_t>(image.samples[0]));
    const ItImage shared = BuildIt(plan);
    bombs.push_back({"99 huge samples on one body", shared.bytes, shared.bytes.size(), ""});
  }
  // A pattern whose length word claims more than the file holds: the rows
  // the data does not reach are empty.
  {
    ItSongPlan plan;
    plan.patterns[0].cells = {Cell(0, 0, 60, 1, -1, 0, 0)};
    plan.patterns[0].lengthWord = 0xFFFF;
    bombs.push_back({"pattern length past the end", BuildIt(plan).bytes, 100, ""});
  }
  return bombs;
}
