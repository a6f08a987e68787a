/*
 * Answers name requests by one shared set of rules and ties a song to the driver's tick. The
 * sample and instrument copies look a name up only when the index is within the count, then leave
 * the answer to CopyName.
 */
#include "module/qmodule.h"

#include <cstring>

#include "mixer/qdriver.h"

namespace {

// Shared by the sample and instrument name copies.
int CopyName(const char* name, int count, char* destination, int length, int index) {
  // A negative index asks for the number of names; length 0, below, asks for the name's length and
  // leaves destination untouched.
  if (index < 0) return count;
  if (index >= count) return 0;
  if (!name) name = "";
  if (length != 0) {
    std::strncpy(destination, name, static_cast<std::size_t>(length));
    return 1;
  }
  return static_cast<int>(std::strlen(name));
}

}  // namespace

int QMODULE::CopySampleName(char* destination, int length, int index) {
  const int count = GetNumSamples();
  return CopyName(index >= 0 && index < count ? GetSampleName(index) : nullptr, count,
                  destination, length, index);
}

int QMODULE::CopyInstrumentName(char* destination, int length, int index) {
  const int count = GetNumInstruments();
  return CopyName(index >= 0 && index < count ? GetInstrumentName(index) : nullptr, count,
                  destination, length, index);
}

void QMODULE::CopySongName(char* destination, int length) {
  const char* name = GetSongName();
  if (!name) name = "";
  const int nameLength = static_cast<int>(std::strlen(name));
  // A negative length takes the whole title. The NUL follows the copied characters, so destination
  // needs length + 1 bytes.
  if (length < 0 || length > nameLength) length = nameLength;
  int i = 0;
  while (i < length && name[i] != 0 && name[i] != 10) {
    destination[i] = name[i];
    i++;
  }
  destination[i] = 0;
}

namespace {
void TickSong(void* song) { static_cast<QMODULE*>(song)->Tick(); }
}  // namespace

void HookTicks(QDRIVER& driver, QMODULE& song) {
  // The driver holds a plain pointer: the song must outlive the hook.
  driver.tickHook = TickSong;
  driver.tickContext = &song;
}
