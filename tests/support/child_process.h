// Runs a piece of test code in a child process, for code that may end the
// process (load errors do) or crash: the parent sees how it ended, what it
// printed on the message stream and how much memory it took.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
  int status;  // exit status, or 1000 + the signal that ended the child
  std::string output;
  // How far the child's resident memory grew above what it started with.
  long peakKiB = 0;
};

// The child runs body with the message stream sent to the parent and exits
// with its result; it is killed after timeLimitSeconds (0: no limit).
ChildResult RunInChild(const std::function<int()>& body, unsigned timeLimitSeconds = 0);
