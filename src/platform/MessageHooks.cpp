/*
 * Holds the error box, the termination request and the title in one process-wide object that the
 * setters replace and the other functions read.
 */
#include "platform/MessageHooks.h"

#include <cstdio>

namespace MessageHooks {
namespace {

struct Hooks {
    ErrorBoxHook errorBox = [](WindowHandle, const std::string& text, const std::string& caption) {
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
    };
    // Does nothing by default, so RequestTermination simply returns to its caller until a hook is
    // set.
    TerminateHook terminate = [] {};
    std::string title;
};

Hooks& Current() {
    static Hooks hooks;
    return hooks;
}

} // namespace

void SetErrorBox(ErrorBoxHook hook) { Current().errorBox = std::move(hook); }
void SetTerminate(TerminateHook hook) { Current().terminate = std::move(hook); }

void ShowErrorBox(WindowHandle owner, const std::string& textUtf8, const std::string& captionUtf8) {
    // Calling an empty std::function throws, so a hook set to empty is skipped here instead.
    if (Current().errorBox) {
        Current().errorBox(owner, textUtf8, captionUtf8);
    }
}

void RequestTermination() {
    if (Current().terminate) {
        Current().terminate();
    }
}

void SetApplicationTitle(std::string titleUtf8) { Current().title = std::move(titleUtf8); }
const std::string& ApplicationTitle() { return Current().title; }

} // namespace MessageHooks
