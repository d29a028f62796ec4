#include "datastore/RecordLines.h"

#include <limits>

namespace {

constexpr bool IsBlank(char c) {
    return c >= 1 && c <= 32;
}

// The end of an unquoted field starting at from: the first comma or blank, or the end.
std::size_t PlainFieldEnd(std::string_view line, std::size_t from) {
    while (from < line.size() && line[from] != ',' && !IsBlank(line[from])) {
        ++from;
    }
    return from;
}

// True when a field starting at the position is unquoted and begins there: it is neither past
// the end (a comma last in the line adds an empty field the plain reading does not give) nor a
// quote nor a blank.
bool PlainStart(std::string_view line, std::size_t at) {
    return at < line.size() && line[at] != '"' && !IsBlank(line[at]);
}

} // namespace

RecordLines::RecordLines(StringList lines) : lines_(std::move(lines)) {
    const std::size_t count = lines_.Count();
    fields_.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const bool plain = FindPlainFields(lines_[static_cast<long long>(i)], &fields_[i * 3]);
        const bool sameRun = plain && !runs_.empty() && runs_.back().Plain && City(runs_.back().First) == City(i);
        if (sameRun) {
            runs_.back().End = i + 1;
        } else {
            runs_.push_back({i, i + 1, plain});
        }
    }
}

// The comma-text rule on a line "code,city,place..." whose code and city are unquoted, have no
// blank and end at a comma, and whose place entry is unquoted: each field is the text up to the
// next comma or blank, which the plain reading gives as well. An empty city (two commas in a
// row) is plain too. Anything else is left to the full split.
bool RecordLines::FindPlainFields(std::string_view line, Span* fields) const {
    if (line.size() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    if (!PlainStart(line, 0)) {
        return false;
    }
    const std::size_t codeEnd = PlainFieldEnd(line, 0);
    if (codeEnd >= line.size() || line[codeEnd] != ',') {
        return false;
    }
    const std::size_t cityStart = codeEnd + 1;
    const bool emptyCity = cityStart < line.size() && line[cityStart] == ',';
    if (!emptyCity && !PlainStart(line, cityStart)) {
        return false;
    }
    const std::size_t cityEnd = PlainFieldEnd(line, cityStart);
    if (cityEnd >= line.size() || line[cityEnd] != ',') {
        return false;
    }
    const std::size_t placeStart = cityEnd + 1;
    const bool emptyPlace = placeStart < line.size() && line[placeStart] == ',';
    if (!emptyPlace && !PlainStart(line, placeStart)) {
        return false;
    }
    const std::size_t placeEnd = PlainFieldEnd(line, placeStart);
    auto span = [](std::size_t from, std::size_t to) {
        return Span{static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to - from)};
    };
    fields[0] = span(0, codeEnd);
    fields[1] = span(cityStart, cityEnd);
    fields[2] = span(placeStart, placeEnd);
    return true;
}
