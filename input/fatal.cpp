#include "input/fatal.h"

#include <cstdlib>

namespace {
std::FILE* messageStream = nullptr;
}

void SetMessageStream(std::FILE* stream) { messageStream = stream; }

std::FILE* MessageStream() { return messageStream ? messageStream : stdout; }

void Fatal(const char* message) {
  std::fprintf(MessageStream(), "Error: %s\n", message);
  std::fflush(nullptr);
  std::exit(-1);
}
