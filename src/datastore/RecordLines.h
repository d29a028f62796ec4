#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StringList.h"

// The record lines of one prefecture file as the lookups read them. When a line is loaded, its
// first three fields (code, city, place entry) are taken where the comma-text rule gives them
// plainly: each starts with neither a quote nor a blank, and the first two end at a comma. Such
// lines are grouped in runs of one city, so a lookup skips a whole run of another city and splits
// only the lines whose fields are not plain. What the lookups answer is the same as splitting
// every line.
class RecordLines {
public:
    // A run of lines: either plain lines of one city, or one line that must be split.
    struct Run {
        std::size_t First;
        std::size_t End;
        bool Plain;
    };

    RecordLines() = default;
    explicit RecordLines(StringList lines);

    const StringList& Lines() const noexcept { return lines_; }
    const std::vector<Run>& Runs() const noexcept { return runs_; }
    // The plain fields of a line of a plain run.
    std::string_view Code(std::size_t line) const { return Field(line, 0); }
    std::string_view City(std::size_t line) const { return Field(line, 1); }
    std::string_view Place(std::size_t line) const { return Field(line, 2); }

private:
    struct Span {
        std::uint32_t Offset;
        std::uint32_t Length;
    };
    std::string_view Field(std::size_t line, std::size_t field) const {
        const std::string_view text = lines_[static_cast<long long>(line)];
        const Span span = fields_[line * 3 + field];
        return text.substr(span.Offset, span.Length);
    }
    bool FindPlainFields(std::string_view line, Span* fields) const;

    StringList lines_;
    // Three spans per line; meaningful for the lines of plain runs only.
    std::vector<Span> fields_;
    std::vector<Run> runs_;
};
