// QDRIVER_PLAYBACK: the software mixer feeding a sound device in real time,
// the base of the OSS and ALSA drivers. Update (inherited) mixes exactly one
// device block and writes it; the blocking write paces the caller.
#pragma once

#include <cstdint>

#include "mixer/qdriver_mixer.h"

class QDRIVER_PLAYBACK : public QDRIVER_MIXER {
 public:
  // Mixes and writes only the first `frames` frames of a block (at most one
  // block). Serves the last piece of a play with a time limit, and a caller
  // that wants to look for keys more often than once a block.
  virtual void UpdatePartial(uint32_t frames) = 0;
  // Frames one Update mixes; known after Init.
  virtual uint32_t BlockFrames() const = 0;
  // Discards what the device still holds, so the sound stops at once
  // instead of playing out; writing may go on afterwards. Called on quit,
  // before PlayStop and Exit.
  virtual void Drop() = 0;
  // Holds the device's output (keeping what it holds where the device can)
  // or lets it go on. The caller does not Update while paused.
  virtual void Pause(bool paused) = 0;
  // Whether `frames` frames can be written now without waiting for the
  // device, so that a caller watching for keys can wait on the keys instead
  // of inside a write that lasts a whole fragment. True when the device
  // cannot tell.
  virtual bool HasRoomFor(uint32_t /*frames*/) { return true; }

  // The frames the last Update or UpdatePartial mixed, in the output
  // format, for level meters read after the mix; null before the first.
  const uint8_t* LastBlock() const { return lastBlock_; }
  uint32_t LastBlockFrames() const { return lastBlockFrames_; }

 protected:
  void KeepLastBlock(const uint8_t* block, uint32_t frames) {
    lastBlock_ = block;
    lastBlockFrames_ = frames;
  }

 private:
  const uint8_t* lastBlock_ = nullptr;
  uint32_t lastBlockFrames_ = 0;
};
