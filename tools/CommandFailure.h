#pragma once

#include <functional>

// Runs a command and gives its exit status. A failure that escapes it is told on standard error in
// Japanese (with the failure's class, or in English too for anything else) and gives the status
// Failed, so the tool never ends on an exception.
int RunReportingFailure(const std::function<int()>& command);
