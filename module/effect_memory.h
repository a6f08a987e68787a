// Effect memories: an effect given a parameter of 0 goes on with the last
// non-zero one it was given.
#pragma once

// Takes a non-zero parameter into the memory; returns the memory.
template <class T>
T Remember(T& memory, int parameter) {
  if (parameter != 0) memory = static_cast<T>(parameter);
  return memory;
}

// S3M and IT take the parameter on the row's first tick only; the later
// ticks of the row go on with what it left.
template <class T>
void RememberOnFirstTick(int tick, T& memory, int parameter) {
  if (tick == 0) Remember(memory, parameter);
}
