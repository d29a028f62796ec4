#pragma once

#include <string>

#include "platform/Exception.h"
#include "platform/MessageHooks.h"

// The data store's one way of telling the user that a guarded step failed: a modal error box
// with the failure's text and class, then a termination request. Shown through MessageHooks.
struct FatalDataErrorTexts {
    std::string Text;
    std::string Caption;
};

// "<message>\n\n例外（<class>）が発生したため、アプリケーションを終了します！" and
// "例外 - <application title>".
FatalDataErrorTexts FormatFatalDataError(const Exception& error);

// Shows the report owned by the given window (or by none), then requests termination.
void FatalDataErrorReport(const Exception& error, WindowHandle owner);
