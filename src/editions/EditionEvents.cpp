#include "editions/EditionEvents.h"

#include <algorithm>
#include <charconv>

#include "editions/EditionError.h"
#include "platform/StringList.h"
#include "platform/TextSplit.h"

namespace {

constexpr std::string_view Header = "miltea-events 1";

// One record: its code, the compared fields joined by a byte no list text holds, and its line.
struct KeyedLine {
    std::string Code;
    std::string Key;
    std::string_view Line;
};

std::vector<KeyedLine> KeyedLines(const StringList& lines, const ListKind& kind) {
    std::vector<KeyedLine> keyed;
    keyed.reserve(lines.Count());
    StringList fields;
    for (const std::string_view line : lines) {
        fields.SetCommaText(line, kind.FieldCount);
        const auto field = [&fields](std::size_t index) {
            return index < fields.Count() ? fields[static_cast<long long>(index)] : std::string_view();
        };
        KeyedLine entry{std::string(field(kind.CodeField)), {}, line};
        for (const std::size_t index : kind.ComparedFields) {
            entry.Key += field(index);
            entry.Key += '\x1f';
        }
        keyed.push_back(std::move(entry));
    }
    // Stable, so the records of one code keep their list's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const KeyedLine& a, const KeyedLine& b) { return a.Code < b.Code; });
    return keyed;
}

using Range = std::pair<std::vector<KeyedLine>::const_iterator, std::vector<KeyedLine>::const_iterator>;

Range CodeRange(std::vector<KeyedLine>::const_iterator from, std::vector<KeyedLine>::const_iterator end) {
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

bool SameRecords(Range a, Range b) {
    std::vector<std::string_view> left;
    std::vector<std::string_view> right;
    for (auto it = a.first; it != a.second; ++it) {
        left.push_back(it->Key);
    }
    for (auto it = b.first; it != b.second; ++it) {
        right.push_back(it->Key);
    }
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

StringList LinesOfBytes(std::string_view bytes) {
    StringList lines;
    lines.LoadFromBytes(std::string(bytes));
    return lines;
}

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
    const StringList oldLines = LinesOfBytes(earlier);
    const StringList newLines = LinesOfBytes(later);
    const std::vector<KeyedLine> before = KeyedLines(oldLines, kind);
    const std::vector<KeyedLine> after = KeyedLines(newLines, kind);
    std::vector<CodeEvent> events;
    auto o = before.cbegin();
    auto n = after.cbegin();
    while (o != before.cend() || n != after.cend()) {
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
            if (!SameRecords(oldRange, newRange)) {
                events.push_back({o->Code, ChangeKind::Changed, LinesOf(oldRange), LinesOf(newRange)});
            }
            o = oldRange.second;
            n = newRange.second;
        }
    }
    return events;
}

std::string Write(const std::vector<CodeEvent>& events) {
    std::string text(Header);
    text += '\n';
    for (const CodeEvent& event : events) {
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

std::vector<CodeEvent> Read(std::string_view text) {
    std::vector<std::string_view> lines = SplitOn(text, "\n");
    if (lines.empty() || lines.front() != Header || !lines.back().empty()) {
        Damaged();
    }
    lines.pop_back();
    std::vector<CodeEvent> events;
    for (std::size_t i = 1; i < lines.size();) {
        const std::vector<std::string_view> head = SplitOn(lines[i++], "\t");
        std::size_t before = 0;
        std::size_t after = 0;
        if (head.size() != 5 || head[0] != "E" || !ParseCount(head[3], before) || !ParseCount(head[4], after) ||
            before + after > lines.size() - i) {
            Damaged();
        }
        CodeEvent event{std::string(head[1]), ChangeKind::Added, {}, {}};
        if (head[2] == "removed") {
            event.Change = ChangeKind::Removed;
        } else if (head[2] == "changed") {
            event.Change = ChangeKind::Changed;
        } else if (head[2] != "added") {
            Damaged();
        }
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
