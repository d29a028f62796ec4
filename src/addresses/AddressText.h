#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one form in which addresses are compared: written by people or by the list, an address
// folds to the same text whatever its width, spacing, dashes or numerals.
// - full-width ASCII becomes ASCII, Latin letters upper case; half-width katakana becomes
//   full-width (a voicing mark joins its letter); blanks of any width disappear;
// - every dash (－ − ‐ ― and ー after a digit) becomes '-', 〜 and ～ become '~';
// - ヶ, ヵ and ケ become ケ, and が or ガ between kanji too (霞が関, 霞ヶ関, 霞ケ関, 桜ガ丘); ノ after a kanji
//   becomes の (丸ノ内);
// - a variant kanji becomes its standard character (淵 and 渕 as 淵, 檜 and 桧 as 檜: the search's
//   table, FoldingTables), and 通り becomes 通;
// - a kanji numeral in front of 丁目, 番, 号, 条, 線, 地割 or 区 becomes Arabic (五丁目, 二十三番);
// - brackets （） become ( ) like the other full-width ASCII.
// Text that is not valid UTF-8 keeps its valid characters; a broken byte is dropped.
namespace AddressText {

// The folded text with, for each of its bytes, where the character it came from starts and ends
// in the original text (byte offsets); without KeepSources, the text only.
struct Folded {
    std::string Text;
    std::vector<std::uint32_t> SourceStart;
    std::vector<std::uint32_t> SourceEnd;
    bool KeepSources = true;

    // The end in the original text of the first `length` folded bytes.
    std::size_t SourceEndOf(std::size_t length) const { return length == 0 ? 0 : SourceEnd[length - 1]; }
};

void Fold(std::string_view utf8, Folded& folded);
std::string Fold(std::string_view utf8);

// The number of ASCII digits at the start of folded text and their value (capped at a billion).
struct Number {
    std::uint32_t Value = 0;
    std::size_t Length = 0;
};
Number LeadingNumber(std::string_view folded);

// A number with its unit at the start of folded text, 第 before it allowed: "第23地割", "2線",
// "5丁目", "3条"; Unit empty when none of 丁目, 地割, 線, 条, 号 follows. Length covers the unit.
struct UnitNumber {
    std::uint32_t Value = 0;
    std::string_view Unit;
    std::size_t Length = 0;
};
UnitNumber ReadUnitNumber(std::string_view folded);

} // namespace AddressText
