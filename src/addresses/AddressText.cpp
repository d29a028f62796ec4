/*
 * Folds an address in three steps: the bytes are decoded into characters that remember their byte
 * offsets, these are widened in place, and the result is written from left to right. The last step
 * looks at the neighbours of a character: the one before as already folded, the one after as
 * widened only. Widening comes first because the later rules are tested against full-width kana
 * and ASCII. The number readers expect text folded this way, since they know ASCII digits only.
 */
#include "addresses/AddressText.h"

#include <array>

#include "addresses/FoldingTables.h"
#include "addresses/KanjiNumerals.h"
#include "platform/Utf8.h"

namespace {

struct Character {
    char32_t CodePoint;
    std::uint32_t Start;
    std::uint32_t End;
};

// Full-width katakana for the half-width letters U+FF66 to U+FF9D.
constexpr std::array<char16_t, 56> HalfWidthKana{
    0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6,
    0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE,
    0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3};

// Includes 々 (U+3005), which lies outside both ideograph blocks, so that ノ or ガ after it is
// treated as after any other kanji.
bool IsKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

bool IsKanjiNumeral(char32_t c) {
    return KanjiNumerals::IsNumeral(c);
}

// The long-vowel mark ー is left out because it is a letter in katakana names; FoldOne takes it for
// a dash only after a digit.
bool IsDash(char32_t c) {
    return c == U'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE63 || c == 0xFF0D || c == 0x2043;
}

// Takes full-width letters. From カ to チ plain and voiced letters alternate, so an even distance
// from U+30AB is a plain one; the small ッ shifts ツ, テ and ト, which are tested singly; ハ to ホ come
// in threes: plain, voiced, semi-voiced.
bool CanBeVoiced(char32_t c) {
    return (c >= 0x30AB && c <= 0x30C8 && c != 0x30C3 && (c - 0x30AB) % 2 == 0 && c < 0x30C3) || c == 0x30C4 ||
           c == 0x30C6 || c == 0x30C8 || (c >= 0x30CF && c <= 0x30DB && (c - 0x30CF) % 3 == 0);
}

// One character in the common width: ASCII for full-width ASCII, full-width for half-width kana.
char32_t Widen(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) {
        c = c - 0xFF01 + 0x21;
    } else if (c >= 0xFF66 && c <= 0xFF9D) {
        c = HalfWidthKana[c - 0xFF66];
    } else if (c == 0xFF64) {
        c = 0x3001;
    } else if (c == 0xFF65) {
        c = 0x30FB;
    } else if (c == 0xFF61) {
        c = 0x3002;
    } else if (c == 0xFF62 || c == 0xFF63) {
        c = c - 0xFF62 + 0x300C;
    }
    // Runs after the width change so that full-width letters are covered too: ａ (U+FF41) first
    // becomes a (U+0061), then A.
    if (c >= U'a' && c <= U'z') {
        c = c - U'a' + U'A';
    }
    return c;
}

void Decode(std::string_view text, std::vector<Character>& characters) {
    characters.clear();
    for (std::size_t at = 0; at < text.size();) {
        const Utf8::Character c = Utf8::Decode(text.substr(at));
        // A byte that does not decode still moves the position by one, or the loop would never
        // end; the offsets of later characters count it.
        const std::size_t length = c.Length == 0 ? 1 : c.Length;
        if (c.Length != 0) {
            characters.push_back(
                {c.CodePoint, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + length)});
        }
        at += length;
    }
}

// Widens every character and joins half-width voicing marks to their letters.
void Widen(std::vector<Character>& characters) {
    // Written over the same vector: out never passes the character being read, because each one
    // read adds at most one.
    std::size_t out = 0;
    for (const Character& c : characters) {
        const bool voicing = c.CodePoint == 0xFF9E || c.CodePoint == 0xFF9F;
        if (voicing && out > 0) {
            Character& previous = characters[out - 1];
            if (c.CodePoint == 0xFF9E && previous.CodePoint == 0x30A6) {
                previous = {0x30F4, previous.Start, c.End};
                continue;
            }
            // The semi-voiced mark joins only ハ to ホ. The voiced letter comes one after its plain
            // letter and the semi-voiced two after: ハ (U+30CF) with ﾟ gives パ (U+30D1).
            if (CanBeVoiced(previous.CodePoint) && (c.CodePoint == 0xFF9E || (previous.CodePoint >= 0x30CF))) {
                previous = {previous.CodePoint + (c.CodePoint == 0xFF9E ? 1U : 2U), previous.Start, c.End};
                continue;
            }
        }
        characters[out++] = {voicing ? c.CodePoint - 0xFF9E + 0x309B : Widen(c.CodePoint), c.Start, c.End};
    }
    characters.resize(out);
}

bool SuffixFollows(const std::vector<Character>& characters, std::size_t at) {
    if (at >= characters.size()) {
        return false;
    }
    const char32_t c = characters[at].CodePoint;
    if (c == U'番' || c == U'号' || c == U'条' || c == U'線' || c == U'区') {
        return true;
    }
    const char32_t next = at + 1 < characters.size() ? characters[at + 1].CodePoint : 0;
    return (c == U'丁' && next == U'目') || (c == U'地' && next == U'割');
}

void Append(AddressText::Folded& folded, char32_t c, std::uint32_t start, std::uint32_t end) {
    const std::size_t length = Utf8::Append(c, folded.Text);
    // Both vectors get one entry per byte of Text, so a byte position in Text indexes them
    // directly.
    if (folded.KeepSources) {
        folded.SourceStart.insert(folded.SourceStart.end(), length, start);
        folded.SourceEnd.insert(folded.SourceEnd.end(), length, end);
    }
}

// A run of kanji numerals before a suffix, written as Arabic digits; the number of characters
// used, or 0 when the run is no such numeral.
std::size_t AppendKanjiNumber(AddressText::Folded& folded, const std::vector<Character>& characters, std::size_t at) {
    std::size_t end = at;
    std::u32string numeral;
    // A run of more than eight numerals is refused, since the ninth then stands where the suffix
    // has to be.
    while (end < characters.size() && IsKanjiNumeral(characters[end].CodePoint) && numeral.size() < 8) {
        numeral += characters[end++].CodePoint;
    }
    if (!SuffixFollows(characters, end)) {
        return 0;
    }
    const std::optional<std::uint32_t> value = KanjiNumerals::Value(numeral);
    if (!value) {
        return 0;
    }
    const std::string digits = std::to_string(*value);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Each digit stands for the whole numeral in the original text.
        Append(folded, static_cast<char32_t>(digits[i]), characters[at].Start, characters[end - 1].End);
    }
    return end - at;
}

char32_t FoldOne(const std::vector<Character>& characters, std::size_t at, char32_t previous) {
    const char32_t c = characters[at].CodePoint;
    const char32_t next = at + 1 < characters.size() ? characters[at + 1].CodePoint : 0;
    if (IsDash(c) || ((c == 0x30FC || c == 0x2015) && IsDigit(previous))) {
        return U'-';
    }
    if (c == 0x301C || c == U'~') {
        return U'~';
    }
    if (c == 0x30F6 || c == 0x30F5) {
        return 0x30B1;
    }
    if ((c == U'が' || c == U'ガ') && IsKanji(previous) && IsKanji(next)) {
        return 0x30B1;
    }
    // Kana lie below U+3400, so the rules for ノ and の further down still see them.
    if (c >= 0x3400) {
        return FoldingTables::StandardKanji(c);
    }
    if (c == U'ノ' && IsKanji(previous)) {
        return U'の';
    }
    if (c == U'の' && IsDigit(previous) && (IsDigit(next) || IsKanjiNumeral(next))) {
        return U'-';
    }
    return c;
}

bool IsBlank(char32_t c) {
    return c <= 0x20 || c == 0x3000 || c == 0xA0 || c == 0x7F;
}

} // namespace

namespace AddressText {

// The text must not be a view of folded.Text, which is cleared before anything is decoded.
void Fold(std::string_view utf8, Folded& folded) {
    folded.Text.clear();
    folded.SourceStart.clear();
    folded.SourceEnd.clear();
    // Kept between calls: folding is done for every name of the list and every address asked.
    thread_local std::vector<Character> characters;
    Decode(utf8, characters);
    Widen(characters);
    char32_t previous = 0;
    for (std::size_t at = 0; at < characters.size();) {
        const Character& c = characters[at];
        // previous is left as it is, so a blank does not hide the character before it: 丸 ノ内 folds
        // to 丸の内.
        if (IsBlank(c.CodePoint)) {
            ++at;
            continue;
        }
        // Only the start of a run is tried. Without the second test a refused run would be tried
        // again from its next numeral, and its tail could become digits.
        if (IsKanjiNumeral(c.CodePoint) && !IsKanjiNumeral(previous)) {
            if (const std::size_t used = AppendKanjiNumber(folded, characters, at); used != 0) {
                at += used;
                previous = U'0';
                continue;
            }
        }
        if (c.CodePoint == U'り' && previous == U'通') {
            // 代々木通り and 代々木通 are one name, written either way.
            ++at;
            continue;
        }
        const char32_t out = FoldOne(characters, at, previous);
        Append(folded, out, c.Start, c.End);
        previous = out;
        ++at;
    }
}

std::string Fold(std::string_view utf8) {
    // One buffer per thread, whose KeepSources stays false because Fold does not touch it. The
    // caller gets a copy, as the next call overwrites the buffer.
    thread_local Folded folded = [] {
        Folded textOnly;
        textOnly.KeepSources = false;
        return textOnly;
    }();
    Fold(utf8, folded);
    return folded.Text;
}

Number LeadingNumber(std::string_view folded) {
    Number number;
    while (number.Length < folded.size() && folded[number.Length] >= '0' && folded[number.Length] <= '9') {
        // Once the value has nine digits, further ones count in Length only, which keeps it within
        // 32 bits: 1234567890 gives Value 123456789 and Length 10.
        if (number.Value < 100000000) {
            number.Value = number.Value * 10 + static_cast<std::uint32_t>(folded[number.Length] - '0');
        }
        ++number.Length;
    }
    return number;
}

UnitNumber ReadUnitNumber(std::string_view folded) {
    constexpr std::string_view Ordinal = "第";
    const std::size_t start = folded.starts_with(Ordinal) ? Ordinal.size() : 0;
    const Number number = LeadingNumber(folded.substr(start));
    if (number.Length == 0) {
        return {};
    }
    // Lengths are in bytes: 第23地割 takes 3 for 第, 2 for the digits and, once the unit is found, 6
    // more, 11 in all.
    UnitNumber read{number.Value, {}, start + number.Length};
    const std::string_view after = folded.substr(read.Length);
    for (const std::string_view unit : {"丁目", "地割", "線", "条", "号"}) {
        if (after.starts_with(unit)) {
            // Unit views a literal, so it stays valid after the folded text is gone.
            read.Unit = unit;
            read.Length += unit.size();
            break;
        }
    }
    return read;
}

} // namespace AddressText
