// The flag words shared by the engines and the mixer.
#pragma once

// Sample flags (SampleLoad) and voice flags (StartVoice) share one layout.
enum : unsigned {
  SF_16BIT = 0x0001,
  SF_SIGNED = 0x0002,
  SF_LOOP = 0x0008,
  SF_BIDI = 0x0010,
  SF_SUSTAIN = 0x0020,
  SF_SUSTAIN_BIDI = 0x0040,
  SF_DELTA = 0x0080,
  // StartVoice: the resonant filter as Impulse Tracker worked it out, and
  // turned on or off only where a note starts.
  SF_TRACKER_FILTER = 0x0100,
  // StartVoice: a ping-pong loop turns at its end so that the last frame
  // plays twice, not three times.
  SF_TRACKER_PING_PONG = 0x0200,
  SF_BALANCE = 0x0400,
  SF_COMPRESSED = 0x0800,
  SF_SURROUND = 0x1000,
  SF_IT215 = 0x2000,
  SF_SQUARE_ROOT_PAN = 0x4000,  // StartVoice: stereo panning by the square-root law
};

// Driver mode flags.
enum : unsigned {
  MODE_16BIT = 0x0001,
  MODE_STEREO = 0x0002,
  MODE_INTERPOLATE = 0x0004,
  MODE_NOCLICK = 0x0008,
  MODE_MEASURE = 0x0010,
};
