// Fuzzes the load rule with the comma-text rule: the input is written to a file, loaded as a
// line list, and every line is split into fields. Besides the sanitizers' findings, a line that
// still holds a line break, or lines that do not survive a save-and-split round trip, stop it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/Exception.h"
#include "platform/StringList.h"

namespace {

const std::string& InputPath() {
    static const std::string path = "/tmp/miltea-fuzz-load-" + std::to_string(::getpid()) + ".csv";
    // Registered after the path is made, so it runs before the path is destroyed.
    static const bool removedAtExit = std::atexit([] { std::remove(InputPath().c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void WriteInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    Check(file != nullptr, "cannot write the input file");
    Check(size == 0 || std::fwrite(data, 1, size, file) == size, "short write of the input file");
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size);
    StringList lines;
    try {
        lines.LoadFromFile(InputPath());
    } catch (const Exception&) {
        Check(false, "a readable file failed to load");
    }

    StringList fields;
    for (const std::string& line : lines.Lines()) {
        Check(line.find_first_of("\r\n") == std::string::npos, "a loaded line holds a line break");
        fields.SetCommaText(line);
        Check(fields.Count() <= line.size() + 1, "more fields than characters");
    }

    StringList reread;
    reread.SetText(lines.Text());
    Check(reread.Lines() == lines.Lines(), "lines changed through Text and SetText");
    return 0;
}
