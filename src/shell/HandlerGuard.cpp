/*
 * Rethrows the failure being handled to tell its type, then shows it to match.
 */
#include "shell/HandlerGuard.h"

#include "platform/Exception.h"
#include "shell/Application.h"

void ShowCurrentFailure() noexcept {
    try {
        throw;
    } catch (const Exception& error) {
        Application::ShowException(error);
    } catch (...) {
        Application::ShowException(Exception(""));
    }
}
