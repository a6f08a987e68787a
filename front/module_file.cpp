#include "front/module_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "input/fatal.h"

namespace {

// An anonymous file in memory; a temporary file where the kernel has none.
std::FILE* MemoryFile() {
  int descriptor = memfd_create("tarvex-module", MFD_CLOEXEC);
  if (descriptor < 0) return std::tmpfile();
  std::FILE* file = fdopen(descriptor, "w+b");
  if (!file) close(descriptor);
  return file;
}

std::FILE* Refuse(std::FILE* file, const char* name, const char* reason) {
  std::fclose(file);
  std::fprintf(MessageStream(), "Can't open '%s': %s\n", name, reason);
  return nullptr;
}

}  // namespace

std::FILE* SeekableCopy(std::FILE* in, uint64_t limit, bool* tooLarge) {
  *tooLarge = false;
  std::FILE* copy = MemoryFile();
  if (!copy) return nullptr;
  char buffer[65536];
  uint64_t total = 0;
  for (;;) {
    size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got == 0) break;
    total += got;
    if (total > limit) {
      *tooLarge = true;
      std::fclose(copy);
      return nullptr;
    }
    if (std::fwrite(buffer, 1, got, copy) != got) {
      std::fclose(copy);
      return nullptr;
    }
  }
  if (std::ferror(in) || std::fflush(copy) != 0) {
    std::fclose(copy);
    return nullptr;
  }
  std::rewind(copy);
  return copy;
}

std::FILE* OpenModuleFile(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (!file) {
    std::fprintf(MessageStream(), "Can't open '%s'\n", name);
    return nullptr;
  }
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return file;
  // A directory opens for reading on Linux, but every read of it fails.
  if (S_ISDIR(info.st_mode)) return Refuse(file, name, "it is a directory, not a module file");
  if (S_ISREG(info.st_mode)) {
    if (static_cast<uint64_t>(info.st_size) > kModuleFileLimit)
      return Refuse(file, name, "it is 2 GiB or larger, too large for a module file");
    return file;
  }
  bool tooLarge = false;
  std::FILE* copy = SeekableCopy(file, kPipedModuleLimit, &tooLarge);
  if (!copy) {
    if (tooLarge) return Refuse(file, name, "it holds more than 256 MiB, too much for a module");
    return Refuse(file, name, "it could not be read to its end");
  }
  std::fclose(file);
  return copy;
}
