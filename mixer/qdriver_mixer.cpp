/*
 * Keeps a tempo and answers every other call with a fixed value or its own argument, so no voice
 * is handed out, no sound is mixed and no output buffer is written.
 */
#include "mixer/qdriver_mixer.h"

// Placeholder: being written.
QDRIVER_MIXER::QDRIVER_MIXER() {}
QDRIVER_MIXER::~QDRIVER_MIXER() {}
void QDRIVER_MIXER::Init() {}
void QDRIVER_MIXER::Exit() {}
void QDRIVER_MIXER::PlayStart() {}
void QDRIVER_MIXER::PlayStop() {}
void QDRIVER_MIXER::Update() {}
int QDRIVER_MIXER::GetTempo() { return tempo_; }
// Only the low eight bits are kept, so GetTempo returns 44 after a call with 300.
void QDRIVER_MIXER::SetTempo(int bpm) { tempo_ = static_cast<uint8_t>(bpm); }
// -1 is the interface's handle for none, which voice operations ignore.
int QDRIVER_MIXER::AllocateVoice() { return -1; }
void QDRIVER_MIXER::ReleaseVoice(int) {}
void QDRIVER_MIXER::SetVoiceVolume(int, int) {}
void QDRIVER_MIXER::SetVoicePanning(int, int) {}
void QDRIVER_MIXER::SetVoiceFrequency(int, unsigned) {}
void QDRIVER_MIXER::SetVoiceFilter(int, int, int) {}
void QDRIVER_MIXER::StartVoice(int, int, unsigned, unsigned, unsigned, unsigned, unsigned, unsigned,
                               unsigned) {}
void QDRIVER_MIXER::StopVoice(int) {}
int QDRIVER_MIXER::IsVoiceActive(int) { return 0; }
void QDRIVER_MIXER::KeyOnVoice(int) {}
void QDRIVER_MIXER::KeyOffVoice(int) {}
void QDRIVER_MIXER::FillFrames(void*, uint32_t) {}
int QDRIVER_MIXER::FillBytes(void*, int) { return 0; }
// Counts one byte to a frame, so this and BytesToFrames undo each other.
uint32_t QDRIVER_MIXER::FramesToBytes(uint32_t frames) const { return frames; }
uint32_t QDRIVER_MIXER::BytesToFrames(uint32_t bytes) const { return bytes; }
int QDRIVER_MIXER::FillSilence(void*, int bytes) const { return bytes; }
// Not 0, as the header promises callers.
uint32_t QDRIVER_MIXER::TickLength() const { return 1; }
void QDRIVER_MIXER::StartTick() {}
void QDRIVER_MIXER::MixChunk(void*, uint32_t) {}
