// The live view's reads of an XM: cells as FastTracker 2 shows them ("C-4
// 01 40 C20", hexadecimal instruments, the volume column as its effect
// signs, "===" for a key off), and the channels' last notes.
#include "formats/xm/xm_module.h"
#include "module/cell_text.h"

namespace {

// Three characters of note, two of instrument, two of volume column and three of effect, plus the
// three spaces between them: 3+1+2+1+2+1+3. A change to what GetCellText writes has to change this
// too.
constexpr int kXmCellWidth = 13;
constexpr int kXmLastEffect = 35;  // Z

// The volume column's effects by high nibble, from 6x on.
constexpr char kVolumeColumnSigns[] = "-+DUSVPLRM";

// Tests the raw bytes, so a volume byte such as 0x05, which PutVolumeColumn shows as dots, still
// makes a cell count as used.
bool Empty(const XM_NOTE& note) {
  return note.note == 0 && note.instrument == 0 && note.volume == 0 && note.effect == 0 &&
         note.parameter == 0;
}

// Bytes 0x10..0x50 are set volumes 0..0x40, so 0x50 prints "40". From 0x60 on, the high nibble
// less 6 picks one of the ten signs: 0xC8 gives index 6 and prints "P8". Bytes 0x51..0x5F fall
// between the two ranges and show dots.
void PutVolumeColumn(CELL_TEXT& out, int volume) {
  if (volume >= 0x10 && volume <= 0x50)
    out.Hex(static_cast<unsigned>(volume - 0x10), 2);
  else if (volume >= 0x60)
    out.Char(kVolumeColumnSigns[(volume >> 4) - 6]).Hex(static_cast<unsigned>(volume & 15), 1);
  else
    out.Text("..");
}

// Effect 0 with a parameter is a real effect and prints as "037"; only when both are 0 does it
// show dots. Effect 12 becomes 'C' and 35 becomes 'Z'.
void PutEffect(CELL_TEXT& out, const XM_NOTE& note) {
  if (note.effect == 0 && note.parameter == 0)
    out.Text("...");
  else if (note.effect > kXmLastEffect)
    out.Char('?').Hex(note.parameter, 2);
  else
    out.Char(note.effect < 10 ? static_cast<char>('0' + note.effect)
                              : static_cast<char>('A' + note.effect - 10))
        .Hex(note.parameter, 2);
}

}  // namespace

const XM_PATTERN* QMODULE_XM::PatternAtPosition(int at) const {
  if (at < 0 || at >= songLength || at >= kXmOrderTableSize) return nullptr;
  // An order entry past the stored patterns is sent to the slot at index patternCount; the next
  // line gives null if the vector has no such slot.
  const std::size_t pattern = orderTable[at] < patternCount ? orderTable[at] : patternCount;
  return pattern < patterns.size() ? &patterns[pattern] : nullptr;
}

void QMODULE_XM::DecodeRow(const XM_PATTERN& pattern, int cellRow,
                           XM_NOTE notes[kXmMaxChannels]) const {
  for (int c = 0; c < kXmMaxChannels; ++c) notes[c] = XM_NOTE{};
  if (!pattern.data || cellRow < 0 || cellRow >= pattern.offsetCount) return;
  uint32_t offset = pattern.rowOffsets[cellRow];
  // Each note's start is known only once the one before it is decoded, so the channels must be
  // read in order from 0.
  for (int c = 0; c < channelCount && c < kXmMaxChannels; ++c)
    offset = XmDecodeNote(pattern.data.get(), pattern.size, offset, notes[c]);
}

int QMODULE_XM::GetPatternChannels() { return channelCount; }

int QMODULE_XM::GetUsedChannels() {
  // One bit per channel over every stored pattern, whether or not the order list plays it. Channel
  // numbers must stay below 64.
  uint64_t used = 0;
  for (const XM_PATTERN& pattern : patterns) {
    for (int r = 0; r < pattern.offsetCount; ++r) {
      XM_NOTE notes[kXmMaxChannels];
      DecodeRow(pattern, r, notes);
      for (int c = 0; c < kXmMaxChannels; ++c)
        if (!Empty(notes[c])) used |= uint64_t{1} << c;
    }
  }
  return CountChannels(used);
}

int QMODULE_XM::GetPatternRows(int at) {
  const XM_PATTERN* pattern = PatternAtPosition(at);
  if (!pattern) return 0;
  // A pattern of no rows plays one empty row.
  return pattern->rows > 0 ? pattern->rows : 1;
}

int QMODULE_XM::GetCellWidth() const { return kXmCellWidth; }

void QMODULE_XM::GetCellText(int at, int cellRow, int channel, char* text, int size) {
  XM_NOTE notes[kXmMaxChannels];
  XM_NOTE note;
  const XM_PATTERN* pattern = PatternAtPosition(at);
  if (pattern && channel >= 0 && channel < channelCount && channel < kXmMaxChannels) {
    DecodeRow(*pattern, cellRow, notes);
    note = notes[channel];
  }
  CELL_TEXT out;
  // Stored notes count from 1, with 0 for none, hence the minus 1 below.
  if (note.note == 0)
    out.Text("...");
  else if (note.note == kXmKeyOff)
    out.Text("===");
  else if (note.note > kXmKeyOff)
    out.Text("???");
  else
    out.Note(note.note - 1);
  out.Space();
  if (note.instrument)
    out.Hex(note.instrument, 2);
  else
    out.Text("..");
  out.Space();
  PutVolumeColumn(out, note.volume);
  out.Space();
  PutEffect(out, note);
  out.CopyTo(text, size);
}

CHANNEL_VIEW QMODULE_XM::GetChannelView(int channel) {
  CHANNEL_VIEW view = {{}, 0, -1};
  if (channel < 0 || channel >= channelCount || channel >= kXmMaxChannels) return view;
  const XM_CHANNEL& playing = channels[channel];
  // Set before the period check, so a channel that has not played yet still reports its voice.
  view.voice = playing.voice;
  // Before its first note a channel has no period.
  if (playing.period == 0) return view;
  CELL_TEXT().Note(playing.note).CopyTo(view.note, sizeof view.note);
  if (playing.instrument && !instruments.empty()) {
    // The channel holds a pointer into the instruments vector; its distance from the start gives
    // the number, shown from 1. Outside the song's count it stays 0.
    const std::ptrdiff_t index = playing.instrument - instruments.data();
    if (index >= 0 && index < instrumentCount) view.instrument = static_cast<int>(index) + 1;
  }
  return view;
}
