/*
 * Works out what changed between two texts of a list, code by code, and stores the result as text
 * that can be read back. Compare sorts the records of both texts by code and walks them side by
 * side, emitting an event for each code that was added, removed or altered. Write puts the events
 * under a header naming the pair of editions, and Read checks that header and rebuilds the events.
 * Write and Read must agree on the header, the change words and the line counts, so a change to
 * one needs the same change in the other.
 */
#include "editions/EditionEvents.h"

#include <algorithm>
#include <charconv>

#include "editions/EditionError.h"
#include "platform/StringList.h"
#include "platform/TextSplit.h"

namespace {

// Format 1 names no pair; format 2 names it after the number.
constexpr std::string_view UnnamedHeader = "miltea-events 1";
constexpr std::string_view NamedHeader = "miltea-events 2 ";

// One record: its code and its line.
struct CodedLine {
    // The code is copied because its field list is refilled for the next record; the line is only
    // a view, so the list it came from must outlive this.
    std::string Code;
    std::string_view Line;
};

// A record with too few fields reads as having empty ones instead of failing.
std::string_view Field(const StringList& fields, std::size_t index) {
    return index < fields.Count() ? fields[static_cast<long long>(index)] : std::string_view();
}

std::vector<CodedLine> CodedLines(const StringList& lines, const ListKind& kind) {
    std::vector<CodedLine> coded;
    coded.reserve(lines.Count());
    StringList fields;
    for (const std::string_view line : lines) {
        fields.SetCommaText(line, kind.FieldCount);
        coded.push_back({std::string(Field(fields, kind.CodeField)), line});
    }
    // Stable, so the records of one code keep their list's order.
    std::stable_sort(coded.begin(), coded.end(),
                     [](const CodedLine& a, const CodedLine& b) { return a.Code < b.Code; });
    return coded;
}

using Range = std::pair<std::vector<CodedLine>::const_iterator, std::vector<CodedLine>::const_iterator>;

// Relies on the sort by code: the records of one code are neighbours, so the range ends at the
// first different code.
Range CodeRange(std::vector<CodedLine>::const_iterator from, std::vector<CodedLine>::const_iterator end) {
    auto to = from;
    while (to != end && to->Code == from->Code) {
        ++to;
    }
    return {from, to};
}

std::vector<std::string> LinesOf(Range range) {
    std::vector<std::string> lines;
    for (auto it = range.first; it != range.second; ++it) {
        lines.emplace_back(it->Line);
    }
    return lines;
}

// The compared fields of each record, joined by a byte no list text holds, sorted.
std::vector<std::string> SortedKeys(Range range, const ListKind& kind) {
    std::vector<std::string> keys;
    StringList fields;
    for (auto it = range.first; it != range.second; ++it) {
        fields.SetCommaText(it->Line, kind.FieldCount);
        std::string key;
        // The separator keeps field borders in the key: without it, fields "ab" and "c" would
        // equal "a" and "bc".
        for (const std::size_t index : kind.ComparedFields) {
            key += Field(fields, index);
            key += '\x1f';
        }
        keys.push_back(std::move(key));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Most codes keep the very same lines; only where the lines differ are the fields compared.
bool SameRecords(Range a, Range b, const ListKind& kind) {
    std::vector<std::string_view> left;
    std::vector<std::string_view> right;
    for (auto it = a.first; it != a.second; ++it) {
        left.push_back(it->Line);
    }
    for (auto it = b.first; it != b.second; ++it) {
        right.push_back(it->Line);
    }
    // A different number of records is a change in itself, even if the extra one is a duplicate.
    if (left.size() != right.size()) {
        return false;
    }
    // Sorting both sides makes the order of records within a code irrelevant. These are separate
    // vectors, so the ranges keep their list's order for the event.
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right || SortedKeys(a, kind) == SortedKeys(b, kind);
}

StringList LinesOfBytes(std::string_view bytes) {
    StringList lines;
    lines.LoadFromBytes(std::string(bytes));
    return lines;
}

// The whole text must be used up, so "12x" is refused, as are an empty text and a number too large
// for the type.
bool ParseCount(std::string_view text, std::size_t& count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size();
}

[[noreturn]] void Damaged() {
    throw EEditionError("履歴データの変更点のファイルが壊れています。過去のデータを追加し直してください。");
}

} // namespace

std::string_view ChangeName(ChangeKind change) {
    switch (change) {
    case ChangeKind::Added:
        return "added";
    case ChangeKind::Removed:
        return "removed";
    case ChangeKind::Changed:
        break;
    }
    return "changed";
}

namespace EditionEvents {

std::vector<CodeEvent> Compare(std::string_view earlier, std::string_view later, const ListKind& kind) {
    // These two lists own the text that the coded lines view, so they must live until the events
    // have copied their lines.
    const StringList oldLines = LinesOfBytes(earlier);
    const StringList newLines = LinesOfBytes(later);
    const std::vector<CodedLine> before = CodedLines(oldLines, kind);
    const std::vector<CodedLine> after = CodedLines(newLines, kind);
    std::vector<CodeEvent> events;
    auto o = before.cbegin();
    auto n = after.cbegin();
    // Each pass consumes all records of the smaller code, or of both sides when the codes are
    // equal. With old codes 1, 2 and new codes 2, 3, the passes give removed 1, a comparison of 2,
    // then added 3.
    while (o != before.cend() || n != after.cend()) {
        // The end tests come before the code comparison because an iterator at its end must not be
        // dereferenced.
        if (n == after.cend() || (o != before.cend() && o->Code < n->Code)) {
            const Range removed = CodeRange(o, before.cend());
            events.push_back({o->Code, ChangeKind::Removed, LinesOf(removed), {}});
            o = removed.second;
        } else if (o == before.cend() || n->Code < o->Code) {
            const Range added = CodeRange(n, after.cend());
            events.push_back({n->Code, ChangeKind::Added, {}, LinesOf(added)});
            n = added.second;
        } else {
            const Range oldRange = CodeRange(o, before.cend());
            const Range newRange = CodeRange(n, after.cend());
            if (!SameRecords(oldRange, newRange, kind)) {
                events.push_back({o->Code, ChangeKind::Changed, LinesOf(oldRange), LinesOf(newRange)});
            }
            // Both sides move on even when no event was made; otherwise an unchanged code would be
            // compared forever.
            o = oldRange.second;
            n = newRange.second;
        }
    }
    return events;
}

std::string Write(const std::vector<CodeEvent>& events, std::string_view pair) {
    std::string text(NamedHeader);
    text.append(pair).append("\n");
    for (const CodeEvent& event : events) {
        // The counts tell the reader how many lines follow, so a record needs no escaping even if
        // it starts like an event head. One line before and two after give a head ending in 1 and
        // 2, then three lines.
        text += "E\t" + event.Code + '\t' + std::string(ChangeName(event.Change)) + '\t' +
                std::to_string(event.Before.size()) + '\t' + std::to_string(event.After.size()) + '\n';
        for (const auto* side : {&event.Before, &event.After}) {
            for (const std::string& line : *side) {
                text += line;
                text += '\n';
            }
        }
    }
    return text;
}

std::vector<CodeEvent> Read(std::string_view text, std::string_view pair) {
    std::vector<std::string_view> lines = SplitOn(text, "\n");
    // Write ends every line with a newline, so the last piece of the split must be empty; a file
    // cut off within a line fails here.
    if (lines.empty() || !lines.back().empty()) {
        Damaged();
    }
    const std::string_view head = lines.front();
    // A named header must match the requested pair exactly, which stops the changes of other
    // editions from being taken for these. An unnamed one has nothing to compare and is accepted
    // for any pair.
    if (head != UnnamedHeader && (!head.starts_with(NamedHeader) || head.substr(NamedHeader.size()) != pair)) {
        Damaged();
    }
    lines.pop_back();
    std::vector<CodeEvent> events;
    for (std::size_t i = 1; i < lines.size();) {
        // The index moves past the head here, so below, lines.size() - i is what remains for this
        // event: with 10 lines and the head at index 7, two remain and counts of 1 and 2 are
        // refused.
        const std::vector<std::string_view> head = SplitOn(lines[i++], "\t");
        std::size_t before = 0;
        std::size_t after = 0;
        if (head.size() != 5 || head[0] != "E" || !ParseCount(head[3], before) || !ParseCount(head[4], after) ||
            before + after > lines.size() - i) {
            Damaged();
        }
        // Starts as added, so the chain below only has to replace the kind or reject an unknown
        // word.
        CodeEvent event{std::string(head[1]), ChangeKind::Added, {}, {}};
        if (head[2] == "removed") {
            event.Change = ChangeKind::Removed;
        } else if (head[2] == "changed") {
            event.Change = ChangeKind::Changed;
        } else if (head[2] != "added") {
            Damaged();
        }
        // The earlier lines come first, in the order Write puts them; swapping these loops would
        // exchange the two sides.
        for (std::size_t k = 0; k < before; ++k) {
            event.Before.emplace_back(lines[i++]);
        }
        for (std::size_t k = 0; k < after; ++k) {
            event.After.emplace_back(lines[i++]);
        }
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace EditionEvents
