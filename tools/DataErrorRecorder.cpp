#include "DataErrorRecorder.h"

#include <iostream>
#include <string>

#include "platform/MessageHooks.h"

namespace {

bool terminationRequested = false;

void WriteErrorBox(WindowHandle, const std::string& textUtf8, const std::string& captionUtf8) {
    std::cerr << captionUtf8 << '\n' << textUtf8 << std::endl;
}

} // namespace

namespace DataErrorRecorder {

void Install() {
    MessageHooks::SetApplicationTitle("ミルテア");
    MessageHooks::SetErrorBox(WriteErrorBox);
    MessageHooks::SetTerminate([] { terminationRequested = true; });
}

bool Happened() noexcept {
    return terminationRequested;
}

} // namespace DataErrorRecorder
