#include "tests/support/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "input/fatal.h"

ChildResult RunInChild(const std::function<int()>& body, unsigned timeLimitSeconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {-1, "pipe failed"};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    SetMessageStream(fdopen(pipeEnds[1], "w"));
    if (timeLimitSeconds) alarm(timeLimitSeconds);
    const int code = body();
    std::fflush(nullptr);
    _exit(code);
  }
  close(pipeEnds[1]);
  std::string output;
  char text[256];
  ssize_t got;
  while ((got = read(pipeEnds[0], text, sizeof text)) > 0) output.append(text, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status), output};
}
