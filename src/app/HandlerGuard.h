#pragma once

#include "app/Application.h"
#include "platform/Exception.h"

// Runs one event handler so that no failure crosses the event loop: a failure of the Exception
// family goes to the standard exception display, any other one is shown as a box without text.
// The window stays in use either way.
template <typename Handler> void Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const Exception& error) {
        Application::ShowException(error);
    } catch (...) {
        Application::ShowException(Exception(""));
    }
}
