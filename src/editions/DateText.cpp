/*
 * Turns dates into fixed-width text and back, and orders them by year, then month, then day.
 */
#include "editions/DateText.h"

#include <charconv>
#include <cstdio>
#include <tuple>

namespace {

bool ParseDigits(std::string_view text, int& value) {
    // from_chars alone would take a minus sign or stop quietly at a stray letter, so every
    // character must be a digit.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

} // namespace

std::string DateText(const EditionDate& date) {
    char text[16];
    // The remainders bound the width to fit the buffer: year 12024 is written as 2024.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year % 10000, date.Month % 100, date.Day % 100);
    return text;
}

std::optional<EditionDate> ParseDateText(std::string_view text) {
    EditionDate date;
    // The length is tested first, which makes the indexing valid; 2024-2-01 has nine characters
    // and is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ParseDigits(text.substr(0, 4), date.Year) ||
        !ParseDigits(text.substr(5, 2), date.Month) || !ParseDigits(text.substr(8, 2), date.Day)) {
        return std::nullopt;
    }
    return date.Valid() ? std::optional(date) : std::nullopt;
}

bool DateBefore(const EditionDate& a, const EditionDate& b) {
    return std::tie(a.Year, a.Month, a.Day) < std::tie(b.Year, b.Month, b.Day);
}
