/*
 * Records what a replay engine asks of its driver. Operations append a line of text to the log
 * with the arguments as passed, and those that set up a voice also store the result in its state,
 * so a test can check either the sequence of calls or where they led. A negative voice is logged
 * but changes no state. Loaded samples stay in a list whose indices serve as handles.
 */
#include "tests/support/recording_driver.h"

#include <cstdio>

#include "input/qinput.h"
#include "mixer/flags.h"

namespace {

// Text beyond 255 characters is cut, as snprintf keeps one byte for the terminator. The values go
// straight into a variadic call, so their types must match the format.
std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

}  // namespace

int RecordingDriver::SampleLoad(QINPUT* stream, int length, int loopStart, int loopEnd,
                                unsigned flags) {
  // An empty sample is refused before the stream or the list is touched, so it uses up neither
  // data nor a handle.
  if (length <= 0) {
    Log(Format("SampleLoad %d %d %d %x -> -1", length, loopStart, loopEnd, flags));
    return -1;
  }
  LoadedSample sample{length, loopStart, loopEnd, flags, {}, true};
  // The length counts frames: 100 frames with SF_16BIT take 200 bytes from the stream.
  sample.bytes.resize(static_cast<size_t>(length) * ((flags & SF_16BIT) ? 2 : 1));
  stream->Read(sample.bytes.data(), static_cast<int>(sample.bytes.size()));
  samples.push_back(std::move(sample));
  const int handle = static_cast<int>(samples.size()) - 1;
  Log(Format("SampleLoad %d %d %d %x -> %d", length, loopStart, loopEnd, flags, handle));
  return handle;
}

void RecordingDriver::SampleUnload(int handle) {
  Log(Format("SampleUnload %d", handle));
  // The entry is marked, not erased, because erasing it would shift the handles of later samples.
  if (handle >= 0 && handle < static_cast<int>(samples.size())) samples[handle].loaded = false;
}

void RecordingDriver::SetTempo(int bpm) {
  // Only the low byte is kept, while the log shows the full value: 300 is stored as 44.
  tempo = bpm & 0xFF;
  Log(Format("SetTempo %d", bpm));
}

int RecordingDriver::AllocateVoice() {
  // The lowest free voice wins: with 0 and 2 taken, the next is 1. The second bound keeps the
  // search inside the array whatever voiceCount says.
  for (int v = 0; v < voiceCount && v < 128; v++) {
    if (!voices[v].allocated) {
      voices[v].allocated = true;
      Log(Format("AllocateVoice -> %d", v));
      return v;
    }
  }
  Log("AllocateVoice -> -1");
  return -1;
}

void RecordingDriver::ReleaseVoice(int voice) {
  Log(Format("ReleaseVoice %d", voice));
  if (voice >= 0) voices[voice].allocated = false;
}

void RecordingDriver::SetVoiceVolume(int voice, int volume) {
  Log(Format("SetVoiceVolume %d %d", voice, volume));
  if (voice >= 0) voices[voice].volume = volume & 0xFF;
}

void RecordingDriver::SetVoicePanning(int voice, int panning) {
  Log(Format("SetVoicePanning %d %d", voice, panning));
  if (voice >= 0) voices[voice].panning = panning & 0xFF;
}

void RecordingDriver::SetVoiceFrequency(int voice, unsigned frequency) {
  Log(Format("SetVoiceFrequency %d %u", voice, frequency));
  if (voice >= 0) voices[voice].frequency = frequency;
}

void RecordingDriver::SetVoiceFilter(int voice, int cutoff, int resonance) {
  Log(Format("SetVoiceFilter %d %d %d", voice, cutoff, resonance));
  if (voice >= 0) {
    voices[voice].cutoff = cutoff;
    voices[voice].resonance = resonance;
  }
}

void RecordingDriver::StartVoice(int voice, int sample, unsigned start, unsigned length,
                                 unsigned loopStart, unsigned loopEnd, unsigned sustainStart,
                                 unsigned sustainEnd, unsigned flags) {
  Log(Format("StartVoice %d %d %u %u %u %u %u %u %x", voice, sample, start, length, loopStart,
             loopEnd, sustainStart, sustainEnd, flags));
  if (voice < 0) return;
  VoiceState& v = voices[voice];
  v.active = true;
  v.sample = sample;
  v.start = start;
  v.length = length;
  v.flags = flags;
  // Counting shows a restart even when the voice was already active.
  v.starts++;
}

void RecordingDriver::StopVoice(int voice) {
  Log(Format("StopVoice %d", voice));
  if (voice < 0) return;
  voices[voice].active = false;
  voices[voice].stops++;
}

void RecordingDriver::QueueVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                                       unsigned loopEnd, unsigned flags) {
  // The voice state keeps its old sample, so a queued change shows only in the log.
  Log(Format("QueueVoiceSample %d %d %u %u %u %x", voice, sample, length, loopStart, loopEnd,
             flags));
}

void RecordingDriver::ChangeVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                                        unsigned loopEnd, unsigned flags) {
  Log(Format("ChangeVoiceSample %d %d %u %u %u %x", voice, sample, length, loopStart, loopEnd,
             flags));
  if (voice < 0) return;
  // Unlike StartVoice, this leaves active, start and the starts count alone.
  voices[voice].sample = sample;
  voices[voice].length = length;
  voices[voice].flags = flags;
}

int RecordingDriver::IsVoiceActive(int voice) {
  // Nothing is mixed, so a sample does not run out: the voice stays active until StopVoice.
  return voice >= 0 && voices[voice].active ? 1 : 0;
}

void RecordingDriver::KeyOnVoice(int voice) { Log(Format("KeyOnVoice %d", voice)); }

void RecordingDriver::KeyOffVoice(int voice) { Log(Format("KeyOffVoice %d", voice)); }

std::vector<std::string> RecordingDriver::TakeLog() {
  std::vector<std::string> taken;
  taken.swap(log);
  return taken;
}

std::vector<std::string> RecordingDriver::Lines(const std::string& operation) const {
  std::vector<std::string> found;
  // The added space stops "SetVoice" from matching "SetVoiceVolume 0 64"; the equality test
  // catches lines without arguments, such as "Init".
  for (const std::string& line : log)
    if (line.compare(0, operation.size() + 1, operation + " ") == 0 || line == operation)
      found.push_back(line);
  return found;
}
