// The process-ending error report used by every set-up and loading step.
// There is no recovery: the message is printed as "Error: <text>" and the
// process ends with status -1.
#pragma once

#include <cstdio>

// Where messages go: standard output, unless the front end redirects them
// (rendering raw PCM to standard output sends every text to standard error).
void SetMessageStream(std::FILE* stream);
std::FILE* MessageStream();

[[noreturn]] void Fatal(const char* message);

// Fatal with a second line naming what failed and the system's reason,
// "'<name>': <strerror(error)>" (left out when `error` is 0).
[[noreturn]] void FatalAbout(const char* message, const char* name, int error);
// That second line alone, for a caller that goes on or ends otherwise.
void PrintReason(std::FILE* out, const char* name, int error);

// Makes every allocation that cannot be had end the process with "Out of
// memory": the song data lives in standard containers, which have no other
// way to say so in a build without exceptions.
void ExitWhenOutOfMemory();

#ifdef TARVEX_FUZZ
// Fuzz builds only: what ends the process once the message is out, in place
// of exit(-1) (a fuzzer must tell a load error from a crash and go on). The
// function must not return; the fuzzers' throws, so Fatal is never called
// from a destructor or a noexcept function.
using FatalEnd = void (*)();
void SetFatalEnd(FatalEnd end);
#endif
