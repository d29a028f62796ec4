#pragma once

// Turns SIGTERM, SIGINT and SIGHUP into a termination request, so the program ends through the
// message loop and its usual shutdown (the cache folder is removed). A signal that arrives before
// the loop runs ends the loop as soon as it starts. Needs a QApplication.
void InstallTerminationSignals();
