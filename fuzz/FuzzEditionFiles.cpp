// Fuzzes the readers of the edition store's files, which a damaged disk or a hand may change: the
// input up to its first NUL byte is a base list and the rest a delta, an events text and a
// deflated file. Each reader either gives a result or refuses with EEditionError. Besides the
// sanitizers' findings, these stop it: a delta made by ListDelta::Make that does not give its
// target back, and events that do not read back as they were written (codes without a tab).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editions/EditionCompression.h"
#include "editions/EditionError.h"
#include "editions/EditionEvents.h"
#include "editions/ListDelta.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

template <typename Read> void Refused(Read&& read) {
    try {
        read();
    } catch (const EEditionError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view base = input.substr(0, split);
    const std::string_view rest = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    Refused([&] { ListDelta::Apply(base, rest); });
    Check(ListDelta::Apply(base, ListDelta::Make(base, rest)) == rest, "a delta gives its target back");
    Refused([&] { EditionEvents::Read(rest, "a_b"); });
    Refused([&] { EditionCompression::Decompress(rest, std::size_t{1} << 20); });

    // Codes of lists that passed the check are seven digits; a tab in one cannot be written.
    const auto events = EditionEvents::Compare(base, rest, ListKinds::Establishments());
    for (const CodeEvent& event : events) {
        if (event.Code.find('\t') != std::string::npos) {
            return 0;
        }
    }
    Check(EditionEvents::Read(EditionEvents::Write(events, "a_b"), "a_b") == events, "events read back as written");
    return 0;
}
