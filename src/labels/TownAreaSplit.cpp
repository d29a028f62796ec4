#include "labels/TownAreaSplit.h"

#include <array>
#include <string>

#include "platform/Utf8.h"

namespace {

bool IsArabicDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'\uFF10' && c <= U'\uFF19');
}

bool IsKanjiNumeral(char32_t c) {
    return std::u32string_view(U"〇一二三四五六七八九十百千").find(c) != std::u32string_view::npos;
}

bool StartsWithNumberWord(std::string_view rest) {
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
            numeralStart = numeralStart == None ? at : numeralStart;
        } else {
            if (numeralStart != None && StartsWithNumberWord(address.substr(at))) {
                return TownAreaEnd{numeralStart, SplitWay::FirstNumeral};
            }
            numeralStart = None;
        }
        at += length;
    }
    return std::nullopt;
}
