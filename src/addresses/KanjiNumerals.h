#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numerals as addresses write them, recognised and read in this one place: the kanji digits 〇 (or
// 零) and 一 to 九, the kanji units 十, 百 and 千, and Arabic digits of either width. A run of kanji
// numerals is read by its units where it holds one (二十三 23, 百五 105) and digit by digit where it
// holds none (一〇五 105).
namespace KanjiNumerals {

// 〇 and 零 0, 一 1 … 九 9; nothing for any other character.
std::optional<int> Digit(char32_t c);
// 十 10, 百 100, 千 1000; 0 for any other character.
int Unit(char32_t c);
// 0 to 9 and ０ to ９; nothing for any other character.
std::optional<int> ArabicDigit(char32_t c);

// A kanji digit or unit. Asked for nearly every character folded, so a switch in the header.
inline bool IsNumeral(char32_t c) {
    switch (c) {
    case U'〇':
    case U'零':
    case U'一':
    case U'二':
    case U'三':
    case U'四':
    case U'五':
    case U'六':
    case U'七':
    case U'八':
    case U'九':
    case U'十':
    case U'百':
    case U'千':
        return true;
    default:
        return false;
    }
}

// The value of a run of kanji numerals; nothing for an empty run, other text, or a value above a
// million.
std::optional<std::uint32_t> Value(std::u32string_view run);

} // namespace KanjiNumerals
