/*
 * Opens a module so that the caller gets a stream it can seek in, or null after the reason is
 * reported. OpenModuleFile returns a regular file as it is, and reads other kinds through
 * SeekableCopy into a memory file of limited size. The refusing helpers close the stream they are
 * given and return null, so a caller can return their result directly.
 */
#include "front/module_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "front/standard_input.h"
#include "input/fatal.h"

namespace {

// An anonymous file in memory; a temporary file where the kernel has none.
std::FILE* MemoryFile() {
  int descriptor = memfd_create("tarvex-module", MFD_CLOEXEC);
  if (descriptor < 0) return std::tmpfile();
  std::FILE* file = fdopen(descriptor, "w+b");
  // fdopen takes over the descriptor only when it succeeds.
  if (!file) close(descriptor);
  return file;
}

std::FILE* Refuse(std::FILE* file, const char* name, const char* reason, std::FILE* report) {
  if (file) std::fclose(file);
  std::fprintf(report, "Can't open '%s': %s\n", name, reason);
  return nullptr;
}

// Why a stream could not be copied, errno telling a failed read apart.
std::FILE* RefuseCopy(std::FILE* file, const char* name, bool tooLarge, std::FILE* report) {
  if (tooLarge) {
    const std::string reason = "it holds more than " + std::to_string(kPipedModuleLimit >> 20) +
                               " MiB, too much for a module";
    return Refuse(file, name, reason.c_str(), report);
  }
  // Saved first, since the closing and printing in Refuse can change errno.
  int error = errno;
  Refuse(file, name, "it could not be read to its end", report);
  PrintReason(report, name, error);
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
    // Tested before the block is written, so the copy never grows past the limit; a stream of
    // exactly `limit` bytes is accepted.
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
  // fread gives 0 both at the end and on an error; ferror tells them apart. The flush brings out
  // write errors still held in the buffer.
  if (std::ferror(in) || std::fflush(copy) != 0) {
    std::fclose(copy);
    return nullptr;
  }
  std::rewind(copy);
  return copy;
}

std::FILE* OpenModuleFile(const char* name, std::FILE* report) {
  if (!report) report = MessageStream();
  if (IsStandardInput(name)) {
    bool tooLarge = false;
    std::FILE* copy = StandardInputCopy(kPipedModuleLimit, &tooLarge);
    return copy ? copy : RefuseCopy(nullptr, name, tooLarge, report);
  }
  std::FILE* file = std::fopen(name, "rb");
  if (!file) {
    int error = errno;
    std::fprintf(report, "Can't open '%s'\n", name);
    PrintReason(report, name, error);
    return nullptr;
  }
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return file;
  // A directory opens for reading on Linux, but every read of it fails.
  if (S_ISDIR(info.st_mode))
    return Refuse(file, name, "it is a directory, not a module file", report);
  if (S_ISREG(info.st_mode)) {
    // The limit is 2147483647 bytes, the largest signed 32-bit offset; one byte more is refused.
    if (static_cast<uint64_t>(info.st_size) > kModuleFileLimit)
      return Refuse(file, name, "it is 2 GiB or larger, too large for a module file", report);
    return file;
  }
  bool tooLarge = false;
  // Cleared so that an older call's error is not reported as this copy's reason.
  errno = 0;
  std::FILE* copy = SeekableCopy(file, kPipedModuleLimit, &tooLarge);
  if (!copy) return RefuseCopy(file, name, tooLarge, report);
  // The copy stands alone from here, and the caller closes it.
  std::fclose(file);
  return copy;
}
