// Feeding the sound device until a key arrives on the terminal.
#pragma once

#include <cstdint>

class QDRIVER_PLAYBACK;

// Writes device blocks until one byte can be read from "/dev/tty" (polled
// without blocking; the device's blocking write paces the loop) or until
// frameLimit frames have been written. Returns the frames written.
uint64_t PlayUntilKey(QDRIVER_PLAYBACK& driver, uint64_t frameLimit);
