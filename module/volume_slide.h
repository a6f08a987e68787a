// The volume slide of Scream Tracker 3 and Impulse Tracker (D, and IT's
// volume column): a parameter xy slides up by x or down by y.
#pragma once

// On the row's first tick only a fine slide acts: xF up by x, Fy down by y
// (FF down by 15). On the later ticks x0 slides up, 0y down. The value stays
// within 0..maximum; any other parameter leaves it as it is.
int VolumeSlide(int value, int parameter, int maximum, int tick);
