#pragma once

// Shows the failure that is being handled: one of the Exception family with the standard exception
// display, any other one as a box without text. Call it only inside a catch block.
void ShowCurrentFailure() noexcept;

// Runs one event handler so that no failure crosses the event loop; the window stays in use.
template <typename Handler> void Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ShowCurrentFailure();
    }
}
