// The 44-byte RIFF WAVE header of a PCM file.
#pragma once

#include <cstdint>

constexpr int kWavHeaderBytes = 44;

// Fills header with a PCM header for dataBytes bytes of audio.
void BuildWavHeader(uint8_t* header, uint32_t rate, int channels, int bitsPerSample,
                    uint32_t dataBytes);
