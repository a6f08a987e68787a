// QMODULE: a loaded song together with its replay engine. The front end
// knows songs only through these operations; every format derives its own
// class and keeps the defaults below for what it does not provide.
#pragma once

#include <cstdint>

class QDRIVER;
class QINPUT;

// Where a song is, for SaveState and RestoreState (6 bytes, host order).
struct PlaybackState {
  uint16_t position;
  uint16_t row;
  uint8_t speed;
  uint8_t tempo;
};
static_assert(sizeof(PlaybackState) == 6);

// What a live view shows of one pattern channel between ticks.
struct CHANNEL_VIEW {
  char note[4];    // the last note struck, in the format's notation; empty before any
  int instrument;  // the last instrument or sample number, 0 none
  int voice;       // the driver voice sounding it, -1 none
};

class QMODULE {
 public:
  QMODULE(QDRIVER* driver, QINPUT* stream) : driver_(driver), stream_(stream) {}
  QMODULE(const QMODULE&) = delete;
  QMODULE& operator=(const QMODULE&) = delete;

  // The operations in their fixed slot order, the destructor last.
  virtual void Start() {}
  virtual void Stop() {}
  virtual void Tick() {}
  virtual int GetNumPositions() { return 0; }
  virtual int GetPosition() { return 0; }
  virtual int GetRow() { return 0; }
  virtual void NextPosition() {}
  virtual void PrevPosition() {}
  virtual int IsFinished() { return 1; }
  virtual int GetPlayTime() { return 0; }
  virtual void SetPlayTime(int /*tenths*/) {}
  virtual int SaveState(PlaybackState* /*state*/) { return 0; }
  virtual void RestoreState(PlaybackState* /*state*/) {}
  virtual const char* GetSongName() { return nullptr; }
  virtual const char* GetSampleName(int /*index*/) { return nullptr; }
  virtual const char* GetInstrumentName(int /*index*/) { return nullptr; }
  virtual int GetNumChannels() { return 0; }
  // The driver voices the song plays on: its channels, unless its rules
  // keep more notes sounding than it has channels.
  virtual int GetNumVoices() { return GetNumChannels(); }
  virtual int GetNumSamples() { return 0; }
  virtual int GetNumInstruments() { return 0; }
  virtual int GetMessage(char* /*destination*/, int /*length*/) { return 0; }
  virtual ~QMODULE() = default;

  // Subsongs, beyond the operations above: the order position the next
  // Start begins at, whether the last play reached a position, and whether a
  // position is only a separator in the order list. A song that keeps the
  // defaults has one subsong.
  virtual void SetStartPosition(int /*position*/) {}
  virtual bool Reached(int /*position*/) const { return true; }
  virtual bool IsSeparator(int /*position*/) const { return false; }

  // The live view's reads, made between ticks only. Speed, tempo and row
  // are the sequencing's (the row counts for every format; -1 before the
  // first). Pattern channels are numbered as the view shows them: a MOD's
  // or XM's channels, an S3M's enabled channels, an IT's channels up to
  // the last one any pattern uses. Each format reads its loaded patterns
  // in its own *_cells.cpp; anything out of range reads as nothing.
  virtual int GetSpeed() const { return 0; }
  virtual int GetTempo() const { return 0; }
  virtual int GetPlayingRow() const { return -1; }
  virtual int GetPatternChannels() { return 0; }
  // Pattern channels holding any note, instrument, volume or effect in any
  // pattern; -1 when the song cannot tell.
  virtual int GetUsedChannels() { return -1; }
  // Rows of the pattern at an order position (0 for a separator).
  virtual int GetPatternRows(int /*position*/) { return 0; }
  // Characters of every cell text (they all have the same width).
  virtual int GetCellWidth() const { return 0; }
  // The cell as the format's tracker shows it ("C-5 01 v64 A06"), NUL
  // ended, cut to size - 1 characters.
  virtual void GetCellText(int /*position*/, int /*row*/, int /*channel*/, char* text, int size) {
    if (size > 0) text[0] = '\0';
  }
  virtual CHANNEL_VIEW GetChannelView(int /*channel*/) { return {{}, 0, -1}; }

  void SetLoop(int flag) { loop_ = flag; }
  int GetLoop() const { return loop_; }
  // With looping off: how many more times the song plays after it first
  // comes back to a row it has played (it goes on where the jump leads).
  void SetRepeats(int count) { repeats_ = count; }
  void SetSilent(int flag) { silent_ = flag; }
  int GetSilent() const { return silent_; }
  const char* GetFormatName() const { return formatName_; }
  // Not one of the song operations above: each loader records how many
  // patterns the file stores, for the player's song information.
  int GetNumPatterns() const { return numPatterns_; }

  // The checked ways to ask for names.
  int CopySampleName(char* destination, int length, int index);
  int CopyInstrumentName(char* destination, int length, int index);
  void CopySongName(char* destination, int length);

 protected:
  int loop_ = 1;
  int repeats_ = 0;
  int silent_ = 0;
  QDRIVER* driver_;
  QINPUT* stream_;
  const char* formatName_ = nullptr;
  int numPatterns_ = 0;
};

// Has the driver run the song's Tick at the start of every tick.
void HookTicks(QDRIVER& driver, QMODULE& song);
