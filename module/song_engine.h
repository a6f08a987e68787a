// QMODULE_ENGINE: the part of a song's replay engine that every tracker
// format runs the same way. It keeps the sequencing state they all have (the
// started and finished flags, the order position and row, speed and tempo,
// the pending position and row requests, the play clock) and the driver
// voices the song claims at Start, and answers the song operations built
// only on those: the position keys, SaveState and RestoreState, the play
// time, Stop.
//
// What each engine fills in: Start (its own defaults, claiming its voices
// slot by slot with ClaimVoice, then BeginPlay), Tick (its order of work, ending with
// EndTick) and StartRow, the row boundary where the requests are consumed
// by its tracker's rules. An engine whose tracker answers an operation
// differently overrides it and says so in its header.
//
// Request is the width of the requests, as the tracker stores them (S3M
// keeps bytes, so a requested position or row wraps there).
#pragma once

#include <bitset>
#include <cstdint>

#include "module/helpers.h"
#include "module/played_rows.h"
#include "module/position_requests.h"
#include "module/qmodule.h"

// The most driver voices a song claims (IT's virtual voices, as many as
// the tracker mixed when played as it did).
constexpr int kMaxSongVoices = 256;

template <class Request>
class QMODULE_ENGINE : public QMODULE {
 public:
  using QMODULE::QMODULE;

  void Stop() override;
  int GetPosition() override { return started ? position : 0; }
  void NextPosition() override;
  void PrevPosition() override;
  int IsFinished() override { return finished; }
  int GetPlayTime() override { return playTime / 100; }
  void SetPlayTime(int tenths) override { playTime = PlayTimeFromTenths(tenths); }
  int SaveState(PlaybackState* state) override;
  void RestoreState(PlaybackState* state) override;
  void SetStartPosition(int start) override { startPosition_ = start; }
  int GetSpeed() const override { return speed; }
  int GetTempo() const override { return tempo; }
  int GetPlayingRow() const override { return started ? row : -1; }
  bool Reached(int at) const override {
    return at >= 0 && at < kMaxReached && reached_.test(static_cast<std::size_t>(at));
  }

  // Sequencing state.
  bool started = false;
  uint8_t finished = 0;
  uint8_t speed = 0;  // ticks per row
  uint8_t tempo = 0;  // the tick clock (XM's BPM)
  int position = 0;   // in the order list; each engine keeps its tracker's width
  int row = -1;       // -1 before the first row
  PositionRequests<Request> requests;
  int32_t playTime = 0;  // milliseconds

 protected:
  // Claims the driver voice of the song's voice slot `slot` (0 up, the same
  // slots at every Start); Stop gives them back.
  int ClaimVoice(int slot);
  // The end of Start: the tick clock set, the song under way, asking for
  // the start position of a later subsong at the first row.
  void BeginPlay();
  // The end of a played tick: the tick clock again (effects may have
  // changed the tempo) and the tick's length on the play clock.
  void EndTick();
  // Stops every claimed voice that exists (the position keys and
  // RestoreState); the voices stay claimed.
  void StopAllVoices();
  // Whether the song goes on past its end or a jump back: looping is on,
  // or repeats are left to play.
  bool GoesOn() const { return loop_ || repeatsLeft_ != 0; }
  // The row boundary's last step, once the position and row are settled:
  // coming back to a row already played, where no pattern loop or delay
  // explains it (`explained`), is where the song repeats. With looping off
  // it ends there (finished, returns true), or plays on for a repeat left.
  bool EndsWhereItRepeats(bool explained);

 private:
  int voices_[kMaxSongVoices] = {};
  int voiceCount_ = 0;
  PLAYED_ROWS played_;
  int repeatsLeft_ = 0;
  static constexpr int kMaxReached = 256;
  std::bitset<kMaxReached> reached_;  // positions played since Start
  int startPosition_ = 0;
};

extern template class QMODULE_ENGINE<uint8_t>;
extern template class QMODULE_ENGINE<uint16_t>;
