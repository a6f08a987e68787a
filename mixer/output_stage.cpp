// QDRIVER_MIXER's output stage: cutting requests into chunks that never
// cross a tick, starting ticks, and converting the float mix to bytes.
#include <cstring>

#include "mixer/flags.h"
#include "mixer/mixer_math.h"
#include "mixer/output_convert.h"
#include "mixer/output_gain.h"
#include "mixer/qdriver_mixer.h"

uint32_t QDRIVER_MIXER::TickLength() const { return TickFrames(mixingRate, tempo_); }

uint32_t QDRIVER_MIXER::FramesToBytes(uint32_t frames) const {
  if (modeFlags & MODE_16BIT) frames <<= 1;
  if (modeFlags & MODE_STEREO) frames <<= 1;
  return frames;
}

uint32_t QDRIVER_MIXER::BytesToFrames(uint32_t bytes) const {
  if (modeFlags & MODE_16BIT) bytes >>= 1;
  if (modeFlags & MODE_STEREO) bytes >>= 1;
  return bytes;
}

int QDRIVER_MIXER::FillSilence(void* output, int bytes) const {
  if (output && bytes > 0) {
    std::memset(output, (modeFlags & MODE_16BIT) ? 0x00 : 0x80, static_cast<size_t>(bytes));
  }
  return bytes;
}

int QDRIVER_MIXER::FillBytes(void* output, int bytes) {
  if (bytes <= 0) return 0;
  const uint32_t frames = BytesToFrames(static_cast<uint32_t>(bytes));
  FillFrames(output, frames);
  return static_cast<int>(FramesToBytes(frames));
}

void QDRIVER_MIXER::FillFrames(void* output, uint32_t frames) {
  auto* out = static_cast<uint8_t*>(output);
  while (frames > 0) {
    if (tickRemaining_ == 0) StartTick();
    // The first frame of a tick begun ahead is a run apart at the head of a
    // chunk that ends where it would have ended after that frame alone.
    const uint32_t apart = tickBegunAhead_ ? 1 : 0;
    tickBegunAhead_ = false;
    // The mode may change after PlayStart; the buffer must hold a chunk anyway.
    const uint32_t bufferLimit =
        (modeFlags & MODE_STEREO) ? kMixBufferValues / 2 : kMixBufferValues;
    uint32_t n = (frames < tickRemaining_ ? frames : tickRemaining_) - apart;
    if (n > static_cast<uint32_t>(chunkLimit_)) n = static_cast<uint32_t>(chunkLimit_);
    if (n > bufferLimit) n = bufferLimit;
    n += apart;
    runBreak_ = apart;
    MixChunk(out, n);
    runBreak_ = 0;
    tickRemaining_ -= n;
    frames -= n;
    if (out) out += FramesToBytes(n);
  }
}

void QDRIVER_MIXER::DiscardTick() {
  tickRemaining_ = 0;
  tickBegunAhead_ = false;
}

void QDRIVER_MIXER::BeginTick() {
  StartTick();
  tickBegunAhead_ = true;
}

void QDRIVER_MIXER::StartTick() {
  const unsigned used = UsedVoices();
  const bool noclick = (modeFlags & MODE_NOCLICK) != 0;
  if (noclick) {
    // Only a voice that plays can leave a sound to fade out.
    for (unsigned i = 0; i < used; ++i) {
      if (voices_[i].active) {
        fadeVoices_[i] = voices_[i];
      } else {
        fadeVoices_[i].active = 0;
      }
    }
  }
  OnTick();
  // The song's Tick may have changed anything, the voice count included.
  const unsigned voices = UsedVoices();
  const unsigned gainFor = gainVoices != 0 ? gainVoices : voices;
  const bool sixteenBit = (modeFlags & MODE_16BIT) != 0;
  if (gainFor != gainVoices_ || amplification != gainAmplification_ ||
      sixteenBit != gainSixteenBit_) {
    masterGain_ = ComputeMasterGain(gainFor, amplification, sixteenBit);
    gainVoices_ = gainFor;
    gainAmplification_ = amplification;
    gainSixteenBit_ = sixteenBit;
  }
  tickRemaining_ = TickLength();
  for (unsigned i = 0; i < voices; ++i) {
    if (noclick) {
      MIXER_VOICE& fade = fadeVoices_[i];
      const MIXER_VOICE& voice = voices_[i];
      // A voice cut or restarted by this tick plays its old sound out,
      // ramping down to silence from where it was.
      if (i < used && fade.active && (voice.startPending || !voice.active)) {
        fade.volume = 0;
        SetUpVoice(fade);
      } else {
        fade.active = 0;
      }
    }
    SetUpVoice(voices_[i]);
  }
}

void QDRIVER_MIXER::MixChunk(void* output, uint32_t frames) {
  const bool stereo = (modeFlags & MODE_STEREO) != 0;
  const uint32_t values = stereo ? 2 * frames : frames;
  std::memset(mixBuffer_, 0, values * sizeof(float));
  const unsigned used = UsedVoices();
  // The voices that play, in the order they are added: sounds fading out first.
  MIXER_VOICE* playing[2 * kMaxVoices];
  unsigned count = 0;
  if (modeFlags & MODE_NOCLICK) {
    for (unsigned i = 0; i < used; ++i) {
      MIXER_VOICE& fade = fadeVoices_[i];
      if (fade.active && fade.rampCount != 0) playing[count++] = &fade;
    }
  }
  for (unsigned i = 0; i < used; ++i) {
    if (voices_[i].active) playing[count++] = &voices_[i];
  }
  MixVoices(playing, count, frames);
  // Once a chunk: at the usual gain of 1 the mix reaches the conversion as
  // it always has.
  if (outputGain_ != 1.0f) ScaleValues(mixBuffer_, values, outputGain_);
  if (modeFlags & MODE_MEASURE) {
    peak_ = MeasurePeak(mixBuffer_, values, peak_);
  } else if (output == nullptr) {
    // Nothing to write to: the mix only advanced the song.
  } else if (modeFlags & MODE_16BIT) {
    ConvertTo16Bit(mixBuffer_, values, static_cast<uint8_t*>(output));
  } else {
    ConvertTo8Bit(mixBuffer_, values, static_cast<uint8_t*>(output));
  }
}
