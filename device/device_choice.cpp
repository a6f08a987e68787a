/*
 * Turns the device text into a DeviceChoice and that choice into a driver, which the caller owns.
 * No device is opened on the way.
 */
#include "device/device_choice.h"

#include <cstring>
#include <new>
#include <utility>

#include "device/qdriver_alsa.h"
#include "device/qdriver_dsp.h"

bool ParseDeviceChoice(const char* text, DeviceChoice* choice) {
  static constexpr char kAlsaPrefix[] = "alsa:";
  // Without the terminating null: 5 for "alsa:". A bare "alsa:" has nothing at index 5 and is
  // refused.
  constexpr std::size_t kPrefixLength = sizeof kAlsaPrefix - 1;
  if (std::strcmp(text, "oss") == 0) {
    choice->kind = DeviceChoice::Kind::kOss;
  } else if (std::strcmp(text, "alsa") == 0) {
    choice->kind = DeviceChoice::Kind::kAlsa;
    // Set again because an earlier parse may have left another name.
    choice->pcm = "default";
  } else if (std::strncmp(text, kAlsaPrefix, kPrefixLength) == 0 && text[kPrefixLength]) {
    choice->kind = DeviceChoice::Kind::kAlsa;
    choice->pcm = text + kPrefixLength;
  } else {
    return false;
  }
  return true;
}

QDRIVER_PLAYBACK* NewPlaybackDriver(const DeviceChoice& choice) {
  if (choice.kind == DeviceChoice::Kind::kOss) return new (std::nothrow) QDRIVER_DSP();
  std::unique_ptr<ALSA_CALLS> calls = NewSystemAlsaCalls();
  if (!calls) return nullptr;
  return new (std::nothrow) QDRIVER_ALSA(choice.pcm, std::move(calls));
}
