#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editions/ListKind.h"

// What became of one code between two consecutive editions.
enum class ChangeKind { Added, Removed, Changed };

// "added", "removed" or "changed".
std::string_view ChangeName(ChangeKind change);

// One code's event: its records in the earlier edition (none when added) and in the later one
// (none when removed), as the lists' own lines in code page 932, each in its list's order.
struct CodeEvent {
    std::string Code;
    ChangeKind Change = ChangeKind::Added;
    std::vector<std::string> Before;
    std::vector<std::string> After;

    bool operator==(const CodeEvent&) const = default;
};

namespace EditionEvents {

// The events between the earlier and the later list, ordered by code: a code only in the later is
// added, one only in the earlier removed, and one in both changed when its records differ in any
// of the kind's compared fields (taken as a set of records, so a reordering alone is no change).
std::vector<CodeEvent> Compare(std::string_view earlier, std::string_view later, const ListKind& kind);

// The events as the text kept on disk, and back. The text names the pair of lists it is of, so a
// file put in another pair's place is told; files written before that carry no name and are read
// as they are. Reading throws EEditionError on text that is not such a file or names another pair.
std::string Write(const std::vector<CodeEvent>& events, std::string_view pair);
std::vector<CodeEvent> Read(std::string_view text, std::string_view pair);

} // namespace EditionEvents
