// The 44-byte RIFF WAVE header of a PCM file.
#pragma once

#include <cstdint>

constexpr int kWavHeaderBytes = 44;
// The most audio a header can describe: the RIFF size counts the header's
// last 36 bytes too.
constexpr uint64_t kMaxWavDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

// Fills header with a PCM header for dataBytes bytes of audio.
void BuildWavHeader(uint8_t* header, uint32_t rate, int channels, int bitsPerSample,
                    uint32_t dataBytes);
