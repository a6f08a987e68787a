// Writes the demo song, "Tarvex Demo": a 31-second four-channel Protracker
// module in A minor (drums, bass, arpeggiated chords, lead) whose five
// samples are synthesised here, so the project ships a song of its own.
//
// The generator and the song it writes are dedicated to the public domain
// (CC0 1.0): use them for anything, no permission needed.
//
//   make_demo_song OUT.mod
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kChannels = 4;
constexpr int kRows = 64;

// Amiga periods (finetune 0) from C-1 to B-3; a note is an index here.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
enum Note {
  C1 = 0,
  F1 = 5,
  G1 = 7,
  A1 = 9,
  C2 = 12,
  E2 = 16,
  F2 = 17,
  G2 = 19,
  A2 = 21,
  B2 = 23,
  C3 = 24,
  D3 = 26,
  E3 = 28,
  G3 = 31,
  A3 = 33
};

// Sample numbers.
enum Instrument { kKick = 1, kSnare, kBass, kChord, kLead, kInstrumentCount = kLead };

struct Sample {
  const char* name;
  int volume;
  bool looped;  // the whole sample loops (single-cycle waveforms)
  std::vector<int8_t> data;
};

int8_t Clip(double value) {
  long rounded = std::lround(value * 127.0);
  return static_cast<int8_t>(rounded > 127 ? 127 : rounded < -127 ? -127 : rounded);
}

// One cycle of 64 points of a waveform given as a function of the phase
// (0..1).
template <typename Wave>
std::vector<int8_t> Cycle(Wave wave) {
  std::vector<int8_t> data(64);
  for (int i = 0; i < 64; ++i) data[i] = Clip(wave(i / 64.0));
  return data;
}

// A falling sine with a fast decay, for playback at C-2 (8287 Hz).
std::vector<int8_t> Kick() {
  std::vector<int8_t> data(2900);
  double phase = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    double t = static_cast<double>(i) / 8287.0;
    phase += 2 * kPi * (45.0 + 110.0 * std::exp(-t * 30.0)) / 8287.0;
    data[i] = Clip(std::sin(phase) * std::exp(-t * 7.0));
  }
  return data;
}

// Decaying noise over a short tone, for playback at C-3 (16574 Hz).
std::vector<int8_t> Snare() {
  std::vector<int8_t> data(4000);
  uint32_t seed = 12345;
  for (size_t i = 0; i < data.size(); ++i) {
    double t = static_cast<double>(i) / 16574.0;
    seed = seed * 1103515245u + 12345u;
    double noise = static_cast<double>((seed >> 16) & 0x7FFF) / 16383.5 - 1.0;
    data[i] = Clip(0.8 * noise * std::exp(-t * 16.0) +
                   0.5 * std::sin(2 * kPi * 185.0 * t) * std::exp(-t * 30.0));
  }
  return data;
}

std::vector<Sample> Samples() {
  return {
      {"kick", 64, false, Kick()},
      {"snare", 48, false, Snare()},
      {"bass (saw)", 56, true, Cycle([](double p) { return 0.9 * (1.0 - 2.0 * p); })},
      {"chord (square)", 22, true, Cycle([](double p) { return p < 0.5 ? 0.6 : -0.6; })},
      {"lead (sine + octave)", 44, true,
       Cycle([](double p) { return 0.65 * std::sin(2 * kPi * p) + 0.3 * std::sin(4 * kPi * p); })},
  };
}

struct Cell {
  int sample = 0;
  int note = -1;  // none
  int effect = 0;
  int parameter = 0;
};

using Pattern = std::vector<Cell>;  // kRows x kChannels

Cell& At(Pattern& pattern, int row, int channel) { return pattern[row * kChannels + channel]; }

// Am, F, C, G: a bar of 16 rows each. Bass roots and the arpeggio's chord.
struct Chord {
  int bass;
  int arpeggioRoot;
  int arpeggio;  // the 0xy effect: semitones above the root
};
constexpr Chord kChords[4] = {{A1, A2, 0x37}, {F1, F2, 0x47}, {C1, C3, 0x47}, {G1, G2, 0x47}};

void Drums(Pattern& pattern, bool fill) {
  for (int bar = 0; bar < 4; ++bar) {
    int row = bar * 16;
    for (int kick : {0, 7, 10}) At(pattern, row + kick, 0) = {kKick, C2};
    for (int snare : {4, 12}) At(pattern, row + snare, 0) = {kSnare, C3};
  }
  if (fill)
    for (int row : {60, 62, 63}) At(pattern, row, 0) = {kSnare, C3};
}

void Bass(Pattern& pattern) {
  for (int bar = 0; bar < 4; ++bar) {
    int root = kChords[bar].bass;
    const int rows[] = {0, 3, 6, 8, 11, 14};
    const int octave[] = {0, 12, 0, 0, 12, 0};
    for (int i = 0; i < 6; ++i) At(pattern, bar * 16 + rows[i], 1) = {kBass, root + octave[i]};
  }
}

void Chords(Pattern& pattern) {
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& chord = kChords[bar];
    for (int row = 0; row < 16; ++row) {
      Cell& cell = At(pattern, bar * 16 + row, 3);
      if (row % 8 == 0) cell = {kChord, chord.arpeggioRoot};
      cell.effect = 0x0;
      cell.parameter = chord.arpeggio;
    }
  }
}

// A melody as (row, note) pairs; -2 as the note cuts it (volume 0).
void Lead(Pattern& pattern, const std::vector<std::pair<int, int>>& melody) {
  for (auto [row, note] : melody) {
    if (note == -2)
      At(pattern, row, 2) = {0, -1, 0xC, 0};
    else
      At(pattern, row, 2) = {kLead, note};
  }
}

std::vector<Pattern> Patterns() {
  std::vector<Pattern> patterns(4, Pattern(kRows * kChannels));
  // 0: drums and bass; the first row sets speed 6.
  Drums(patterns[0], false);
  Bass(patterns[0]);
  At(patterns[0], 0, 2) = {0, -1, 0xF, 6};
  // 1: the chords come in.
  Drums(patterns[1], true);
  Bass(patterns[1]);
  Chords(patterns[1]);
  // 2 and 3: the lead, a question and its answer.
  for (int p = 2; p < 4; ++p) {
    Drums(patterns[p], p == 3);
    Bass(patterns[p]);
    Chords(patterns[p]);
  }
  Lead(patterns[2], {{0, E3},  {4, A3},  {6, G3},  {8, E3},  {12, D3}, {14, -2}, {16, C3}, {20, D3},
                     {22, E3}, {24, C3}, {28, A2}, {30, -2}, {32, G2}, {36, C3}, {38, D3}, {40, E3},
                     {44, G3}, {46, -2}, {48, B2}, {52, D3}, {56, G2}, {60, -2}});
  Lead(patterns[3], {{0, E3},  {4, A3},  {6, G3},  {8, A3},  {12, E3}, {14, -2}, {16, C3}, {20, E3},
                     {22, G3}, {24, A3}, {28, G3}, {30, E3}, {32, G3}, {36, E3}, {38, D3}, {40, C3},
                     {44, D3}, {46, -2}, {48, E3}, {52, D3}, {54, B2}, {56, A2}});
  // The song ends on a held A: slow the last rows down.
  At(patterns[3], 56, 0) = {kKick, C2, 0xF, 12};
  return patterns;
}

class ModWriter {
 public:
  void Byte(int value) { bytes_.push_back(static_cast<uint8_t>(value)); }
  void Word(int value) {
    Byte(value >> 8);
    Byte(value & 0xFF);
  }
  void Text(const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) Byte(i < text.size() ? text[i] : 0);
  }
  void Write(const Cell& cell) {
    int period = cell.note >= 0 ? kPeriods[cell.note] : 0;
    Byte((cell.sample & 0xF0) | (period >> 8));
    Byte(period & 0xFF);
    Byte(((cell.sample & 0x0F) << 4) | cell.effect);
    Byte(cell.parameter);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Song() {
  std::vector<Sample> samples = Samples();
  std::vector<Pattern> patterns = Patterns();
  ModWriter mod;
  mod.Text("Tarvex Demo", 20);
  for (int number = 1; number <= 31; ++number) {
    if (number > kInstrumentCount) {
      mod.Text("", 22);
      mod.Word(0);
      mod.Byte(0);
      mod.Byte(0);
      mod.Word(0);
      mod.Word(1);
      continue;
    }
    const Sample& sample = samples[number - 1];
    int words = static_cast<int>(sample.data.size() / 2);
    mod.Text(sample.name, 22);
    mod.Word(words);
    mod.Byte(0);  // finetune
    mod.Byte(sample.volume);
    mod.Word(0);
    mod.Word(sample.looped ? words : 1);
  }
  const int order[] = {0, 1, 2, 3};
  mod.Byte(4);    // song length
  mod.Byte(127);  // restart byte
  for (int position = 0; position < 128; ++position) mod.Byte(position < 4 ? order[position] : 0);
  mod.Text("M.K.", 4);
  for (const Pattern& pattern : patterns)
    for (const Cell& cell : pattern) mod.Write(cell);
  std::vector<uint8_t> bytes = mod.Bytes();
  for (const Sample& sample : samples)
    for (int8_t value : sample.data) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.mod\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> song = Song();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool written = std::fwrite(song.data(), 1, song.size(), out) == song.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
