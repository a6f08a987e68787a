// How long a song plays once through, found by running it silently in the
// driver's measure mode before playback starts.
#pragma once

class QMODULE;
class QDRIVER_MIXER;

// Song time and wall time a measurement may take at most.
constexpr int kMaxMeasuredTenths = 4 * 60 * 60 * 10;
constexpr double kMaxMeasuringSeconds = 2.0;

// The song's duration in tenths of a second, or -1 when it does not end
// within the bounds. The driver must be initialised and not playing, with
// its tick hook calling this song's Tick; the song's flags, the driver's
// mode and the song's position are as before afterwards (stopped).
int MeasureDuration(QMODULE& song, QDRIVER_MIXER& driver);
