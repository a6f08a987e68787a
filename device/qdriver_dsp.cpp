#include "device/qdriver_dsp.h"

#include <linux/soundcard.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/alsa_calls.h"
#include "device/device_failure.h"
#include "device/fragment_request.h"
#include "input/fatal.h"
#include "mixer/flags.h"

static_assert(SNDCTL_DSP_SETFRAGMENT == 0xC004500A);
static_assert(SNDCTL_DSP_SETFMT == 0xC0045005);
static_assert(SNDCTL_DSP_STEREO == 0xC0045003);
static_assert(SNDCTL_DSP_SPEED == 0xC0045002);
static_assert(SNDCTL_DSP_GETBLKSIZE == 0xC0045004);
static_assert(AFMT_S16_LE == 16 && AFMT_U8 == 8);
static_assert(SNDCTL_DSP_RESET == 0x5000 && SNDCTL_DSP_SETTRIGGER == 0x40045010);

namespace {

constexpr const char* kDevicePath = "/dev/dsp";
constexpr const char* kFormatRejected = "Device can't play sound in this format";

// Most systems today have no "/dev/dsp": say what plays anyway.
const char* NoOssDeviceAdvice() {
  return AlsaBuiltIn() ? "Play through ALSA with '-d alsa' instead, or render to a file with "
                         "'-o FILE'."
                       : "Render to a file with '-o FILE' instead (this player was built "
                         "without ALSA output).";
}

int FrameBytes(unsigned modeFlags) {
  return (modeFlags & MODE_16BIT ? 2 : 1) * (modeFlags & MODE_STEREO ? 2 : 1);
}

}  // namespace

void QDRIVER_DSP::Configure(unsigned long request, int value, int* answer) {
  *answer = value;
  if (calls_.Ioctl(device_, request, answer) < 0) FatalAbout(kFormatRejected, kDevicePath, errno);
}

// The block size decides how many frames each Update mixes, so it must be a
// whole, positive number of frames: keep the largest whole number of frames
// the report allows, or a small default block when it reports nothing usable.
void QDRIVER_DSP::UseBlockSize(int reported, int requestResult) {
  int frameBytes = FrameBytes(modeFlags);
  int whole = requestResult < 0 || reported <= 0 ? 0 : reported - reported % frameBytes;
  blockSize_ = whole > 0 ? whole : kFallbackBlockBytes;
}

void QDRIVER_DSP::Init() {
  // Read first, so that a setting out of range is said also where there is
  // no device.
  std::string warnings;
  int fragments =
      FragmentRequest(std::getenv("QV_FRAGSIZE"), std::getenv("QV_NUMFRAGS"), &warnings);
  std::fputs(warnings.c_str(), stderr);

  device_ = calls_.OpenWriteOnly(kDevicePath);
  if (device_ < 0)
    FatalWithAdvice("Cannot open sounddevice", kDevicePath, errno, NoOssDeviceAdvice());

  blockSize_ = fragments;
  if (calls_.Ioctl(device_, SNDCTL_DSP_SETFRAGMENT, &blockSize_) < 0)
    FatalAbout("Buffer fragment failed", kDevicePath, errno);

  // The format and channel answers are not used: the mixer keeps producing
  // what the mode flags ask for.
  int answer = 0;
  Configure(SNDCTL_DSP_SETFMT, modeFlags & MODE_16BIT ? AFMT_S16_LE : AFMT_U8, &answer);
  Configure(SNDCTL_DSP_STEREO, modeFlags & MODE_STEREO ? 1 : 0, &answer);
  int rate = static_cast<int>(mixingRate);
  Configure(SNDCTL_DSP_SPEED, rate, &rate);
  // A rate of 0 or less cannot time ticks or step voices.
  if (rate <= 0) Fatal(kFormatRejected);

  // Asked through the block size field, which still holds the fragment word.
  int reported = blockSize_;
  int result = calls_.Ioctl(device_, SNDCTL_DSP_GETBLKSIZE, &reported);
  UseBlockSize(reported, result);

  mixingRate = static_cast<uint32_t>(rate);

  outputBuffer_ = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(blockSize_)));
  if (!outputBuffer_) Fatal("Couldn't allocate sound buffer");

  QDRIVER_MIXER::Init();
}

void QDRIVER_DSP::Exit() {
  std::free(outputBuffer_);
  outputBuffer_ = nullptr;
  if (device_ >= 0) calls_.Close(device_);
  device_ = -1;
  paused_ = triggerStopped_ = false;
  QDRIVER_MIXER::Exit();
}

void QDRIVER_DSP::PlayStart() { QDRIVER_MIXER::PlayStart(); }

void QDRIVER_DSP::PlayStop() { QDRIVER_MIXER::PlayStop(); }

// A short or failed write is not an error: the next Update writes the next block.
void QDRIVER_DSP::Update() {
  FillBytes(outputBuffer_, blockSize_);
  KeepLastBlock(outputBuffer_, BlockFrames());
  calls_.Write(device_, outputBuffer_, static_cast<std::size_t>(blockSize_));
}

void QDRIVER_DSP::UpdatePartial(uint32_t frames) {
  if (frames > BlockFrames()) frames = BlockFrames();
  int bytes = static_cast<int>(frames) * FrameBytes(modeFlags);
  FillBytes(outputBuffer_, bytes);
  KeepLastBlock(outputBuffer_, frames);
  calls_.Write(device_, outputBuffer_, static_cast<std::size_t>(bytes));
}

uint32_t QDRIVER_DSP::BlockFrames() const {
  return static_cast<uint32_t>(blockSize_ / FrameBytes(modeFlags));
}

// OSS frees room a fragment at a time, so with large fragments a write may
// wait most of a fragment's length; asking first lets the caller wait on
// the keyboard instead.
bool QDRIVER_DSP::HasRoomFor(uint32_t frames) {
  if (device_ < 0) return true;
  const long space = calls_.OutputSpace(device_);
  return space < 0 || space >= static_cast<long>(frames) * FrameBytes(modeFlags);
}

void QDRIVER_DSP::Drop() {
  if (device_ < 0) return;
  int unused = 0;
  calls_.Ioctl(device_, SNDCTL_DSP_RESET, &unused);
}

void QDRIVER_DSP::Pause(bool paused) {
  if (device_ < 0 || paused == paused_) return;
  paused_ = paused;
  int trigger = paused ? 0 : PCM_ENABLE_OUTPUT;
  if (paused) {
    triggerStopped_ = calls_.Ioctl(device_, SNDCTL_DSP_SETTRIGGER, &trigger) >= 0;
    if (!triggerStopped_) Drop();
  } else if (triggerStopped_) {
    calls_.Ioctl(device_, SNDCTL_DSP_SETTRIGGER, &trigger);
    triggerStopped_ = false;
  }
}
