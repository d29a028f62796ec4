#pragma once

#include <functional>

#include "platform/AnsiString.h"

// Runs the body and shows whatever escapes it: a failure of the Exception family with the
// standard exception display, any other failure as a box without text. Returns 0.
int RunGuarded(const std::function<void()>& body) noexcept;

// The whole program on the data under appDir: creates the QApplication (unless one exists), sets
// the title, creates the main window and then the hidden About box, runs the message loop and
// destroys both windows, which removes the cache folder. Returns 0 on every path.
int MilteaMain(int& argc, char** argv, const AnsiString& appDir);
