/*
 * Checks that registered cleanups run once however the process ends: by exit, by a fatal error or
 * by a signal. Each case runs its body in a child process, since the body ends that process, and
 * compares the child's status and output. Cleanups leave a digit each, so the output shows both
 * which ran and in what order.
 */
#include "front/exit_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "input/fatal.h"
#include "tests/support/child_process.h"

namespace {

// What ran, written straight to the message stream's descriptor (a
// cleanup may run inside a signal handler).
void Say(const char* text) {
  // Text still buffered has to go out first, or the digit would overtake it and "Error: bad" would
  // come after the 1.
  std::fflush(MessageStream());
  ssize_t ignored = write(fileno(MessageStream()), text, 1);
  (void)ignored;
}
void First() { Say("1"); }
void Second() { Say("2"); }
// Declared to return int, although it never returns, so that it can end the comma expressions
// below.
[[noreturn]] int Exit(int status) { std::exit(status); }

TEST(ExitCleanup, RunsOnceOnEveryWayOut) {
  struct Case {
    const char* what;
    std::function<int()> body;
    int status;
    const char* ran;
  };
  // "21" shows that the cleanup added last runs first. A status of 1000 plus a number means that
  // the signal itself ended the child.
  const Case cases[] = {
      {"exit()", [] { return AddExitCleanup(First), AddExitCleanup(Second), Exit(3); }, 3, "21"},
      {"an Error: exit", [] { return AddExitCleanup(First), Fatal("bad"), 0; }, 255,
       "Error: bad\n1"},
      {"run by hand, then not again at exit",
       [] { return AddExitCleanup(First), RunExitCleanups(), Exit(0); }, 0, "1"},
      {"registered twice, run once",
       [] { return AddExitCleanup(First), AddExitCleanup(First), Exit(0); }, 0, "1"},
      {"removed: not run, and the signal is no longer caught",
       [] { return AddExitCleanup(First), RemoveExitCleanup(First), raise(SIGTERM); },
       1000 + SIGTERM, ""},
      {"a signal ignored from the start stays ignored",
       [] { return signal(SIGHUP, SIG_IGN), AddExitCleanup(First), raise(SIGHUP), Exit(0); }, 0,
       "1"},
  };
  for (const Case& c : cases) {
    ChildResult result = RunInChild(c.body, 10);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.output, c.ran) << c.what;
  }
  // Each of these ends the process as the signal would have (SIGQUIT
  // without leaving a core file).
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    ChildResult result = RunInChild(
        [number] {
          rlimit noCore = {0, 0};
          setrlimit(RLIMIT_CORE, &noCore);
          return AddExitCleanup(First), raise(number);
        },
        10);
    EXPECT_EQ(result.status, 1000 + number) << strsignal(number);
    EXPECT_EQ(result.output, "1") << strsignal(number);
  }
}

}  // namespace
