// The live view's reads of an S3M: the enabled channels' cells as Scream
// Tracker 3 shows them ("C-4 01 32 A06", decimal instruments and volumes,
// "^^^" for a note off), and the channels' last notes.
#include "formats/s3m/s3m_module.h"
#include "module/cell_text.h"

namespace {

constexpr int kS3mCellWidth = 13;
constexpr int kS3mLastCommand = 26;  // Z

// Both 0 and 255 mean that the cell has no command.
bool HasCommand(const S3M_CELL& cell) { return cell.command != 255 && cell.command != 0; }

// Volume 0 counts as content, since only 255 means that none was given.
bool Empty(const S3M_CELL& cell) {
  return cell.note == kS3mNoNote && cell.instrument == 0 && cell.volume == 255 && !HasCommand(cell);
}

}  // namespace

// Turns the view's channel number, which counts enabled channels only, into the file's. The count
// drops only at enabled entries: with 0, 2 and 5 enabled, channel 1 gives 2. A number out of range
// gives -1.
int QMODULE_S3M::FileChannel(int channel) const {
  for (int c = 0; c < kS3mFileChannels; ++c)
    if (channelMap[c] != 255 && channel-- == 0) return c;
  return -1;
}

// Order values from kS3mOrderSkip up name no pattern and give null, as does a position outside the
// order list.
const S3M_PATTERN* QMODULE_S3M::PatternAtPosition(int at) const {
  if (at < 0 || at >= orderCount || at >= kS3mMaxOrders || orderList[at] >= kS3mOrderSkip)
    return nullptr;
  // An order past the last pattern selects the entry at index patternCount, if the vector holds
  // one.
  const std::size_t pattern = orderList[at] < patternCount ? orderList[at] : patternCount;
  return pattern < patterns.size() ? &patterns[pattern] : nullptr;
}

int QMODULE_S3M::GetPatternChannels() {
  int enabled = 0;
  for (uint8_t voice : channelMap)
    if (voice != 255) ++enabled;
  return enabled;
}

int QMODULE_S3M::GetUsedChannels() {
  // One bit for each file channel, so a channel used in many patterns is counted once.
  uint32_t used = 0;
  for (const S3M_PATTERN& pattern : patterns) {
    for (int r = 0; r < kS3mRows; ++r) {
      S3M_CELL cells[kS3mFileChannels];
      const uint32_t present =
          S3mUnpackRow(pattern.data.get(), pattern.size, pattern.rowIndex[r], cells);
      for (int c = 0; c < kS3mFileChannels; ++c)
        if ((present >> c & 1) && channelMap[c] != 255 && !Empty(cells[c])) used |= 1u << c;
    }
  }
  return CountChannels(used);
}

int QMODULE_S3M::GetPatternRows(int at) { return PatternAtPosition(at) ? kS3mRows : 0; }

int QMODULE_S3M::GetCellWidth() const { return kS3mCellWidth; }

void QMODULE_S3M::GetCellText(int at, int cellRow, int channel, char* text, int size) {
  const S3M_PATTERN* pattern = PatternAtPosition(at);
  const int fileChannel = FileChannel(channel);
  S3M_CELL cells[kS3mFileChannels];
  S3M_CELL cell;
  // Without a valid pattern, row and channel, the cell stays as constructed and is still formatted
  // below.
  if (pattern && cellRow >= 0 && cellRow < kS3mRows && fileChannel >= 0) {
    S3mUnpackRow(pattern->data.get(), pattern->size, pattern->rowIndex[cellRow], cells);
    cell = cells[fileChannel];
  }
  CELL_TEXT out;
  // The special values are tested before the byte is split into octave and semitone: 0x42 becomes
  // 4 * 12 + 2 = 50. Low nibbles 12 to 15 are no semitone and show as question marks.
  if (cell.note == kS3mNoNote)
    out.Text("...");
  else if (cell.note == kS3mNoteOff)
    out.Text("^^^");
  else if ((cell.note & 15) > 11)
    out.Text("???");
  else
    out.Note((cell.note >> 4) * 12 + (cell.note & 15));
  out.Space();
  if (cell.instrument)
    out.Decimal(cell.instrument);
  else
    out.Text("..");
  out.Space();
  if (cell.volume != 255)
    out.Decimal(cell.volume);
  else
    out.Text("..");
  out.Space();
  // Commands count from 1, so 6 prints as F. One past Z prints a question mark but keeps its info
  // digits.
  if (HasCommand(cell) && cell.command <= kS3mLastCommand)
    out.Char(static_cast<char>('A' + cell.command - 1)).Hex(cell.info, 2);
  else if (HasCommand(cell))
    out.Text("?").Hex(cell.info, 2);
  else
    out.Text("...");
  out.CopyTo(text, size);
}

CHANNEL_VIEW QMODULE_S3M::GetChannelView(int channel) {
  CHANNEL_VIEW view = {{}, 0, -1};
  const int fileChannel = FileChannel(channel);
  // The map's value indexes the channel array below, so one out of range returns the blank view
  // first.
  if (fileChannel < 0 || channelMap[fileChannel] >= kS3mMaxVoices) return view;
  const S3M_CHANNEL& playing = channels[channelMap[fileChannel]];
  // Set before the period test, so a channel that has not played a note still reports its voice.
  view.voice = playing.voice;
  // Before its first note a voice has no period.
  if (playing.basePeriod == 0) return view;
  CELL_TEXT()
      .Note((playing.note >> 4) * 12 + (playing.note & 15))
      .CopyTo(view.note, sizeof view.note);
  view.instrument = playing.sample;
  return view;
}
