/*
 * Prints error lines to one process-wide stream and ends the process. Both fatal reports and the
 * out-of-memory handler finish in End, so output is flushed on each of these paths. A redirect
 * affects only messages printed after it.
 */
#include "input/fatal.h"

#include <cstdlib>
#include <cstring>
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

namespace {

[[noreturn]] void End() {
  // Flushes every open output stream here, because a fatalEnd that throws never reaches exit's own
  // flush.
  std::fflush(nullptr);
#ifdef TARVEX_FUZZ
  if (fatalEnd) fatalEnd();
#endif
  std::exit(-1);
}

}  // namespace

void Fatal(const char* message) {
  std::fprintf(MessageStream(), "Error: %s\n", message);
  End();
}

void FatalAbout(const char* message, const char* name, int error) {
  std::fprintf(MessageStream(), "Error: %s\n", message);
  PrintReason(MessageStream(), name, error);
  End();
}

void PrintReason(std::FILE* out, const char* name, int error) {
  // No reason known: "Success" would only mislead.
  if (error == 0) return;
  std::fprintf(out, "'%s': %s\n", name, std::strerror(error));
}

void ExitWhenOutOfMemory() {
  // operator new retries whenever its handler returns, so the handler must not return.
  std::set_new_handler([] { Fatal("Out of memory"); });
}
