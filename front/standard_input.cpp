#include "front/standard_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "front/module_file.h"

namespace {

// The copy, kept for the whole run; read once, whatever came of it.
std::FILE* copy = nullptr;
bool copied = false;
bool copyTooLarge = false;
int copyError = 0;

}  // namespace

bool IsStandardInput(const char* name) { return std::strcmp(name, "-") == 0; }

size_t CountStandardInput(const std::vector<const char*>& files) {
  size_t count = 0;
  for (const char* name : files) count += IsStandardInput(name);
  return count;
}

std::FILE* StandardInputCopy(uint64_t limit, bool* tooLarge) {
  if (!copied) {
    copied = true;
    errno = 0;
    copy = SeekableCopy(stdin, limit, &copyTooLarge);
    copyError = errno;
  }
  *tooLarge = copyTooLarge;
  if (!copy) {
    errno = copyError;
    return nullptr;
  }
  // The duplicate shares the copy's offset: it starts from the beginning,
  // and whoever reads it next rewinds it too.
  int descriptor = dup(fileno(copy));
  if (descriptor < 0) return nullptr;
  std::FILE* stream = fdopen(descriptor, "rb");
  if (!stream) {
    close(descriptor);
    return nullptr;
  }
  std::rewind(stream);
  return stream;
}
