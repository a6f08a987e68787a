/*
 * Keeps up to four cleanup functions in a slot table and runs them at normal process exit or from
 * a signal handler. Adding a function installs the handlers if they are not in place, and removing
 * the last one puts the saved signal actions back. Slots are emptied as they run, so a later run
 * picks up only what is left.
 */
#include "front/exit_cleanup.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>

namespace {

constexpr int kMaxCleanups = 4;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the signal handler: plain pointers, each slot written whole.
CleanupFunction volatile cleanups[kMaxCleanups];
bool handlersInstalled = false;
bool atexitRegistered = false;

void OnSignal(int number) {
  RunExitCleanups();
  // End the way the signal would have ended us, so the caller sees it.
  std::signal(number, SIG_DFL);
  // The signal is blocked inside its own handler, so this one stays pending and takes its default
  // action once OnSignal returns.
  raise(number);
}

constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction previous[kSignalCount];

void InstallHandlers() {
  if (handlersInstalled) return;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Blocks the other handled signals as well, so a second one waits until the cleanups are
  // through.
  for (int number : kSignals) sigaddset(&action.sa_mask, number);
  for (int i = 0; i < kSignalCount; ++i) {
    sigaction(kSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  handlersInstalled = true;
}

void RestoreHandlers() {
  if (!handlersInstalled) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  handlersInstalled = false;
}

bool AnyRegistered() {
  for (CleanupFunction cleanup : cleanups)
    if (cleanup) return true;
  return false;
}

}  // namespace

bool AddExitCleanup(CleanupFunction cleanup) {
  if (!atexitRegistered) atexitRegistered = std::atexit(RunExitCleanups) == 0;
  for (CleanupFunction existing : cleanups)
    if (existing == cleanup) return true;
  for (CleanupFunction volatile& slot : cleanups) {
    if (!slot) {
      slot = cleanup;
      InstallHandlers();
      return true;
    }
  }
  return false;
}

void RemoveExitCleanup(CleanupFunction cleanup) {
  for (CleanupFunction volatile& slot : cleanups)
    if (slot == cleanup) slot = nullptr;
  if (!AnyRegistered()) RestoreHandlers();
}

void ForgetExitCleanups() {
  for (CleanupFunction volatile& slot : cleanups) slot = nullptr;
  RestoreHandlers();
}

void RunExitCleanups() {
  for (int i = kMaxCleanups - 1; i >= 0; --i) {
    CleanupFunction cleanup = cleanups[i];
    // Emptied before the call, so a cleanup that leads back here is not run twice.
    cleanups[i] = nullptr;
    if (cleanup) cleanup();
  }
}
