// Moving a song to a point of its play: its ticks run silently from its
// start (or its subsong's start), as the duration is measured, so that the
// tempo, the effects' memories and the pattern loops are what they would
// have been.
//
// What sounds afterwards: only the notes the song starts from the target
// on. The voices' sample positions did not move while nothing was mixed;
// restarting the notes held at the target would replay attacks heard long
// before it (and notes that had ended), and working out where each would be
// takes the loop and envelope walk of the mixer, tick by tick. A channel is
// silent until its next note, usually within a beat.
#pragma once

#include <cstdint>

class QMODULE;
class QDRIVER;
class QDRIVER_MIXER;

// The most wall time one seek runs the song for: far into a song that loops
// for hours a seek stops short rather than hold the keys up.
constexpr double kMaxSeekingSeconds = 1.0;

// Restarts the song and runs its ticks silently until `frames` frames of
// them have gone by at the driver's rate, or the song has finished. Returns
// the frames run: the first tick boundary at or past the target (or where
// the song finished). Every voice is stopped, and the mixer starts its next
// tick with the song's next one.
uint64_t SeekSong(QMODULE& song, QDRIVER_MIXER& driver, uint64_t frames);

// The frames of the song's play from its start before its first tick at
// order position `position`, or -1 when it finishes first or the
// measurement's bounds are reached. The song is stopped afterwards.
int64_t FramesToPosition(QMODULE& song, QDRIVER& driver, int position);
