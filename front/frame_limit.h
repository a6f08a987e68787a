// How many frames a run may output: --time when given; otherwise no limit
// on the sound device and 600 seconds when rendering.
#pragma once

#include <cstdint>

struct Settings;

constexpr uint64_t kNoFrameLimit = UINT64_MAX;
constexpr double kRenderSecondsCap = 600.0;

uint64_t OutputFrameLimit(const Settings& settings, uint32_t rate);
