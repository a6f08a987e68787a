// The live view's reads of a MOD: cells as Protracker shows them ("C-2 01
// C20", hexadecimal sample numbers, notes named from 1712 as C-0), and the
// channels' last notes.
#include "formats/mod/mod_module.h"
#include "module/cell_text.h"

namespace {

// Three characters of note, two of sample and three of effect and info, with two spaces between.
constexpr int kModCellWidth = 10;

bool Empty(const MOD_CELL& cell) {
  return cell.sample == 0 && cell.note == 0 && cell.effect == 0 && cell.info == 0;
}

}  // namespace

// Null unless the position is inside the song and its pattern holds all rows of all channels, so
// callers can index any cell of it after checking row and channel.
const std::vector<MOD_CELL>* QMODULE_MOD::PatternAtPosition(int at) const {
  if (at < 0 || at >= songLength || at >= kModOrderCount) return nullptr;
  const std::size_t pattern = orders[at];
  if (pattern >= patterns.size()) return nullptr;
  const std::vector<MOD_CELL>& cells = patterns[pattern];
  return cells.size() >= static_cast<std::size_t>(kModRows * channelCount) ? &cells : nullptr;
}

int QMODULE_MOD::GetPatternChannels() { return channelCount; }

int QMODULE_MOD::GetUsedChannels() {
  // One bit per channel; cells lie row by row, so i % channelCount is the channel: with 4
  // channels, cell 6 belongs to channel 2. The loop's channelCount test keeps the modulo from
  // dividing by 0.
  uint64_t used = 0;
  for (const std::vector<MOD_CELL>& cells : patterns)
    for (std::size_t i = 0; i < cells.size() && channelCount > 0; ++i)
      if (!Empty(cells[i])) used |= uint64_t{1} << (i % channelCount);
  return CountChannels(used);
}

int QMODULE_MOD::GetPatternRows(int at) { return PatternAtPosition(at) ? kModRows : 0; }

int QMODULE_MOD::GetCellWidth() const { return kModCellWidth; }

void QMODULE_MOD::GetCellText(int at, int cellRow, int channel, char* text, int size) {
  const std::vector<MOD_CELL>* cells = PatternAtPosition(at);
  // Stays all zero for a position out of range, which is then written like an empty cell.
  MOD_CELL cell = {};
  if (cells && cellRow >= 0 && cellRow < kModRows && channel >= 0 && channel < channelCount)
    cell = (*cells)[static_cast<std::size_t>(cellRow * channelCount + channel)];
  CELL_TEXT out;
  if (cell.note)
    out.Note(cell.note - 1);
  else
    out.Text("---");
  out.Space().Hex(cell.sample, 2).Space().Hex(cell.effect, 1).Hex(cell.info, 2);
  out.CopyTo(text, size);
}

CHANNEL_VIEW QMODULE_MOD::GetChannelView(int channel) {
  CHANNEL_VIEW view = {{}, 0, -1};
  if (channel < 0 || channel >= channelCount || channel >= kModMaxChannels) return view;
  const MOD_CHANNEL& playing = channels[channel];
  view.voice = playing.voice;
  // Before its first note a channel has no period.
  if (playing.basePeriod == 0) return view;
  CELL_TEXT().Note(playing.note).CopyTo(view.note, sizeof view.note);
  // The channel counts samples from 0, the view from 1, where 0 means none.
  view.instrument = playing.sample + 1;
  return view;
}
