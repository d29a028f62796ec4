/*
 * Finds where the town area of an address ends by scanning for the first numeral that looks like a
 * street number. An Arabic digit ends it at once, while a run of kanji numerals does so only if a
 * number word follows, since town names hold such numerals too.
 */
#include "labels/TownAreaSplit.h"

#include <array>
#include <string>

#include "addresses/KanjiNumerals.h"
#include "platform/Utf8.h"

namespace {

bool IsArabicDigit(char32_t c) {
    return KanjiNumerals::ArabicDigit(c).has_value();
}

bool IsKanjiNumeral(char32_t c) {
    return KanjiNumerals::IsNumeral(c);
}

bool StartsWithNumberWord(std::string_view rest) {
    // Compared as prefixes, so 丁 also covers 丁目 and 番 covers 番地.
    constexpr std::array<std::string_view, 6> words{"丁", "番", "号", "地割", "線", "ノ"};
    for (const std::string_view word : words) {
        if (rest.starts_with(word)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view SplitWayName(SplitWay way) {
    return way == SplitWay::TownList ? "town-list" : "first-numeral";
}

std::optional<TownAreaEnd> PlainTownAreaSplit::TownEnd(std::string_view address) const {
    constexpr std::size_t None = std::string_view::npos;
    // Where the kanji numerals just read begin, or None.
    std::size_t numeralStart = None;
    for (std::size_t at = 0; at < address.size();) {
        const Utf8::Character character = Utf8::Decode(address.substr(at));
        const std::size_t length = character.Length == 0 ? 1 : character.Length;
        if (character.Length != 0 && IsArabicDigit(character.CodePoint)) {
            return TownAreaEnd{at, SplitWay::FirstNumeral};
        }
        if (character.Length != 0 && IsKanjiNumeral(character.CodePoint)) {
            // Keeps the start of the run, so 十二番 is cut before 十.
            numeralStart = numeralStart == None ? at : numeralStart;
        } else {
            if (numeralStart != None && StartsWithNumberWord(address.substr(at))) {
                return TownAreaEnd{numeralStart, SplitWay::FirstNumeral};
            }
            // In 三田三丁目 the 田 clears the first 三; the second stands before 丁, giving offset 6.
            numeralStart = None;
        }
        at += length;
    }
    return std::nullopt;
}
