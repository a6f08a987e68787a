#include "front/module_file.h"

#include <sys/stat.h>

#include "input/fatal.h"

std::FILE* OpenModuleFile(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (!file) {
    std::fprintf(MessageStream(), "Can't open '%s'\n", name);
    return nullptr;
  }
  // A directory opens for reading on Linux, but every read of it fails.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    std::fprintf(MessageStream(), "Can't open '%s': it is a directory, not a module file\n", name);
    return nullptr;
  }
  return file;
}
