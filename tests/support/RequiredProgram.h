#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

// The path of a program that a test starts, found on PATH. A program that is not installed fails
// the test with the package to install (scripts/install-deps.sh names it): a test never skips or
// passes for want of a program.
inline std::string RequiredProgram(const std::string& name, const std::string& package) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        const std::size_t end = folders.find(':');
        const std::string candidate = std::string(folders.substr(0, end)) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    }
    ADD_FAILURE() << name << " is not installed: install the package " << package
                  << " (scripts/install-deps.sh installs it)";
    return name;
}
