// Small readers the IT loader files share.
#pragma once

#include <cstdint>
#include <cstring>

#include "input/qinput.h"

namespace it_read {

inline uint8_t Byte(QINPUT* in) { return static_cast<uint8_t>(in->GetByte() & 0xFF); }

inline void Skip(QINPUT* in, int count) {
  for (int i = 0; i < count; i++) in->GetByte();
}

// Reads four bytes and compares them with the tag.
inline bool TagIs(QINPUT* in, const char* tag) {
  char read[4] = {};
  if (!in->Read(read, 4)) return false;
  return std::memcmp(read, tag, 4) == 0;
}

}  // namespace it_read
