// The live view's reads of an IT: cells as Impulse Tracker shows them ("C-5
// 01 v64 A06", decimal instruments, the volume column as a volume, a pan
// or one of its effects A..H, "===" note off, "^^^" note cut, "~~~" note
// fade), the channels' last notes, and which of the 64 channels the
// patterns use.
#include "formats/it/it_module.h"
#include "module/cell_text.h"

namespace {

constexpr int kItCellWidth = 14;
constexpr int kItLastCommand = 26;  // Z

bool Empty(const IT_CELL& cell) { return cell.mask == 0; }

// Ranges of the volume column: each effect takes ten values from its start.
struct VolumeColumnRange {
  int first;
  int last;
  char sign;
};
constexpr VolumeColumnRange kVolumeColumnRanges[] = {
    {0, 64, 'v'},    {65, 74, 'A'},   {75, 84, 'B'},   {85, 94, 'C'},   {95, 104, 'D'},
    {105, 114, 'E'}, {115, 124, 'F'}, {128, 192, 'p'}, {193, 202, 'G'}, {203, 212, 'H'},
};

void PutVolumeColumn(CELL_TEXT& out, const IT_CELL& cell) {
  if (cell.mask & kItMaskVolume) {
    for (const VolumeColumnRange& range : kVolumeColumnRanges) {
      if (cell.volume >= range.first && cell.volume <= range.last) {
        out.Char(range.sign).Decimal(static_cast<unsigned>(cell.volume - range.first));
        return;
      }
    }
    out.Text("???");
    return;
  }
  out.Text("...");
}

void PutNote(CELL_TEXT& out, const IT_CELL& cell) {
  if (!(cell.mask & kItMaskNote))
    out.Text("...");
  else if (cell.note <= kItHighestNote)
    out.Note(cell.note);
  else if (cell.note == kItNoteOff)
    out.Text("===");
  else if (cell.note == kItNoteCut)
    out.Text("^^^");
  else
    out.Text("~~~");
}

}  // namespace

const IT_PATTERN* QMODULE_IT::PatternAtPosition(int at) const {
  if (at < 0 || at >= orderCount || at >= static_cast<int>(orders.size())) return nullptr;
  const int number = orders[static_cast<std::size_t>(at)];
  if (number >= kItOrderSkip) return nullptr;
  const std::size_t pattern = number < patternCount ? number : patternCount;
  return pattern < patterns.size() ? &patterns[pattern] : nullptr;
}

uint64_t QMODULE_IT::UsedChannelMask() {
  if (usedChannelsKnown_) return usedChannels_;
  uint64_t used = 0;
  for (const IT_PATTERN& pattern : patterns) {
    for (int r = 0; r < pattern.rowCount; ++r) {
      IT_CELL cells[kItChannels];
      ItFetchRow(pattern, r, cells);
      for (int c = 0; c < kItChannels; ++c)
        if (!Empty(cells[c])) used |= uint64_t{1} << c;
    }
  }
  usedChannels_ = used;
  usedChannelsKnown_ = true;
  return used;
}

// Up to the last channel used, so that a song of 9 channels is not shown
// with 55 empty ones.
int QMODULE_IT::GetPatternChannels() {
  const uint64_t used = UsedChannelMask();
  int channels = 1;
  for (int c = 0; c < kItChannels; ++c)
    if (used >> c & 1) channels = c + 1;
  return channels;
}

int QMODULE_IT::GetUsedChannels() { return CountChannels(UsedChannelMask()); }

int QMODULE_IT::GetPatternRows(int at) {
  const IT_PATTERN* pattern = PatternAtPosition(at);
  return pattern ? pattern->rowCount : 0;
}

int QMODULE_IT::GetCellWidth() const { return kItCellWidth; }

void QMODULE_IT::GetCellText(int at, int cellRow, int channel, char* text, int size) {
  IT_CELL cells[kItChannels];
  IT_CELL cell;
  const IT_PATTERN* pattern = PatternAtPosition(at);
  if (pattern && channel >= 0 && channel < kItChannels) {
    ItFetchRow(*pattern, cellRow, cells);
    cell = cells[channel];
  }
  CELL_TEXT out;
  PutNote(out, cell);
  out.Space();
  if (cell.mask & kItMaskInstrument)
    out.Decimal(cell.instrument);
  else
    out.Text("..");
  out.Space();
  PutVolumeColumn(out, cell);
  out.Space();
  if ((cell.mask & kItMaskCommand) && cell.command >= 1 && cell.command <= kItLastCommand)
    out.Char(static_cast<char>('A' + cell.command - 1)).Hex(cell.parameter, 2);
  else if ((cell.mask & kItMaskCommand) && cell.command != 0)
    out.Char('?').Hex(cell.parameter, 2);
  else
    out.Text("...");
  out.CopyTo(text, size);
}

CHANNEL_VIEW QMODULE_IT::GetChannelView(int channel) {
  CHANNEL_VIEW view = {{}, 0, -1};
  if (channel < 0 || channel >= kItChannels) return view;
  const IT_CHANNEL& playing = channels[channel];
  // A voice left playing in the background by a new note is no longer the
  // channel's.
  if (playing.voice && playing.voice->owner == channel && playing.voice->active)
    view.voice = playing.voice->driverVoice;
  if (playing.frequency == 0) return view;
  CELL_TEXT().Note(playing.note).CopyTo(view.note, sizeof view.note);
  view.instrument = playing.instrument;
  return view;
}
