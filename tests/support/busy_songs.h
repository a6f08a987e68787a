// Busy songs made with the builders: every channel plays a new note every
// few rows, with vibrato, slides and volume changes. For whole-process
// timings (bench/make_bench_songs) and for comparing renders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 8 looped 8-bit samples; `orders` orders of 64 rows at speed 6 (7.7
// seconds each).
std::vector<uint8_t> BusyMod(int channels, const std::string& signature, int orders);
// 16 channels, 8 looped samples of 8- or 16-bit data.
std::vector<uint8_t> BusyS3m(bool sixteenBit, int orders);
// 16 channels, 8 instruments of looped 16-bit samples (ping-pong in half of
// them) with a volume envelope and fade-out, and new notes that let the old
// ones play on (continue, note off, fade) as background voices; with
// `filters`, every instrument also sets a resonant filter of its own, so
// most voices play filtered.
std::vector<uint8_t> BusyIt(bool filters, int orders);
// 32 channels of one instrument with volume and panning envelopes and
// auto-vibrato, a note and an effect (vibrato, arpeggio, slides, tone
// portamento, volume slides, tremolo, retrigger) on every row of `orders`
// orders of 64 rows.
std::vector<uint8_t> BusyXm(int orders);
