// QDRIVER: the voice, sample and output interface all replay engines play
// through. Voices (0 .. voice count - 1) and samples (0..255) are integer
// handles; -1 means none and every voice operation ignores a negative handle.
// Volume and panning are 0..255 (panning 0 left, 128 middle, 255 right),
// frequencies in Hz, filter cutoff and resonance 0..127.
#pragma once

#include <cstdint>

class QINPUT;

// Called with the driver's tick context, which is what the hook ticks.
using TickHookFunction = void (*)(void* context);

class QDRIVER {
 public:
  // Runs the tick hook; the mixer calls it at the start of every tick.
  virtual void OnTick() {
    if (tickHook) tickHook(tickContext);
  }
  virtual ~QDRIVER() = default;

  virtual void Init() = 0;
  virtual void Exit() = 0;
  virtual void PlayStart() = 0;
  virtual void PlayStop() = 0;
  virtual void Update() = 0;
  virtual int SampleLoad(QINPUT* stream, int length, int loopStart, int loopEnd,
                         unsigned flags) = 0;
  virtual void SampleUnload(int handle) = 0;
  virtual int GetTempo() = 0;
  virtual void SetTempo(int bpm) = 0;
  virtual int AllocateVoice() = 0;
  virtual void ReleaseVoice(int voice) = 0;
  virtual void SetVoiceVolume(int voice, int volume) = 0;
  virtual void SetVoicePanning(int voice, int panning) = 0;
  virtual void SetVoiceFrequency(int voice, unsigned frequency) = 0;
  virtual void SetVoiceFilter(int voice, int cutoff, int resonance) = 0;
  virtual void StartVoice(int voice, int sample, unsigned start, unsigned length,
                          unsigned loopStart, unsigned loopEnd, unsigned sustainStart,
                          unsigned sustainEnd, unsigned flags) = 0;
  virtual void StopVoice(int voice) = 0;
  // Hands a playing voice the sample it goes on with where its current pass
  // ends (its loop end, or its end without a loop), as the Amiga's sound
  // chip takes a new sample: the voice then plays that sample's loop, and a
  // sample without a loop (or sample -1) ends the sound there. A start or a
  // stop drops it. Drivers that cannot do this keep the current sample.
  virtual void QueueVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                                unsigned loopEnd, unsigned flags) {
    (void)voice, (void)sample, (void)length, (void)loopStart, (void)loopEnd, (void)flags;
  }
  // Puts another sample under a playing voice at the position it has
  // reached, as Scream Tracker did on a Sound Blaster: the voice goes on in
  // the new sample (and its loop), or stops if it is past the new sample's
  // end (its loop end when it loops). Drivers that cannot do this keep the
  // current sample.
  virtual void ChangeVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                                 unsigned loopEnd, unsigned flags) {
    (void)voice, (void)sample, (void)length, (void)loopStart, (void)loopEnd, (void)flags;
  }
  virtual int IsVoiceActive(int voice) = 0;
  virtual void KeyOnVoice(int voice) = 0;
  virtual void KeyOffVoice(int voice) = 0;

  // What runs at the start of every tick, usually a song's Tick
  // (HookTicks in module/qmodule.h).
  TickHookFunction tickHook = nullptr;
  void* tickContext = nullptr;
  // Configuration, filled in by the front end before Init.
  uint32_t mixingRate = 44100;
  uint16_t modeFlags = 0;
  uint16_t voiceCount = 0;
  // The voice count the master gain is worked out for, when a song keeps
  // more voices than it has channels (0: voiceCount); more voices for the
  // notes left sounding need not make the whole song quieter.
  uint16_t gainVoices = 0;
  uint16_t amplification = 100;  // percent
  // Voices below this frequency (Hz) stop at their next tick; 0 lets every
  // voice sound, as the trackers did.
  uint32_t lowestFrequency = 1000;
};
