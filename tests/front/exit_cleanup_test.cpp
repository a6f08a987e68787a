#include "front/exit_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "input/fatal.h"
#include "tests/support/child_process.h"

namespace {

// What ran, written straight to the message stream's descriptor (a
// cleanup may run inside a signal handler).
void Say(const char* text) {
  std::fflush(MessageStream());
  ssize_t ignored = write(fileno(MessageStream()), text, 1);
  (void)ignored;
}
void First() { Say("1"); }
void Second() { Say("2"); }

TEST(ExitCleanup, RunsOnceOnEveryWayOut) {
  struct Case {
    const char* what;
    int (*body)();
    int status;
    const char* ran;
  };
  const Case cases[] = {
      {"exit()", []() -> int { AddExitCleanup(First); AddExitCleanup(Second); std::exit(3); }, 3, "21"},
      {"an Error: exit", []() -> int { AddExitCleanup(First); Fatal("bad"); }, 255, "Error: bad\n1"},
      {"SIGTERM ends the process as the signal",
       []() -> int { AddExitCleanup(First); raise(SIGTERM); return 0; }, 1000 + SIGTERM, "1"},
      {"SIGINT", []() -> int { AddExitCleanup(First); raise(SIGINT); return 0; }, 1000 + SIGINT, "1"},
      {"SIGHUP", []() -> int { AddExitCleanup(First); raise(SIGHUP); return 0; }, 1000 + SIGHUP, "1"},
      {"SIGQUIT", []() -> int { AddExitCleanup(First); raise(SIGQUIT); return 0; }, 1000 + SIGQUIT, "1"},
      {"run by hand, then not again at exit",
       []() -> int { AddExitCleanup(First); RunExitCleanups(); std::exit(0); }, 0, "1"},
      {"removed: not run, and the signal is no longer caught",
       []() -> int { AddExitCleanup(First); RemoveExitCleanup(First); raise(SIGTERM); return 0; },
       1000 + SIGTERM, ""},
      {"a signal ignored from the start stays ignored",
       []() -> int {
         signal(SIGHUP, SIG_IGN);
         AddExitCleanup(First);
         raise(SIGHUP);
         std::exit(0);
       },
       0, "1"},
      {"registered twice, run once",
       []() -> int { AddExitCleanup(First); AddExitCleanup(First); std::exit(0); }, 0, "1"},
  };
  for (const Case& c : cases) {
    ChildResult result = RunInChild(c.body, 10);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.output, c.ran) << c.what;
  }
}

}  // namespace
