/*
 * Reads numbers written in kanji, either digit by digit or with units. Value first looks for a
 * unit anywhere in the run, because that decides how the digits combine, then goes through it from
 * left to right.
 */
#include "addresses/KanjiNumerals.h"

namespace KanjiNumerals {

std::optional<int> Digit(char32_t c) {
    constexpr std::u32string_view digits = U"〇一二三四五六七八九";
    // The position in the string is the digit's value.
    if (const std::size_t at = digits.find(c); at != std::u32string_view::npos) {
        return static_cast<int>(at);
    }
    return c == U'零' ? std::optional<int>(0) : std::nullopt;
}

int Unit(char32_t c) {
    return c == U'十' ? 10 : c == U'百' ? 100 : c == U'千' ? 1000 : 0;
}

std::optional<int> ArabicDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'\uFF10' && c <= U'\uFF19') {
        return static_cast<int>(c - U'\uFF10');
    }
    return std::nullopt;
}

std::optional<std::uint32_t> Value(std::u32string_view run) {
    if (run.empty()) {
        return std::nullopt;
    }
    bool positional = false;
    for (const char32_t c : run) {
        positional = positional || Unit(c) != 0;
    }
    std::uint32_t total = 0;
    std::uint32_t current = 0;
    // With units, 千二百三十四 adds up 1000, 200, 30 and 4; without, 一〇五 grows from 1 to 10 to 105.
    for (const char32_t c : run) {
        if (const std::optional<int> digit = Digit(c)) {
            current =
                positional ? static_cast<std::uint32_t>(*digit) : current * 10 + static_cast<std::uint32_t>(*digit);
            // Checked after each digit, so the next multiplication by ten cannot overflow.
            if (current > 1000000) {
                return std::nullopt;
            }
            continue;
        }
        const int unit = Unit(c);
        if (unit == 0) {
            return std::nullopt;
        }
        // A unit with no digit before it counts once: 十 is 10.
        total += (current == 0 ? 1 : current) * static_cast<std::uint32_t>(unit);
        current = 0;
    }
    return total + current;
}

} // namespace KanjiNumerals
