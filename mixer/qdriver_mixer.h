// QDRIVER_MIXER: the software implementation of the whole voice interface.
// Up to 256 voices play from 256 sample slots into a 32-bit float buffer;
// settings the engines make are read only at tick starts.
#pragma once

#include <climits>
#include <cstdint>

#include "mixer/qdriver.h"
#include "mixer/sample_reader.h"

class QDRIVER_MIXER;

constexpr int kMaxVoices = 256;
constexpr int kSampleSlots = 256;
constexpr int kMixBufferValues = 8192;

// One voice of the table. Positions and lengths count sample frames.
struct MIXER_VOICE {
  QDRIVER_MIXER* owner;
  int sampleHandle;
  int keyHeld;
  int looping;
  int backwards;
  int pingPong;
  // How far before its loop end a ping-pong loop turns: 0, or 1 with
  // SF_TRACKER_PING_PONG, which plays the last frame once each way.
  double turnBefore;
  uint16_t mixFlags;  // copy of flags read by the mixing code
  uint8_t allocated;
  uint8_t startPending;
  uint8_t active;
  uint32_t start;
  uint32_t length;
  uint32_t activeLoopStart;
  uint32_t activeLoopEnd;
  uint16_t flags;
  uint32_t loopStart;
  uint32_t loopEnd;
  uint32_t sustainStart;
  uint32_t sustainEnd;
  uint32_t frequency;
  uint8_t volume;
  uint8_t panning;
  double position;
  double step;
  float targetLeft;
  float targetRight;
  uint16_t rampCount;
  float currentLeft;
  float currentRight;
  float gainStepLeft;
  float gainStepRight;
  float y1;
  float y2;
  float a;
  float b;
  float c;
  uint8_t cutoff;
  uint8_t resonance;
  uint8_t filterOn;  // decided at the tick start with the coefficients
  // The sample QueueVoiceSample gave, taken up where the current pass ends.
  uint8_t swapPending;
  int swapHandle;
  uint32_t swapLength;
  uint32_t swapLoopStart;
  uint32_t swapLoopEnd;
  uint16_t swapFlags;
};

// Chunks up to this many frames mix their filtered voices in groups of up
// to kFilterGroup.
constexpr uint32_t kStagedFrames = 4096;
constexpr unsigned kFilterGroup = 4;

// A filtered voice's chunk between the two halves of its kernels: the
// values of its runs one after the other, where each run ends among them,
// and the voice as it was before the fetch, so that the add can follow the
// same runs again.
struct FILTER_STAGE {
  float values[kStagedFrames];
  uint16_t runEnds[kStagedFrames];
  uint32_t count;
  uint32_t runs;
  MIXER_VOICE voice;
  float y1;  // the filter's history after the chunk
  float y2;
};

// Where MixRuns sends a voice's runs.
struct RUN_PASS {
  unsigned part;       // a KERNEL_PART
  float* values;       // the runs' values, one after the other; null: the kernels' scratch
  uint16_t* runEnds;   // where each run ends among them, when wanted
  uint32_t used;       // values so far
  uint32_t runs;
};

// A converted sample: length frames plus the guard samples, signed 8- or
// 16-bit in host order.
struct SAMPLE_SLOT {
  void* data;
  uint32_t length;
  bool is16Bit;
};

class QDRIVER_MIXER : public QDRIVER {
 public:
  QDRIVER_MIXER();
  ~QDRIVER_MIXER() override;

  void Init() override;
  void Exit() override;
  void PlayStart() override;
  void PlayStop() override;
  void Update() override;
  int SampleLoad(QINPUT* stream, int length, int loopStart, int loopEnd,
                 unsigned flags) override;
  void SampleUnload(int handle) override;
  int GetTempo() override;
  void SetTempo(int bpm) override;
  int AllocateVoice() override;
  void ReleaseVoice(int voice) override;
  void SetVoiceVolume(int voice, int volume) override;
  void SetVoicePanning(int voice, int panning) override;
  void SetVoiceFrequency(int voice, unsigned frequency) override;
  void SetVoiceFilter(int voice, int cutoff, int resonance) override;
  void StartVoice(int voice, int sample, unsigned start, unsigned length, unsigned loopStart,
                  unsigned loopEnd, unsigned sustainStart, unsigned sustainEnd,
                  unsigned flags) override;
  void StopVoice(int voice) override;
  void QueueVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                        unsigned loopEnd, unsigned flags) override;
  void ChangeVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                         unsigned loopEnd, unsigned flags) override;
  int IsVoiceActive(int voice) override;
  void KeyOnVoice(int voice) override;
  void KeyOffVoice(int voice) override;

  // Output stage. FillFrames produces `frames` frames at output (nothing is
  // written in measure mode, and output may then be null), running ticks as
  // they fall due. 16-bit output is signed little-endian, 8-bit unsigned.
  void FillFrames(void* output, uint32_t frames);
  // The same for a byte count; returns the bytes produced.
  int FillBytes(void* output, int bytes);
  uint32_t FramesToBytes(uint32_t frames) const;
  uint32_t BytesToFrames(uint32_t bytes) const;
  // Silence for the current output format; returns the byte count.
  int FillSilence(void* output, int bytes) const;
  // Runs the next tick now, before any of its frames is mixed, so that the
  // caller can see what it did first (a render stops on a song that has
  // finished). The tick's first frame is then a run of its own in every
  // voice, mixed in one chunk with the frames after it: renders have always
  // rounded the voices' positions there.
  void BeginTick();
  // Drops what is left of the current tick, so that the next frame starts a
  // new one: after the song has been moved by running its ticks directly.
  void DiscardTick();
  // Whether the tick begun last has not had its first frame mixed yet.
  bool TickBegunAhead() const { return tickBegunAhead_; }

  // The listener's volume as a factor on the finished mix (1: none).
  void SetOutputGain(float gain) { outputGain_ = gain; }
  float OutputGain() const { return outputGain_; }

  float Peak() const { return peak_; }
  float MasterGain() const { return masterGain_; }
  uint32_t TickRemaining() const { return tickRemaining_; }
  const MIXER_VOICE& Voice(int voice) const { return voices_[voice]; }
  const MIXER_VOICE& FadeOutVoice(int voice) const { return fadeVoices_[voice]; }
  const SAMPLE_SLOT& Sample(int handle) const { return samples_[handle]; }
  // Frames per tick at the current rate and tempo (never 0).
  uint32_t TickLength() const;
  // Whether filtered voices are mixed in groups (the default), for
  // comparisons and benchmarks: the output is the same either way.
  void GroupFilteredVoices(bool on) { groupFilters_ = on; }

 private:
  // A voice handle that may index the table, or null.
  MIXER_VOICE* VoiceAt(int voice);
  // Voices in use: the voice count, never more than the table holds.
  unsigned UsedVoices() const;
  void StartTick();
  void MixChunk(void* output, uint32_t frames);
  void SetUpVoice(MIXER_VOICE& voice);
  void SetUpTrackerFilter(MIXER_VOICE& voice, bool started, uint32_t rate);
  void MixVoice(MIXER_VOICE& voice, float* output, uint32_t frames);
  void MixRuns(MIXER_VOICE& voice, float* output, uint32_t frames, RUN_PASS& pass);
  // MixRuns on one sample: returns the frames left when the voice takes up
  // its queued sample, 0 otherwise.
  uint32_t MixSampleRuns(MIXER_VOICE& voice, float* output, uint32_t frames, RUN_PASS& pass,
                         uint32_t& toBreak);
  // The voices that play this chunk, in mixing order; filtered ones in
  // groups where they can be.
  void MixVoices(MIXER_VOICE* const* playing, unsigned count, uint32_t frames);
  void StageFilteredVoice(MIXER_VOICE& voice, uint32_t frames, FILTER_STAGE& stage);
  void AddStagedVoice(MIXER_VOICE& voice, uint32_t frames, FILTER_STAGE& stage);
  // A filtered voice with SF_TRACKER_FILTER, whose filter clips.
  void MixClippedFilterVoice(MIXER_VOICE& voice, uint32_t frames);
  // The slot a voice plays from, or null when it is out of range or empty.
  const SAMPLE_SLOT* SlotFor(const MIXER_VOICE& voice) const;

  SAMPLE_READER reader_;
  // Room for a whole chunk and the first frame of a tick begun ahead.
  float mixBuffer_[kMixBufferValues + 2];
  float scratch_[kMixBufferValues + 2];
  FILTER_STAGE stages_[kFilterGroup];
  bool groupFilters_ = true;
  MIXER_VOICE voices_[kMaxVoices];
  MIXER_VOICE fadeVoices_[kMaxVoices];
  SAMPLE_SLOT samples_[kSampleSlots];
  uint32_t tickRemaining_ = 0;
  bool tickBegunAhead_ = false;
  // Frames from the chunk's start at which every voice's run ends (0: none).
  uint32_t runBreak_ = 0;
  uint8_t tempo_ = 125;
  int chunkLimit_ = 4096;
  float masterGain_ = 1.0f;
  float outputGain_ = 1.0f;
  // What masterGain_ was computed from: its power is worth recomputing only
  // when the voice count or the settings change, not on every tick.
  unsigned gainVoices_ = UINT_MAX;
  unsigned gainAmplification_ = 0;
  bool gainSixteenBit_ = false;
  float peak_ = 0.0f;
};
