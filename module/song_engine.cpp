/*
 * Carries a song from Start to Stop: ClaimVoice fills the voice slots, BeginPlay resets the
 * records of played rows and positions, EndTick advances the play clock and Stop gives the voices
 * back. The position keys and RestoreState silence the voices and leave requests for the row
 * boundary to consume.
 */
#include "module/song_engine.h"

#include "mixer/qdriver.h"

template <class Request>
int QMODULE_ENGINE<Request>::ClaimVoice(int slot) {
  const int voice = driver_->AllocateVoice();
  voices_[slot] = voice;
  // Slots claimed again at a later Start keep the count, which is one past the highest slot.
  if (slot >= voiceCount_) voiceCount_ = slot + 1;
  return voice;
}

template <class Request>
void QMODULE_ENGINE<Request>::BeginPlay() {
  played_.Clear();
  reached_.reset();
  repeatsLeft_ = repeats_;
  // Requests hold the target plus 1: start position 5 is stored as 6. Position 0 needs none.
  if (startPosition_ > 0) requests.position = static_cast<Request>(startPosition_ + 1);
  driver_->SetTempo(tempo);
  finished = 0;
  started = true;
}

template <class Request>
void QMODULE_ENGINE<Request>::EndTick() {
  driver_->SetTempo(tempo);
  playTime = AddPlayTime(playTime, TickMilliseconds(tempo));
}

template <class Request>
bool QMODULE_ENGINE<Request>::EndsWhereItRepeats(bool explained) {
  if (position >= 0 && position < kMaxReached) reached_.set(static_cast<std::size_t>(position));
  // Revisit comes first so that the row is marked even when a loop or delay explains it, or
  // looping is on.
  if (!played_.Revisit(position, row) || explained || loop_) return false;
  if (repeatsLeft_ != 0) {
    // A negative count is never used up, so the song repeats without end.
    if (repeatsLeft_ > 0) repeatsLeft_--;
    played_.Clear();
    // The row being entered belongs to the new pass; unmarked, the next return to it would go
    // unnoticed.
    played_.Revisit(position, row);
    return false;
  }
  finished = 1;
  return true;
}

template <class Request>
void QMODULE_ENGINE<Request>::StopAllVoices() {
  for (int i = 0; i < voiceCount_; i++)
    if (voices_[i] >= 0) driver_->StopVoice(voices_[i]);
}

template <class Request>
void QMODULE_ENGINE<Request>::Stop() {
  // A second Stop must not release the same voices again.
  if (!started) return;
  for (int i = 0; i < voiceCount_; i++) driver_->ReleaseVoice(voices_[i]);
  started = false;
}

template <class Request>
void QMODULE_ENGINE<Request>::NextPosition() {
  if (!started) return;
  StopAllVoices();
  requests.Next(position);
}

// At the first position there is none before it: nothing happens.
template <class Request>
void QMODULE_ENGINE<Request>::PrevPosition() {
  if (!started || position <= 0) return;
  StopAllVoices();
  requests.Previous(position);
}

template <class Request>
int QMODULE_ENGINE<Request>::SaveState(PlaybackState* state) {
  return FillPlaybackState(state, position, row, speed, tempo);
}

// Taken whether or not the song is playing. A tempo of 0 has no tick length:
// the current tempo stays.
template <class Request>
void QMODULE_ENGINE<Request>::RestoreState(PlaybackState* state) {
  if (!state) return;
  StopAllVoices();
  requests.Restore(*state);
  speed = state->speed;
  if (state->tempo != 0) tempo = state->tempo;
}

template class QMODULE_ENGINE<uint8_t>;
template class QMODULE_ENGINE<uint16_t>;
