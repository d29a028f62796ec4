#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into a termination request, so the program ends through the
// message loop and its usual shutdown (the cache folder is removed). A signal that arrives before
// the loop runs ends the loop as soon as it starts; a modal box that is open or opens later, such
// as a start-up error report, is closed. Needs a QApplication.
void InstallTerminationSignals();
// True once one of these signals has arrived; safe to ask from any step, the split included, which
// ends early when it is.
bool TerminationSignalPending() noexcept;
