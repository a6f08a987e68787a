#include "input/fatal.h"

#include <cstdlib>
#include <new>

namespace {
std::FILE* messageStream = nullptr;
#ifdef TARVEX_FUZZ
FatalEnd fatalEnd = nullptr;
#endif
}  // namespace

#ifdef TARVEX_FUZZ
void SetFatalEnd(FatalEnd end) { fatalEnd = end; }
#endif

void SetMessageStream(std::FILE* stream) { messageStream = stream; }

std::FILE* MessageStream() { return messageStream ? messageStream : stdout; }

void Fatal(const char* message) {
  std::fprintf(MessageStream(), "Error: %s\n", message);
  std::fflush(nullptr);
#ifdef TARVEX_FUZZ
  if (fatalEnd) fatalEnd();
#endif
  std::exit(-1);
}

void ExitWhenOutOfMemory() {
  std::set_new_handler([] { Fatal("Out of memory"); });
}
