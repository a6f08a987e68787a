// Ending the process on a device failure, with more to say than Fatal.
#pragma once

// Prints "Error: <message>" and the reason line of FatalAbout where Fatal
// prints, then the advice as a line of its own on standard error, and ends
// the process with status -1.
[[noreturn]] void FatalWithAdvice(const char* message, const char* name, int error,
                                  const char* advice);

// Fatal with a message built from a printf format.
[[noreturn]] void FatalFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
