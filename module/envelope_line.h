// How the XM and IT envelopes are drawn between two points.
#pragma once

// The value at tick t on the line from (tick a, value va) to (tick b, value
// vb), the quotient truncated toward zero; va where the two share a tick.
inline int EnvelopeLineValue(int a, int va, int b, int vb, int t) {
  return a == b ? va : va + (t - a) * (vb - va) / (b - a);
}
