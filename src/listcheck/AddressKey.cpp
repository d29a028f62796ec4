/*
 * Folding runs in stages: the words of the address are folded and joined with single blanks,
 * decoded to code points so the numbering rules can look at one character at a time, rewritten by
 * those rules, then encoded as UTF-8 again. Splitting folds first and only then cuts the
 * prefecture off the front, while the prefix test works on two texts that are already folded. Each
 * fold overwrites the object's scratch buffers, but the returned string is its own.
 */
#include "listcheck/AddressKey.h"

#include <array>
#include <cstdint>

#include "addresses/KanjiNumerals.h"
#include "platform/Utf8.h"

namespace {

// Compared byte for byte with folded text, so each name must be spelled as folding leaves it. No
// name begins another, so their order does not matter.
constexpr std::array<std::string_view, 47> Prefectures{
    "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県", "栃木県", "群馬県",
    "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県", "山梨県", "長野県",
    "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県",
    "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
    "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};

// KanjiValue casts the -1 unchecked, so its runs must hold only digits and units.
int DigitOf(char32_t c) { return KanjiNumerals::Digit(c).value_or(-1); }

int MultiplierOf(char32_t c) { return KanjiNumerals::Unit(c); }

bool IsKanjiNumeral(char32_t c) { return KanjiNumerals::IsNumeral(c); }

// The value of a run of kanji numerals: 二十三 is 23, 二〇三 is 203, 千 is 1000.
std::uint64_t KanjiValue(const std::u32string& run) {
    bool positional = false;
    for (const char32_t c : run) {
        positional = positional || MultiplierOf(c) > 0;
    }
    std::uint64_t value = 0;
    if (!positional) {
        for (const char32_t c : run) {
            value = value * 10 + static_cast<std::uint64_t>(DigitOf(c));
        }
        return value;
    }
    std::uint64_t digit = 0;
    bool hasDigit = false;
    for (const char32_t c : run) {
        if (const int m = MultiplierOf(c); m > 0) {
            // A unit with no digit before it counts once: in 百二十, 百 adds 100, then 二 waits as the
            // digit until 十 adds 20, giving 120.
            value += (hasDigit ? digit : 1) * static_cast<std::uint64_t>(m);
            digit = 0;
            hasDigit = false;
        } else {
            digit = digit * 10 + static_cast<std::uint64_t>(DigitOf(c));
            hasDigit = true;
        }
    }
    return value + digit;
}

void Decode(std::string_view text, std::u32string& out) {
    out.clear();
    while (!text.empty()) {
        const Utf8::Character c = Utf8::Decode(text);
        // An undecodable byte becomes U+FFFD and is stepped over alone, so the loop always
        // advances.
        out += c.Length == 0 ? U'\uFFFD' : c.CodePoint;
        text.remove_prefix(c.Length == 0 ? 1 : c.Length);
    }
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool StartsAt(const std::u32string& text, std::size_t at, std::u32string_view word) {
    return text.compare(at, word.size(), word) == 0;
}

// The numbering words, longest first; each becomes "-" after a number.
constexpr std::array<std::u32string_view, 5> NumberWords{U"丁目", U"番地", U"番丁", U"番", U"地割"};

// True when the kanji numerals that end at "to" count something of an address (六丁目, 北一条, 三番地, の四,
// 一-二) rather than stand in a name (千代田, 三重, 四日市, 一宮).
bool CountsSomething(const std::u32string& text, std::size_t to, const std::u32string& before) {
    // The text already written decides here: in 一-二 the second numeral counts because the output
    // ends in "-".
    if (!before.empty() && (IsDigit(before.back()) || before.back() == U'-')) {
        return true;
    }
    if (to == text.size()) {
        return true;
    }
    // 四日市 keeps its 四 because 日 is not in this set, while 北一条 becomes 北1条.
    constexpr std::u32string_view Counted = U"丁番号条線地- 階ノ";
    return Counted.find(text[to]) != std::u32string_view::npos;
}

std::string Numbered(const std::u32string& text, std::u32string& out) {
    out.clear();
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = text[at];
        if (IsKanjiNumeral(c)) {
            std::size_t end = at;
            while (end < text.size() && IsKanjiNumeral(text[end])) {
                ++end;
            }
            if (CountsSomething(text, end, out)) {
                for (const char ch : std::to_string(KanjiValue(text.substr(at, end - at)))) {
                    out += static_cast<char32_t>(ch);
                }
                at = end;
                continue;
            }
            out.append(text, at, end - at);
            at = end;
            continue;
        }
        if (StartsAt(text, at, U"大字")) {
            at += 2;
            continue;
        }
        // Numbering words are rewritten only directly after a number or its hyphen; elsewhere 番 or
        // ノ stays as part of a name.
        const bool afterNumber = !out.empty() && (IsDigit(out.back()) || out.back() == U'-');
        if (afterNumber) {
            // 号 ends a street number: what follows (a room, a floor) is no part of it.
            if (StartsAt(text, at, U"号")) {
                ++at;
                if (out.back() == U'-') {
                    out.pop_back();
                }
                // The blank keeps a room number apart: 3丁目4番5号202 becomes "3-4-5 202", not
                // 3-4-5202.
                out += U' ';
                continue;
            }
            bool replaced = false;
            // The first match wins, so 番地 must come before 番, or its 地 would be left behind.
            for (const std::u32string_view word : NumberWords) {
                if (StartsAt(text, at, word)) {
                    at += word.size();
                    replaced = true;
                    break;
                }
            }
            // "の" joins numbers as a hyphen does (3の2); folding has made it "ノ".
            if (!replaced && c == U'ノ' && at + 1 < text.size() && (IsDigit(text[at + 1]) || IsKanjiNumeral(text[at + 1]))) {
                ++at;
                replaced = true;
            }
            if (replaced || c == U'-') {
                if (c == U'-') {
                    ++at;
                }
                // Several joiners in a row give one hyphen: in 3番地の4, both 番地 and の stand for it,
                // and the result is 3-4.
                if (out.back() != U'-') {
                    out += U'-';
                }
                continue;
            }
        }
        out += c == U'ケ' ? U'ガ' : c;
        ++at;
    }
    std::string utf8;
    utf8.reserve(out.size() * 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A hyphen that ends the text after a number adds nothing.
        if (out[i] == U'-' && i + 1 == out.size() && i > 0 && IsDigit(out[i - 1])) {
            // So 3丁目 folds to 3, which as a key still agrees with 3-2.
            continue;
        }
        // A blank that ends the text or follows another adds nothing.
        if (out[i] == U' ' && (i + 1 == out.size() || (i > 0 && out[i - 1] == U' '))) {
            continue;
        }
        Utf8::Append(out[i], utf8);
    }
    return utf8;
}

} // namespace

std::string AddressKey::Fold(std::string_view address) {
    folded_.clear();
    for (const std::string_view word : TextFolding::Words(address)) {
        if (!folded_.empty()) {
            folded_ += ' ';
        }
        folding_.Append(word, folded_);
    }
    Decode(folded_, decoded_);
    return Numbered(decoded_, numbered_);
}

AddressKey::Parts AddressKey::Split(std::string_view address) {
    std::string folded = Fold(address);
    // Numbered collapses runs of blanks, so at most one can stand in front of the prefecture.
    const std::size_t start = folded.starts_with(' ') ? 1 : 0;
    const std::string_view prefecture = PrefectureAtStart(std::string_view(folded).substr(start));
    Parts parts;
    parts.Prefecture = prefecture;
    std::size_t rest = start + prefecture.size();
    while (rest < folded.size() && folded[rest] == ' ') {
        ++rest;
    }
    parts.Rest = folded.substr(rest);
    return parts;
}

// The view returned points into the constant table, so it outlives the text passed in.
std::string_view AddressKey::PrefectureAtStart(std::string_view folded) {
    for (const std::string_view prefecture : Prefectures) {
        if (folded.starts_with(prefecture)) {
            return prefecture;
        }
    }
    return {};
}

bool AddressKey::StartsWith(std::string_view address, std::string_view key) {
    std::size_t at = 0;
    // Blanks are skipped in the address only, so a key must have its own removed beforehand or it
    // cannot match.
    for (const char c : key) {
        while (at < address.size() && address[at] == ' ') {
            ++at;
        }
        if (at == address.size() || address[at] != c) {
            return false;
        }
        ++at;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Blanks after the last matched character are not skipped here, so "1-3-2 1" still agrees with
    // 1-3-2. An empty key agrees with every address.
    return key.empty() || !digit(key.back()) || at == address.size() || !digit(address[at]);
}
