// The live view's screen across signals: Ctrl-Z gives the terminal back in
// its normal screen with the cursor shown, `fg` takes the view's screen up
// again and asks for a full redraw, as does a change of the terminal's
// size (SIGWINCH). Every call here may run in a signal handler.
#pragma once

// The sequences that leave and take up the view's screen, kept until
// ForgetScreen; null: no view is drawn. The texts must outlive their use.
void KeepScreen(const char* leave, const char* enter);
void ForgetScreen();
// Writes the leave or enter sequence, if any, to standard output.
void LeaveScreenNow();
void EnterScreenAgain();
// Whether the screen must be drawn whole again since the last call.
bool TakeRedraw();
// Catches SIGWINCH while the view is drawn (true), or lets it go (false).
void WatchSize(bool watch);
