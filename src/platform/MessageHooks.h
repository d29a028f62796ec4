#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The two things the data store's fatal data error report needs from the shell: a modal error
// box and a termination request. The shell fills them with its window system, tests with
// recorders, the command-line tool with standard error.
using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle NoWindow = 0;

namespace MessageHooks {

// Shows a modal error box (error icon, one OK button) owned by the given window, or by none.
using ErrorBoxHook = std::function<void(WindowHandle owner, const std::string& textUtf8, const std::string& captionUtf8)>;
using TerminateHook = std::function<void()>;

void SetErrorBox(ErrorBoxHook hook);
void SetTerminate(TerminateHook hook);

void ShowErrorBox(WindowHandle owner, const std::string& textUtf8, const std::string& captionUtf8);
void RequestTermination();

// The application's title, the caption of its messages ("ミルテア" once set at start-up).
void SetApplicationTitle(std::string titleUtf8);
const std::string& ApplicationTitle();

} // namespace MessageHooks
