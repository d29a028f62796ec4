#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/AnsiString.h"

// The split's bookkeeping. Records come in groups, runs of one prefecture in list order; each
// prefecture collects the record lines of all its groups in one buffer, built in place, so that
// its file is written once whichever way its groups came, and the range of its codes. The
// prefecture current before the first record is the empty name, which is not listed.
class PrefectureGroups {
public:
    // Lowest and highest code of a prefecture's records, by byte order; both empty before any.
    struct CodeRange {
        AnsiString Lowest;
        AnsiString Highest;
        void Widen(std::string_view code);
    };
    struct Prefecture {
        AnsiString Name;
        CodeRange Range;
        // Its record lines, each ended by CR LF, in list order.
        std::string Lines;
        // How much of Lines belongs to closed groups; only that part is ever saved.
        std::size_t ClosedLength = 0;
        bool HasClosedGroup = false;
        // The length of the names when this prefecture first came, its own name included.
        std::size_t NamesLength = 0;
    };

    // Makes the record's prefecture the current one; true when a group closed for it.
    bool Enter(std::string_view prefecture);
    // Adds a record line to the current prefecture: code, city, then the place entry made of
    // town area, address detail, an ideographic space and name.
    void Add(std::string_view code, std::string_view city, std::string_view town, std::string_view detail,
             std::string_view name);
    // Closes the group in progress, after the last record.
    void CloseLast();
    // The record lines of the group in progress (the last group once closed).
    std::string_view LastGroupLines() const;

    // One entry per distinct prefecture, in order of first appearance; the current one included.
    const std::vector<Prefecture>& Prefectures();
    // The names of the groups as a newline list, each name listed once.
    const AnsiString& Names() const noexcept { return names_; }

private:
    Prefecture& Current();
    void Close();

    std::vector<Prefecture> prefectures_;
    std::unordered_map<AnsiString, std::size_t> indexOf_;
    std::unordered_set<AnsiString> listed_;
    AnsiString names_;
    // The current prefecture's entry; none until the first record.
    std::size_t current_ = SIZE_MAX;
    // Where the group in progress begins in its prefecture's lines.
    std::size_t groupStart_ = 0;
};
