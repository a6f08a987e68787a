// Undoing what a run changed outside the process (the terminal's mode, a
// half-written render) on every way out: a normal return, an "Error:" exit
// (which calls exit()), and SIGINT, SIGTERM, SIGHUP or SIGQUIT. The signals
// are caught only while at least one cleanup is registered, and a signal
// the process was started with ignored (nohup) stays ignored.
#pragma once

// A cleanup runs inside a signal handler too: it may only make
// async-signal-safe calls.
using CleanupFunction = void (*)();

// Registers a cleanup (at most a few; the same one once). Returns false
// when there is no room.
bool AddExitCleanup(CleanupFunction cleanup);
// Unregisters a cleanup without running it.
void RemoveExitCleanup(CleanupFunction cleanup);
// Runs every registered cleanup once and unregisters it.
void RunExitCleanups();
// Unregisters every cleanup without running it: in a forked child, what
// they undo belongs to the parent.
void ForgetExitCleanups();
