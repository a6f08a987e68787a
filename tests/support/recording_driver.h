// A QDRIVER test double for the replay engines: it logs every voice, tempo
// and sample operation as a line of text ("StartVoice 0 1 0 100 0 0 0 0 402")
// and keeps the voice settings it was given, without mixing anything.
// SampleLoad consumes plain stored data (length bytes, or 2 x length for
// SF_16BIT) as the real driver does, so loaders see the same stream.
#pragma once

#include <string>
#include <vector>

#include "mixer/qdriver.h"

class RecordingDriver : public QDRIVER {
 public:
  struct VoiceState {
    bool allocated = false;
    bool active = false;
    int volume = 0;
    int panning = 0;
    unsigned frequency = 0;
    int cutoff = 127;
    int resonance = 0;
    int sample = -1;
    unsigned start = 0;
    unsigned length = 0;
    unsigned flags = 0;
    // StartVoice and StopVoice calls so far, so a harness can tell what a
    // tick did to the voice without reading the log.
    int starts = 0;
    int stops = 0;
  };

  explicit RecordingDriver(int voices = 128) { voiceCount = static_cast<uint16_t>(voices); }

  void Init() override { Log("Init"); }
  void Exit() override { Log("Exit"); }
  void PlayStart() override { Log("PlayStart"); }
  void PlayStop() override { Log("PlayStop"); }
  void Update() override { OnTick(); }
  int SampleLoad(QINPUT* stream, int length, int loopStart, int loopEnd,
                 unsigned flags) override;
  void SampleUnload(int handle) override;
  int GetTempo() override { return tempo; }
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

  // The lines logged since the last call, then forgotten.
  std::vector<std::string> TakeLog();
  // Only the lines that start with the given operation name.
  std::vector<std::string> Lines(const std::string& operation) const;
  void ClearLog() { log.clear(); }

  std::vector<std::string> log;
  VoiceState voices[128];
  int tempo = 0;
  struct LoadedSample {
    int length, loopStart, loopEnd;
    unsigned flags;
    std::vector<unsigned char> bytes;
    bool loaded;
  };
  std::vector<LoadedSample> samples;

 private:
  void Log(const std::string& line) { log.push_back(line); }
};
