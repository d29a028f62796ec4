#include "labels/AddressNumber.h"

#include <array>
#include <cstddef>
#include <optional>

#include "addresses/KanjiNumerals.h"
#include "platform/Utf8.h"

namespace {

// What a character is to the extraction; letters are upper case by now.
enum class Kind { Digit, Letter, Hyphen, Separator, Dropped };

std::u32string Decoded(std::string_view text) {
    std::u32string decoded;
    while (!text.empty()) {
        const Utf8::Character character = Utf8::Decode(text);
        const std::size_t length = character.Length == 0 ? 1 : character.Length;
        decoded += character.Length == 0 ? U'\uFFFD' : character.CodePoint;
        text.remove_prefix(length);
    }
    return decoded;
}

// Full-width ASCII as ASCII, every dash as '-', lower case raised.
char32_t Folded(char32_t c) {
    if (c >= U'\uFF01' && c <= U'\uFF5E') {
        c -= 0xFEE0;
    }
    switch (c) {
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2015':
    case U'\u2212':
    case U'\u30FC':
    case U'\uFF70':
        return U'-';
    default:
        break;
    }
    return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c;
}

Kind KindOf(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return Kind::Digit;
    }
    if (c >= U'A' && c <= U'Z') {
        return Kind::Letter;
    }
    if (c == U'-') {
        return Kind::Hyphen;
    }
    if (c == U'&' || c == U'/' || c == U'\u30FB' || c == U'\uFF65' || c == U'.') {
        return Kind::Dropped;
    }
    return Kind::Separator;
}

std::optional<int> KanjiDigit(char32_t c) {
    return KanjiNumerals::Digit(c);
}

int KanjiUnit(char32_t c) {
    return KanjiNumerals::Unit(c);
}

bool IsKanjiNumeral(char32_t c) {
    return KanjiNumerals::IsNumeral(c);
}

// The Arabic form of a run of kanji numerals: 二十三 → 23, 百五 → 105, 一〇 → 10.
std::u32string ArabicOf(std::u32string_view run) {
    bool hasUnit = false;
    for (const char32_t c : run) {
        hasUnit = hasUnit || KanjiUnit(c) != 0;
    }
    std::string digits;
    if (!hasUnit) {
        for (const char32_t c : run) {
            digits += static_cast<char>('0' + *KanjiDigit(c));
        }
    } else {
        long total = 0;
        long current = 0;
        for (const char32_t c : run) {
            if (const int unit = KanjiUnit(c); unit != 0) {
                total += (current == 0 ? 1 : current) * unit;
                current = 0;
            } else {
                current = current * 10 + *KanjiDigit(c);
            }
        }
        digits = std::to_string(total + current);
    }
    return std::u32string(digits.begin(), digits.end());
}

// The words a kanji numeral stands before when it is a street number.
bool StartsWithNumberWord(std::u32string_view rest) {
    constexpr std::array<std::u32string_view, 7> words{U"丁", U"番", U"号", U"地割", U"線", U"の", U"ノ"};
    for (const std::u32string_view word : words) {
        if (rest.starts_with(word)) {
            return true;
        }
    }
    return false;
}

std::u32string WithArabicNumbers(std::u32string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && IsKanjiNumeral(text[end])) {
            ++end;
        }
        if (end == i) {
            out += text[i++];
            continue;
        }
        const std::u32string_view run = text.substr(i, end - i);
        // 五番地の二: the number after の counts as well.
        const bool afterNo = i > 0 && (text[i - 1] == U'の' || text[i - 1] == U'ノ');
        out += (afterNo || StartsWithNumberWord(text.substr(end))) ? ArabicOf(run) : std::u32string(run);
        i = end;
    }
    return out;
}

// The characters the extraction keeps, with every run of others as one hyphen.
std::string Kept(std::u32string_view text) {
    std::string kept;
    const auto kindAt = [&text](std::size_t i) { return i < text.size() ? KindOf(text[i]) : Kind::Separator; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        Kind kind = KindOf(text[i]);
        if (kind == Kind::Dropped) {
            continue;
        }
        if (kind == Kind::Letter) {
            // Letters next to letters (after dropping & / ・ .) are words, not building letters.
            std::size_t before = i;
            while (before > 0 && KindOf(text[before - 1]) == Kind::Dropped) {
                --before;
            }
            std::size_t after = i + 1;
            while (kindAt(after) == Kind::Dropped) {
                ++after;
            }
            const bool inWord =
                (before > 0 && KindOf(text[before - 1]) == Kind::Letter) || kindAt(after) == Kind::Letter;
            // An F after a number is a floor, as in 2F.
            const bool floor = text[i] == U'F' && !kept.empty() && kept.back() >= '0' && kept.back() <= '9';
            if (inWord || floor) {
                kind = Kind::Separator;
            }
        }
        if (kind == Kind::Separator || kind == Kind::Hyphen) {
            if (!kept.empty() && kept.back() != '-') {
                kept += '-';
            }
            continue;
        }
        // A hyphen between a number and the letter after it goes.
        if (kind == Kind::Letter && kept.size() >= 2 && kept.back() == '-' && kept[kept.size() - 2] >= '0' &&
            kept[kept.size() - 2] <= '9') {
            kept.pop_back();
        }
        kept += static_cast<char>(text[i]);
    }
    while (!kept.empty() && kept.back() == '-') {
        kept.pop_back();
    }
    return kept;
}

} // namespace

std::string AddressNumber(std::string_view afterTownArea) {
    std::u32string text = Decoded(afterTownArea);
    for (char32_t& c : text) {
        c = Folded(c);
    }
    return Kept(WithArabicNumbers(text));
}
