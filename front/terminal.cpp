#include "front/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "front/exit_cleanup.h"
#include "front/screen_signals.h"

namespace {

// Shared with the signal handlers.
volatile sig_atomic_t keyModeDescriptor = -1;  // set while the key mode may be in force
termios savedMode;
termios keyMode;

bool InForeground(int descriptor) { return tcgetpgrp(descriptor) == getpgrp(); }

void SetKeyMode() {
  int descriptor = keyModeDescriptor;
  if (descriptor >= 0 && InForeground(descriptor)) tcsetattr(descriptor, TCSANOW, &keyMode);
}

void RestoreMode() {
  int descriptor = keyModeDescriptor;
  if (descriptor < 0) return;
  // From the background these calls would stop the process, unless SIGTTOU
  // is blocked.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcflush(descriptor, TCIFLUSH);
  tcsetattr(descriptor, TCSANOW, &savedMode);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// The exit cleanup: the mode back, and the key mode given up for good.
void RestoreModeForExit() {
  RestoreMode();
  keyModeDescriptor = -1;
}

void OnStop(int) {
  int savedErrno = errno;
  LeaveScreenNow();
  RestoreMode();
  // Stop for real, then carry on here once continued.
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  SetKeyMode();
  int descriptor = keyModeDescriptor;
  if (descriptor >= 0 && InForeground(descriptor)) EnterScreenAgain();
  errno = savedErrno;
}

void CatchStopAndContinue(bool catchThem) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = catchThem ? OnStop : SIG_DFL;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = catchThem ? OnContinue : SIG_DFL;
  sigaction(SIGCONT, &action, nullptr);
}

}  // namespace

void Terminal::Open(bool interactive) {
  Close();
  // The flags stay a constant, as in the device open: an emulation that
  // wraps open() sees every call.
  descriptor_ = open("/dev/tty", O_RDONLY | O_NONBLOCK);
  if (descriptor_ < 0 || !interactive || !isatty(descriptor_)) return;
  if (tcgetattr(descriptor_, &savedMode) != 0) return;
  keyMode = savedMode;
  keyMode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keyMode.c_cc[VMIN] = 0;
  keyMode.c_cc[VTIME] = 0;
  interactive_ = true;
  keyModeDescriptor = descriptor_;
  AddExitCleanup(RestoreModeForExit);
  CatchStopAndContinue(true);
  SetKeyMode();
}

void Terminal::Close() {
  if (interactive_) {
    CatchStopAndContinue(false);
    RestoreModeForExit();
    RemoveExitCleanup(RestoreModeForExit);
    interactive_ = false;
  }
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = -1;
}

int Terminal::ReadByte() {
  if (descriptor_ < 0) return -1;
  // In the background a read would stop the process; keys wait for the
  // foreground.
  if (interactive_ && !InForeground(descriptor_)) return -1;
  unsigned char byte;
  return read(descriptor_, &byte, 1) == 1 ? byte : -1;
}

void Terminal::WaitForInput(int milliseconds) {
  if (descriptor_ < 0 || (interactive_ && !InForeground(descriptor_))) {
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    return;
  }
  pollfd waiting = {descriptor_, POLLIN, 0};
  poll(&waiting, 1, milliseconds);
}
