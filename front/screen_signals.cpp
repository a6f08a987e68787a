/*
 * Writes the stored terminal sequences with plain write(), which a signal handler may call where
 * stdio may not. KeepScreen arms this and ForgetScreen disarms it. Resizes and re-entry only set a
 * flag, which TakeRedraw collects later.
 */
#include "front/screen_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* volatile leaveText = nullptr;
const char* volatile enterText = nullptr;
volatile sig_atomic_t redraw = 0;

void WriteAll(const char* text) {
  if (!text) return;
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

void OnResize(int) { redraw = 1; }

}  // namespace

void KeepScreen(const char* leave, const char* enter) {
  leaveText = leave;
  enterText = enter;
}

void ForgetScreen() {
  leaveText = nullptr;
  enterText = nullptr;
}

void LeaveScreenNow() {
  // A handler can interrupt code about to read errno, so its value is put back afterwards.
  const int savedErrno = errno;
  WriteAll(leaveText);
  errno = savedErrno;
}

void EnterScreenAgain() {
  const int savedErrno = errno;
  if (enterText) {
    WriteAll(enterText);
    redraw = 1;
  }
  errno = savedErrno;
}

bool TakeRedraw() {
  if (!redraw) return false;
  // Cleared before the caller draws, so a signal during the drawing asks for another.
  redraw = 0;
  return true;
}

void WatchSize(bool watch) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = watch ? OnResize : SIG_DFL;
  sigaction(SIGWINCH, &action, nullptr);
}
