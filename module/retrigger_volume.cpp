#include "module/retrigger_volume.h"

const MultiRetriggerVolume MultiRetriggerVolumeTable[16] = {
    {1, 1, 0},    // 0: unchanged
    {1, 1, -1},   // 1
    {1, 1, -2},   // 2
    {1, 1, -4},   // 3
    {1, 1, -8},   // 4
    {1, 1, -16},  // 5
    {2, 3, 0},    // 6: two thirds
    {1, 2, 0},    // 7: half
    {1, 1, 0},    // 8: unchanged
    {1, 1, 1},    // 9
    {1, 1, 2},    // A
    {1, 1, 4},    // B
    {1, 1, 8},    // C
    {1, 1, 16},   // D
    {3, 2, 0},    // E: one and a half
    {2, 1, 0},    // F: double
};
