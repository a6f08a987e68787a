#include "device/qdriver_alsa.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "device/device_failure.h"
#include "device/ranged_setting.h"
#include "input/fatal.h"
#include "mixer/flags.h"

namespace {

// One Update mixes one period, within these bounds: tiny periods would cost
// a call per handful of frames, huge ones would make the caller wait long
// between looks at the keyboard. Writes of other sizes are fine for ALSA.
constexpr unsigned long kMinBlockFrames = 16;
constexpr unsigned long kMaxBlockFrames = 16384;
// Underruns recovered within one block before the rest of it is given up,
// so a PCM that keeps failing cannot hold the caller in a loop.
constexpr int kRecoveriesPerBlock = 4;

}  // namespace

unsigned AlsaBufferMilliseconds(const char* text, std::string* warnings) {
  return static_cast<unsigned>(
      RangedSetting({"TARVEX_ALSA_BUFFER_MS", 10, 2000, kAlsaBufferMilliseconds}, text, warnings));
}

QDRIVER_ALSA::QDRIVER_ALSA(std::string pcm, std::unique_ptr<ALSA_CALLS> calls)
    : pcm_(std::move(pcm)), calls_(std::move(calls)) {}

QDRIVER_ALSA::~QDRIVER_ALSA() { std::free(outputBuffer_); }

void QDRIVER_ALSA::Init() {
  // Read first, so that a setting out of range is said also where the PCM
  // cannot be opened.
  std::string warnings;
  unsigned buffer = AlsaBufferMilliseconds(std::getenv("TARVEX_ALSA_BUFFER_MS"), &warnings) * 1000;
  std::fputs(warnings.c_str(), stderr);

  const char* name = pcm_.c_str();
  int error = calls_->Open(name);
  if (error < 0) FatalFormatted("Cannot open ALSA device '%s': %s", name, calls_->Describe(error));
  open_ = true;
  ALSA_REQUEST request{(modeFlags & MODE_16BIT) != 0, modeFlags & MODE_STEREO ? 2u : 1u,
                       mixingRate, buffer, buffer / kAlsaPeriodsPerBuffer};
  const char* step = "hardware parameters";
  error = calls_->Configure(request, &grant_, &step);
  if (error >= 0 && (grant_.rate == 0 || grant_.periodFrames == 0)) {
    step = grant_.rate == 0 ? "rate" : "period size";
    error = -EINVAL;
  }
  if (error < 0)
    FatalFormatted("Cannot configure ALSA device '%s' (%s): %s", name, step,
                   calls_->Describe(error));

  unsigned long block = grant_.periodFrames;
  if (block < kMinBlockFrames) block = kMinBlockFrames;
  if (block > kMaxBlockFrames) block = kMaxBlockFrames;
  blockFrames_ = static_cast<uint32_t>(block);
  mixingRate = grant_.rate;

  outputBuffer_ = static_cast<uint8_t*>(std::malloc(FramesToBytes(blockFrames_)));
  if (!outputBuffer_) Fatal("Couldn't allocate sound buffer");

  QDRIVER_MIXER::Init();
}

void QDRIVER_ALSA::CloseDevice() {
  if (!open_) return;
  // A paused PCM would never play out what it holds.
  if (paused_)
    calls_->Drop();
  else
    calls_->Drain();
  calls_->Close();
  open_ = paused_ = pausedByDrop_ = false;
}

void QDRIVER_ALSA::Exit() {
  CloseDevice();
  std::free(outputBuffer_);
  outputBuffer_ = nullptr;
  QDRIVER_MIXER::Exit();
}

void QDRIVER_ALSA::WriteAll(const uint8_t* data, uint32_t frames) {
  int recoveries = 0;
  while (frames > 0) {
    long written = calls_->Write(data, frames);
    if (written < 0) {
      int error = static_cast<int>(written);
      if (calls_->Recover(error) < 0)
        FatalFormatted("ALSA device '%s' failed: %s", pcm_.c_str(), calls_->Describe(error));
      if (++recoveries > kRecoveriesPerBlock) return;
      continue;
    }
    // Nothing taken: leave the rest, the next block goes on.
    if (written == 0) return;
    uint32_t taken = written > static_cast<long>(frames) ? frames : static_cast<uint32_t>(written);
    data += FramesToBytes(taken);
    frames -= taken;
  }
}

void QDRIVER_ALSA::Update() {
  FillFrames(outputBuffer_, blockFrames_);
  KeepLastBlock(outputBuffer_, blockFrames_);
  WriteAll(outputBuffer_, blockFrames_);
}

void QDRIVER_ALSA::UpdatePartial(uint32_t frames) {
  if (frames > blockFrames_) frames = blockFrames_;
  FillFrames(outputBuffer_, frames);
  KeepLastBlock(outputBuffer_, frames);
  WriteAll(outputBuffer_, frames);
}

// Prepared again at once, so writing may go on.
void QDRIVER_ALSA::Drop() {
  if (!open_) return;
  calls_->Drop();
  calls_->Prepare();
  paused_ = pausedByDrop_ = false;
}

// A PCM that cannot pause (or is not running yet) drops what it holds: the
// pause is heard at once and at most the buffer's 100 ms are lost.
void QDRIVER_ALSA::Pause(bool paused) {
  if (!open_ || paused == paused_) return;
  if (paused) {
    pausedByDrop_ = !(grant_.canPause && calls_->Pause(true) >= 0);
    if (pausedByDrop_) calls_->Drop();
  } else if (pausedByDrop_) {
    calls_->Prepare();
  } else if (calls_->Pause(false) < 0) {
    calls_->Drop();
    calls_->Prepare();
  }
  paused_ = paused;
}
