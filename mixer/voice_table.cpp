// QDRIVER_MIXER's voice table: allocation and the settings the replay
// engines make between ticks. The mixer reads them at the next tick start.
#include "mixer/qdriver_mixer.h"

#include <cstring>

#include "mixer/flags.h"

QDRIVER_MIXER::QDRIVER_MIXER() {
  std::memset(voices_, 0, sizeof voices_);
  std::memset(fadeVoices_, 0, sizeof fadeVoices_);
  for (SAMPLE_SLOT& slot : samples_) slot = SAMPLE_SLOT{nullptr, 0, false};
}

QDRIVER_MIXER::~QDRIVER_MIXER() = default;

MIXER_VOICE* QDRIVER_MIXER::VoiceAt(int voice) {
  // Engines only pass handles they were given, but the table must never be
  // indexed outside itself whatever a song does.
  if (voice < 0 || voice >= kMaxVoices) return nullptr;
  return &voices_[voice];
}

unsigned QDRIVER_MIXER::UsedVoices() const {
  return voiceCount > kMaxVoices ? kMaxVoices : voiceCount;
}

void QDRIVER_MIXER::Init() {
  peak_ = 0.0f;
  // Slots are owned by the songs that loaded them; nothing is freed here.
  for (SAMPLE_SLOT& slot : samples_) slot = SAMPLE_SLOT{nullptr, 0, false};
}

void QDRIVER_MIXER::Exit() {}

void QDRIVER_MIXER::PlayStart() {
  if (voiceCount > kMaxVoices) voiceCount = kMaxVoices;
  for (unsigned i = 0; i < voiceCount; ++i) {
    MIXER_VOICE& voice = voices_[i];
    voice.owner = this;
    voice.allocated = 0;
    voice.startPending = 0;
    voice.active = 0;
    voice.volume = 0;
    voice.sampleHandle = 0;
    voice.keyHeld = 0;
    voice.rampCount = 0;
    voice.y1 = 0.0f;
    voice.y2 = 0.0f;
    voice.cutoff = 127;
    voice.resonance = 0;
    voice.swapPending = 0;
    fadeVoices_[i] = voice;
  }
  chunkLimit_ = (modeFlags & MODE_STEREO) ? kMixBufferValues / 2 : kMixBufferValues;
  // Volume ramps need interpolated reads to fade without steps.
  if (modeFlags & MODE_NOCLICK) modeFlags |= MODE_INTERPOLATE;
  tickRemaining_ = 0;
  tickBegunAhead_ = false;
}

void QDRIVER_MIXER::PlayStop() {}

void QDRIVER_MIXER::Update() {
  // One 4096-byte block's worth. Without an output buffer only measure mode
  // makes sense here; otherwise the song simply advances by that much.
  uint32_t frames = (modeFlags & MODE_16BIT) ? 2048 : 4096;
  if (modeFlags & MODE_STEREO) frames /= 2;
  FillFrames(nullptr, frames);
}

int QDRIVER_MIXER::GetTempo() { return tempo_; }

void QDRIVER_MIXER::SetTempo(int bpm) { tempo_ = static_cast<uint8_t>(bpm & 0xFF); }

int QDRIVER_MIXER::AllocateVoice() {
  const unsigned used = UsedVoices();
  for (unsigned i = 0; i < used; ++i) {
    if (!voices_[i].allocated) {
      voices_[i].allocated = 1;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void QDRIVER_MIXER::ReleaseVoice(int voice) {
  if (MIXER_VOICE* v = VoiceAt(voice)) v->allocated = 0;
}

void QDRIVER_MIXER::SetVoiceVolume(int voice, int volume) {
  if (MIXER_VOICE* v = VoiceAt(voice)) v->volume = static_cast<uint8_t>(volume & 0xFF);
}

void QDRIVER_MIXER::SetVoicePanning(int voice, int panning) {
  if (MIXER_VOICE* v = VoiceAt(voice)) v->panning = static_cast<uint8_t>(panning & 0xFF);
}

void QDRIVER_MIXER::SetVoiceFrequency(int voice, unsigned frequency) {
  if (MIXER_VOICE* v = VoiceAt(voice)) v->frequency = frequency;
}

void QDRIVER_MIXER::SetVoiceFilter(int voice, int cutoff, int resonance) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v) return;
  const uint8_t c = static_cast<uint8_t>(cutoff & 0xFF);
  const uint8_t r = static_cast<uint8_t>(resonance & 0xFF);
  v->cutoff = c > 127 ? 127 : c;
  v->resonance = r > 127 ? 127 : r;
}

void QDRIVER_MIXER::StartVoice(int voice, int sample, unsigned start, unsigned length,
                               unsigned loopStart, unsigned loopEnd, unsigned sustainStart,
                               unsigned sustainEnd, unsigned flags) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v || sample < 0 || start >= length) return;
  if ((flags & SF_LOOP) && loopEnd > length) loopEnd = length;
  v->flags = static_cast<uint16_t>(flags);
  v->mixFlags = static_cast<uint16_t>(flags);
  v->turnBefore = (flags & SF_TRACKER_PING_PONG) ? 1.0 : 0.0;
  v->loopStart = loopStart;
  v->loopEnd = loopEnd;
  v->sustainStart = sustainStart;
  v->sustainEnd = sustainEnd;
  v->sampleHandle = sample;
  v->start = start;
  v->length = length;
  v->startPending = 1;
  v->swapPending = 0;
  v->keyHeld = 0;
  KeyOnVoice(voice);
}

void QDRIVER_MIXER::StopVoice(int voice) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v) return;
  v->startPending = 0;
  v->active = 0;
  v->swapPending = 0;
}

void QDRIVER_MIXER::QueueVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                                     unsigned loopEnd, unsigned flags) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v) return;
  // Without a loop inside the sample the sound simply ends with the pass.
  const bool loops = sample >= 0 && (flags & SF_LOOP) && loopStart < loopEnd && loopEnd <= length;
  v->swapPending = 1;
  v->swapHandle = loops ? sample : -1;
  v->swapLength = length;
  v->swapLoopStart = loopStart;
  v->swapLoopEnd = loopEnd;
  v->swapFlags = static_cast<uint16_t>(flags);
}

int QDRIVER_MIXER::IsVoiceActive(int voice) {
  const MIXER_VOICE* v = VoiceAt(voice);
  return v && v->active ? 1 : 0;
}

namespace {

// Puts a loop in force; the direction is left as it is.
void UseLoop(MIXER_VOICE& voice, uint32_t start, uint32_t end, unsigned bidi) {
  voice.looping = 1;
  voice.pingPong = bidi ? 1 : 0;
  voice.activeLoopStart = start;
  voice.activeLoopEnd = end;
}

}  // namespace

void QDRIVER_MIXER::ChangeVoiceSample(int voice, int sample, unsigned length, unsigned loopStart,
                                      unsigned loopEnd, unsigned flags) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v || sample < 0) return;
  if ((flags & SF_LOOP) && loopEnd > length) loopEnd = length;
  const bool loops = (flags & SF_LOOP) && loopStart < loopEnd;
  v->sampleHandle = sample;
  v->length = length;
  v->loopStart = loopStart;
  v->loopEnd = loopEnd;
  v->flags = static_cast<uint16_t>(flags);
  v->mixFlags = static_cast<uint16_t>(flags);
  v->swapPending = 0;
  if (loops)
    UseLoop(*v, loopStart, loopEnd, flags & SF_BIDI);
  else
    v->looping = 0;
  // A start still to come begins in the new sample as it is.
  if (v->startPending || !v->active) return;
  if (v->position >= static_cast<double>(loops ? loopEnd : length)) {
    v->position = 0.0;
    v->active = 0;
  }
}

void QDRIVER_MIXER::KeyOnVoice(int voice) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v || v->keyHeld) return;
  v->backwards = 0;
  if (v->flags & SF_SUSTAIN) {
    UseLoop(*v, v->sustainStart, v->sustainEnd, v->flags & SF_SUSTAIN_BIDI);
  } else if (v->flags & SF_LOOP) {
    UseLoop(*v, v->loopStart, v->loopEnd, v->flags & SF_BIDI);
  } else {
    v->looping = 0;
    v->pingPong = 0;
  }
  v->keyHeld = 1;
}

void QDRIVER_MIXER::KeyOffVoice(int voice) {
  MIXER_VOICE* v = VoiceAt(voice);
  if (!v || !v->keyHeld) return;
  if (v->flags & SF_SUSTAIN) v->backwards = 0;
  if (v->flags & SF_LOOP) {
    UseLoop(*v, v->loopStart, v->loopEnd, v->flags & SF_BIDI);  // direction kept
  } else {
    // Plays on to the end of the sample.
    v->looping = 0;
    v->pingPong = 0;
    v->backwards = 0;
  }
  v->keyHeld = 0;
}

const SAMPLE_SLOT* QDRIVER_MIXER::SlotFor(const MIXER_VOICE& voice) const {
  if (voice.sampleHandle < 0 || voice.sampleHandle >= kSampleSlots) return nullptr;
  const SAMPLE_SLOT& slot = samples_[voice.sampleHandle];
  return slot.data ? &slot : nullptr;
}
