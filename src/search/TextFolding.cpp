#include "search/TextFolding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unicode/utf8.h>

#include "addresses/FoldingTables.h"
#include "addresses/KanjiNumerals.h"
#include "search/LegalForms.h"
#include "search/NfkcCasefold.h"

namespace {

constexpr char32_t Dropped = 0;
constexpr char32_t Replacement = 0xFFFD;
constexpr char32_t VoicedMark = 0x3099;
constexpr char32_t SemiVoicedMark = 0x309A;
constexpr std::string_view IdeographicSpace = "\u3000";

// Small kana to their large ones; katakana only, since hiragana are turned into katakana first.
char32_t LargeKana(char32_t c) {
    switch (c) {
    case 0x30A1:
    case 0x30A3:
    case 0x30A5:
    case 0x30A7:
    case 0x30A9: // ァィゥェォ
    case 0x30C3:
    case 0x30E3:
    case 0x30E5:
    case 0x30E7:
    case 0x30EE: // ッャュョヮ
        return c + 1;
    case 0x30F5:
        return 0x30AB; // ヵ
    case 0x30F6:
        return 0x30B1; // ヶ
    case 0x1B155:
        return 0x30B3; // small コ
    case 0x1B164:
        return 0x30F0; // small ヰ
    case 0x1B165:
        return 0x30F1; // small ヱ
    case 0x1B166:
        return 0x30F2; // small ヲ
    case 0x1B167:
        return 0x30F3; // small ン
    default:
        break;
    }
    // ㇰ..ㇿ: the small katakana used for Ainu.
    static constexpr char32_t Ainu[16] = {0x30AF, 0x30B7, 0x30B9, 0x30C8, 0x30CC, 0x30CF, 0x30D2, 0x30D5,
                                          0x30D8, 0x30DB, 0x30E0, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED};
    if (c >= 0x31F0 && c <= 0x31FF) {
        return Ainu[c - 0x31F0];
    }
    return c;
}

bool IsIgnored(char32_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) {
        return true;
    }
    switch (c) {
    case 0x00B7:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0x30FB:
    case 0xFF65:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The folding of one character of NFKC-folded text, or Dropped.
char32_t FoldCodePoint(char32_t c) {
    if (c < 0x80 && c > 0x20 && c != 0x7F) {
        return c;
    }
    if (c >= 0x3400 && c <= 0x9FFF) {
        return FoldingTables::StandardKanji(c);
    }
    if (IsIgnored(c)) {
        return Dropped;
    }
    if (FoldingTables::IsDash(c)) {
        return '-';
    }
    if (c >= 0xF900) {
        // Ideographs outside the common block: the compatibility ones NFKC keeps, and the rare ones.
        c = FoldingTables::StandardKanji(c);
    }
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) {
        c += 0x60;
    } else if (c == 0x1B132) {
        c = 0x30B3; // small こ
    } else if (c >= 0x1B150 && c <= 0x1B152) {
        c = 0x30F0 + (c - 0x1B150); // small ゐゑを
    }
    return LargeKana(c);
}

// Half-width forms U+FF61..U+FF9F as NFKC writes them.
constexpr std::array<char16_t, 63> HalfWidthForms{
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x3099, 0x309A};

// The kana a voicing mark composes with, as canonical composition does; 0 when it does not.
char32_t Composed(char32_t kana, char32_t mark) {
    const bool hiragana = kana < 0x30A0;
    const char32_t katakana = hiragana ? kana + 0x60 : kana;
    if (mark == SemiVoicedMark) {
        return katakana >= 0x30CF && katakana <= 0x30DB && (katakana - 0x30CF) % 3 == 0 ? kana + 2 : 0;
    }
    if (katakana == 0x30A6) {
        return hiragana ? 0x3094 : 0x30F4; // ゔ ヴ
    }
    if (!hiragana && katakana >= 0x30EF && katakana <= 0x30F2) {
        return kana + 8; // ヷヸヹヺ
    }
    const bool plusOne = (katakana >= 0x30AB && katakana <= 0x30C1 && (katakana - 0x30AB) % 2 == 0) ||
                         katakana == 0x30C4 || katakana == 0x30C6 || katakana == 0x30C8 ||
                         (katakana >= 0x30CF && katakana <= 0x30DB && (katakana - 0x30CF) % 3 == 0) ||
                         katakana == 0x30FD;
    return plusOne ? kana + 1 : 0;
}

bool IsKana(char32_t c) {
    return (c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x30FE);
}

// The character as NFKC with case folding writes it, for the characters the tables cover;
// Replacement for the others. Voicing marks come out as U+3099 and U+309A.
char32_t TableNormalized(char32_t c) {
    if (c < 0x80) {
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    }
    if ((c >= 0x3001 && c <= 0x3035) || (c >= 0x3041 && c <= 0x3096) || (c >= 0x3099 && c <= 0x309A) ||
        (c >= 0x309D && c <= 0x309E) || (c >= 0x30A0 && c <= 0x30FE) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0x4E00 && c <= 0x9FFF)) {
        return c;
    }
    if (c == 0x3000) {
        return ' ';
    }
    if (c >= 0xFF01 && c <= 0xFF5E) {
        const char32_t ascii = c - 0xFEE0;
        return ascii >= 'A' && ascii <= 'Z' ? ascii + 0x20 : ascii;
    }
    if (c >= 0xFF61 && c <= 0xFF9F) {
        return HalfWidthForms[c - 0xFF61];
    }
    return Replacement;
}

// Writes the folded character as UTF-8 at `out`, which has room for four bytes; returns the end.
char* WriteFolded(char32_t c, char* out) {
    const char32_t folded = FoldCodePoint(c);
    if (folded == Dropped) {
        return out;
    }
    std::size_t length = 0;
    U8_APPEND_UNSAFE(out, length, folded);
    return out + length;
}

// The code point at `at`, moving `at` past it; an ill-formed sequence reads as U+FFFD.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    UChar32 c = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    auto i = static_cast<std::int32_t>(at);
    U8_NEXT(bytes, i, length, c);
    at = static_cast<std::size_t>(i);
    return c < 0 ? Replacement : static_cast<char32_t>(c);
}

// The code point at `at` of text this class folded, which is well-formed UTF-8, moving `at` past it.
char32_t NextFoldedCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    const char32_t lead = byte(at);
    if (lead < 0x80) {
        at += 1;
        return lead;
    }
    if (lead < 0xE0) {
        at += 2;
        return ((lead & 0x1F) << 6) | (byte(at - 1) & 0x3F);
    }
    if (lead < 0xF0) {
        at += 3;
        return ((lead & 0x0F) << 12) | ((byte(at - 2) & 0x3F) << 6) | (byte(at - 1) & 0x3F);
    }
    at += 4;
    return ((lead & 0x07) << 18) | ((byte(at - 3) & 0x3F) << 12) | ((byte(at - 2) & 0x3F) << 6) | (byte(at - 1) & 0x3F);
}

constexpr std::string_view Chome = "丁目";
// The words that follow a number in an address, longest first; each reads as a hyphen there.
constexpr std::string_view AddressNumberWords[] = {"丁目", "番地", "番", "号"};
// Kanji numerals at the end of out (before 丁目) as ASCII digits.
void KanjiNumeralsToDigits(std::string& out) {
    std::size_t start = out.size();
    std::u32string numerals;
    // Every kanji numeral takes three bytes in UTF-8.
    while (start >= 3 && (static_cast<unsigned char>(out[start - 3]) & 0xF0) == 0xE0) {
        std::size_t at = start - 3;
        const char32_t c = NextFoldedCodePoint(out, at);
        if (!KanjiNumerals::IsNumeral(c)) {
            break;
        }
        numerals.insert(numerals.begin(), c);
        start -= 3;
    }
    if (const std::optional<std::uint32_t> value = KanjiNumerals::Value(numerals)) {
        out.replace(start, std::string::npos, std::to_string(*value));
    }
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool EndsWithDigit(const std::string& out) {
    return !out.empty() && out.back() >= '0' && out.back() <= '9';
}

// Calls take(word) for each run of text between blanks.
template <typename Take> void ForEachWord(std::string_view text, Take take) {
    std::size_t start = 0;
    auto close = [&](std::size_t end) {
        if (end > start) {
            take(text.substr(start, end - start));
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) <= 0x20) {
            close(at);
            start = ++at;
        } else if (text[at] == IdeographicSpace[0] && text.substr(at).starts_with(IdeographicSpace)) {
            close(at);
            start = at += IdeographicSpace.size();
        } else {
            ++at;
        }
    }
    close(text.size());
}

} // namespace

const TextFolding::LegalFormTable& TextFolding::FoldedLegalForms() {
    static const LegalFormTable table = [] {
        TextFolding folding;
        std::vector<std::pair<char32_t, std::string>> forms;
        for (const LegalForm& form : LegalForms()) {
            for (const std::string_view spelling : form.Forms) {
                std::string folded = folding.Fold(spelling);
                std::size_t at = 0;
                if (!folded.empty()) {
                    forms.emplace_back(NextCodePoint(folded, at), std::move(folded));
                }
            }
        }
        std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.size() > b.second.size();
        });
        LegalFormTable made;
        for (auto& [first, form] : forms) {
            made.Firsts.push_back(first);
            made.Forms.push_back(std::move(form));
            made.Starts.set(first % made.Starts.size());
        }
        return made;
    }();
    return table;
}

bool TextFolding::AppendByTable(std::string_view utf8, std::string& out) {
    // No character grows by more than three bytes when folded by the tables.
    scratch_.resize(utf8.size() * 3);
    char* const begin = scratch_.data();
    char* write = begin;
    // A kana is held back until the next character shows whether a voicing mark joins it.
    char32_t kana = 0;
    auto release = [&] {
        if (kana != 0) {
            write = WriteFolded(kana, write);
            kana = 0;
        }
    };
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        if (lead > 0x20 && lead < 0x7F && (lead < 'A' || lead > 'Z')) {
            release();
            *write++ = static_cast<char>(lead);
            ++at;
            continue;
        }
        const std::size_t from = at;
        const char32_t read = NextCodePoint(utf8, at);
        if (read >= 0x3400 && read <= 0x9FFF) {
            // Ideographs, most of the list's text, fold to themselves unless they are variants.
            release();
            if (FoldingTables::StandardKanji(read) != read) {
                write = WriteFolded(read, write);
                continue;
            }
            for (std::size_t i = from; i < at; ++i) {
                *write++ = utf8[i];
            }
            continue;
        }
        const char32_t c = TableNormalized(read);
        if (c == Replacement) {
            return false;
        }
        if (c == VoicedMark || c == SemiVoicedMark) {
            const char32_t composed = kana != 0 ? Composed(kana, c) : 0;
            if (composed != 0) {
                kana = composed;
                release();
            } else {
                release();
                write = WriteFolded(c, write);
            }
            continue;
        }
        release();
        if (IsKana(c)) {
            kana = c;
        } else {
            write = WriteFolded(c, write);
        }
    }
    release();
    out.append(begin, static_cast<std::size_t>(write - begin));
    return true;
}

void TextFolding::AppendByNormalizer(std::string_view utf8, std::string& out) {
    normalized_.clear();
    NfkcCasefold::Append(utf8, normalized_);
    FoldCodePoints(out);
}

void TextFolding::FoldCodePoints(std::string& out) const {
    for (std::size_t at = 0; at < normalized_.size();) {
        const auto lead = static_cast<unsigned char>(normalized_[at]);
        if (lead > 0x20 && lead < 0x7F) {
            out += static_cast<char>(lead);
            ++at;
            continue;
        }
        char bytes[U8_MAX_LENGTH];
        out.append(bytes, static_cast<std::size_t>(WriteFolded(NextCodePoint(normalized_, at), bytes) - bytes));
    }
}

void TextFolding::RemoveLegalForms(std::string_view folded, std::string& out) const {
    const LegalFormTable& table = FoldedLegalForms();
    std::size_t kept = 0;
    for (std::size_t at = 0; at < folded.size();) {
        std::size_t next = at;
        const char32_t c = NextFoldedCodePoint(folded, next);
        if (table.Starts[c % table.Starts.size()]) {
            const auto first = std::lower_bound(table.Firsts.begin(), table.Firsts.end(), c);
            for (auto form = static_cast<std::size_t>(first - table.Firsts.begin());
                 form < table.Forms.size() && table.Firsts[form] == c; ++form) {
                if (folded.substr(at).starts_with(table.Forms[form])) {
                    out.append(folded.substr(kept, at - kept));
                    next = kept = at + table.Forms[form].size();
                    break;
                }
            }
        }
        at = next;
    }
    out.append(folded.substr(kept));
}

void TextFolding::Append(std::string_view utf8, std::string& out) {
    if (!AppendByTable(utf8, out)) {
        AppendByNormalizer(utf8, out);
    }
}

void TextFolding::AppendWithoutLegalForms(std::string_view utf8, std::string& out) {
    ForEachWord(utf8, [&](std::string_view word) {
        folded_.clear();
        Append(word, folded_);
        normalized_.clear();
        RemoveLegalForms(folded_, normalized_);
        AppendWithoutJoiningDashes(normalized_, out);
    });
}

bool TextFolding::HoldsLegalForm(std::string_view utf8) {
    bool holds = false;
    ForEachWord(utf8, [&](std::string_view word) {
        folded_.clear();
        Append(word, folded_);
        normalized_.clear();
        RemoveLegalForms(folded_, normalized_);
        holds = holds || normalized_.size() != folded_.size();
    });
    return holds;
}

// In a name a dash between two words is written or not (セブン―イレブン, セブンイレブン), and in
// Japan Post's half-width readings "-" is the long-vowel mark (ｶ-ﾄﾞ for カード), which people
// also write or leave out: a "-" is kept only between two digits, where it is part of a number.
void TextFolding::AppendWithoutJoiningDashes(std::string_view folded, std::string& out) {
    for (std::size_t at = 0; at < folded.size(); ++at) {
        const bool betweenDigits =
            at > 0 && at + 1 < folded.size() && IsAsciiDigit(folded[at - 1]) && IsAsciiDigit(folded[at + 1]);
        if (folded[at] != '-' || betweenDigits) {
            out += folded[at];
        }
    }
}

void TextFolding::AppendAddress(std::string_view utf8, std::string& out) {
    folded_.clear();
    Append(utf8, folded_);
    AddressWords(folded_, out);
}

std::string TextFolding::FoldAddressWords(std::string_view folded) {
    std::string out;
    AddressWords(folded, out);
    return out;
}

void TextFolding::AddressWords(std::string_view folded, std::string& out) {
    const std::size_t begin = out.size();
    auto hyphen = [&] {
        if (out.size() == begin || out.back() != '-') {
            out += '-';
        }
    };
    for (std::size_t at = 0; at < folded.size();) {
        const std::string_view rest = folded.substr(at);
        if (rest.starts_with(Chome)) {
            std::string tail = out.substr(begin);
            KanjiNumeralsToDigits(tail);
            out.replace(begin, std::string::npos, tail);
        }
        const auto* word = std::find_if(std::begin(AddressNumberWords), std::end(AddressNumberWords),
                                        [&](std::string_view w) { return rest.starts_with(w); });
        if (word != std::end(AddressNumberWords) && out.size() > begin && EndsWithDigit(out)) {
            hyphen();
            at += word->size();
        } else if (folded[at] == '-') {
            hyphen();
            ++at;
        } else {
            out += folded[at++];
        }
    }
}

std::vector<std::string_view> TextFolding::Words(std::string_view utf8) {
    std::vector<std::string_view> words;
    ForEachWord(utf8, [&](std::string_view word) { words.push_back(word); });
    return words;
}

std::string TextFolding::Fold(std::string_view utf8) {
    std::string out;
    Append(utf8, out);
    return out;
}

std::string TextFolding::FoldWithoutLegalForms(std::string_view utf8) {
    std::string out;
    AppendWithoutLegalForms(utf8, out);
    return out;
}
