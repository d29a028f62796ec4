// Fuzzes the load rule with the comma-text rule: the input is taken as a file's bytes, loaded as
// a line list from memory (reading the file itself is tested elsewhere), and every line is split
// into fields, by the line list and as views. Besides the sanitizers' findings, a line that still holds a line break, or lines
// that do not survive a save-and-split round trip, stop it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/CommaText.h"
#include "platform/StringList.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StringList lines;
    lines.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));

    StringList fields;
    CommaText::Fields views;
    for (const std::string& line : lines.Lines()) {
        Check(line.find_first_of("\r\n") == std::string::npos, "a loaded line holds a line break");
        fields.SetCommaText(line);
        Check(fields.Count() <= line.size() + 1, "more fields than characters");
        views.Split(line);
        Check(views.Count() == fields.Count(), "field views and the line list disagree on the count");
        for (std::size_t i = 0; i < views.Count(); ++i) {
            Check(views[i] == fields[static_cast<long long>(i)], "field views and the line list disagree");
        }
    }

    StringList reread;
    reread.SetText(lines.Text());
    Check(reread.Lines() == lines.Lines(), "lines changed through Text and SetText");
    return 0;
}
