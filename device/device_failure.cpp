/*
 * Ends the process with added advice or a formatted message.
 */
#include "device/device_failure.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "input/fatal.h"

void FatalWithAdvice(const char* message, const char* name, int error, const char* advice) {
  std::FILE* out = MessageStream();
  std::fprintf(out, "Error: %s\n", message);
  PrintReason(out, name, error);
  // Flushed now so the error comes before the advice even when the two streams differ.
  std::fflush(out);
  std::fprintf(stderr, "%s\n", advice);
  std::fflush(nullptr);
  std::exit(-1);
}

void FatalFormatted(const char* format, ...) {
  // A longer message is cut to 511 characters.
  char message[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  Fatal(message);
}
