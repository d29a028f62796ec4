#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SampleList.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

// The shared objects the dynamic loader initialised in one run, as it reports them to LD_DEBUG=libs.
std::vector<std::string> LoadedObjects(const std::string& loaderReport) {
    const std::string marker = "calling init: ";
    std::vector<std::string> objects;
    std::istringstream in(loaderReport);
    for (std::string line; std::getline(in, line);) {
        if (const auto at = line.find(marker); at != std::string::npos) {
            objects.push_back(line.substr(at + marker.size()));
        }
    }
    return objects;
}

// The C library (with its own character-set converters), zlib, the C++ runtime, and the sanitizers'
// runtimes in a sanitizer build.
bool IsRuntime(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    static const std::vector<std::string> runtime{"ld-linux", "libc.so",   "libm.so",    "libgcc_s.so",
                                                  "libz.so",  "libstdc++", "libasan.so", "libubsan.so"};
    return path.find("/gconv/") != std::string::npos ||
           std::any_of(runtime.begin(), runtime.end(), [&](const std::string& r) { return name.starts_with(r); });
}

struct StartCase : NamedCase {
    std::vector<std::string> Arguments;
    std::string Input;
    bool Module;
};

class StartupLibrariesTest : public testing::TestWithParam<StartCase> {
protected:
    void SetUp() override { folder_.WriteList(SampleListLines()); }

    ToolResult RunWithLoaderReport(std::vector<std::string> arguments, const std::string& input) {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        ::setenv("LD_DEBUG", "libs", 1);
        ToolResult result = RunTool(arguments, input);
        ::unsetenv("LD_DEBUG");
        return result;
    }

    TempFolder folder_;
};

// A plain lookup loads nothing beyond the runtime; ICU, libzip, pugixml and libxlsxwriter come in
// with the module, and only for the commands that need them.
TEST_P(StartupLibrariesTest, LoadsWhatTheCommandNeeds) {
    const StartCase& c = GetParam();
    const ToolResult result = RunWithLoaderReport(c.Arguments, c.Input);
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::vector<std::string> loaded = LoadedObjects(result.Err);
    ASSERT_FALSE(loaded.empty()) << result.Err;
    std::vector<std::string> others;
    std::copy_if(loaded.begin(), loaded.end(), std::back_inserter(others), [](const auto& p) { return !IsRuntime(p); });
    if (c.Module) {
        EXPECT_TRUE(
            std::any_of(others.begin(), others.end(), [](const auto& p) { return p.ends_with("/miltea-formats.so"); }));
    } else {
        EXPECT_EQ(others, std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StartupLibrariesTest,
    testing::Values(StartCase{"help", {"--help"}, "", false}, StartCase{"prefectures", {"prefectures"}, "", false},
                    StartCase{"code", {"code", "1048001"}, "", false},
                    StartCase{"find", {"find", "東京都", "千代田区", "丸の内２丁目　株式会社Ｂ"}, "", false},
                    StartCase{"batchOfLookups", {"batch"}, "code\t1048001\ncities\t東京都\ncode\t1008002\n", false},
                    // ㈱ is outside the folding tables, so the search normalises it with ICU.
                    StartCase{"searchBeyondTheTables", {"search", "㈱髙島屋"}, "", true}),
    CaseName());

} // namespace
