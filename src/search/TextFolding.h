#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

// Folds UTF-8 text so that spellings a person takes as the same compare equal, byte for byte:
// Unicode NFKC with case folding (full-width Latin and digits to ASCII, half-width katakana to
// full-width, "㈱" to "(株)", capitals to small letters); hiragana as katakana; small kana as
// large ones; variant kanji as their standard characters (髙 as 高, 國 as 国); the long-vowel mark,
// hyphens, dashes and their look-alikes as "-"; blanks, control characters and middle dots
// dropped. The legal-form words can be taken out as well, and addresses written one way (1-3-7 for
// １丁目３番７号 or 一丁目３－７). The result is UTF-8 and never holds a line feed. Ill-formed input
// is read as U+FFFD.
// Text is folded by tables where they cover it (nearly every record of the list) and by ICU's
// normaliser otherwise; both give the same result.
//
// One object keeps scratch buffers and is used by one thread at a time; objects are cheap to make,
// and any number of them may work at once on different threads.
class TextFolding {
public:
    // Appends the folded text to out.
    void Append(std::string_view utf8, std::string& out);
    // Appends the folded text as names are compared: every legal-form word and short form taken
    // out, and every "-" but those between two digits (a dash joining two words of a name and the
    // long-vowel mark are written or left out). A form is only recognised within one run of text
    // between blanks, as it is in a query's words.
    void AppendWithoutLegalForms(std::string_view utf8, std::string& out);
    // Whether the text holds a legal-form word or short form that AppendWithoutLegalForms takes
    // out (株式会社, （株）, ㈱, ｶﾌﾞｼｷｶﾞｲｼﾔ…): the mark of a company's or an organisation's name.
    bool HoldsLegalForm(std::string_view utf8);

    // Appends the folded address with its numbers written one way: kanji numerals before 丁目 as
    // digits, and 丁目, 番地, 番 and 号 after a number, like hyphens, as one "-".
    void AppendAddress(std::string_view utf8, std::string& out);
    // The address rules of AppendAddress on text already folded.
    static std::string FoldAddressWords(std::string_view folded);

    // The runs of text between blanks (ASCII blanks and ideographic spaces).
    static std::vector<std::string_view> Words(std::string_view utf8);

    std::string Fold(std::string_view utf8);
    std::string FoldWithoutLegalForms(std::string_view utf8);

    // The two ways Append folds. Text made only of ASCII, kana, the common ideographs and
    // full-width or half-width forms is folded by tables; AppendByTable returns false, appending
    // nothing, for any other text, which goes through the Unicode normaliser.
    bool AppendByTable(std::string_view utf8, std::string& out);
    void AppendByNormalizer(std::string_view utf8, std::string& out);

private:
    void FoldCodePoints(std::string& out) const;
    void RemoveLegalForms(std::string_view folded, std::string& out) const;
    static void AddressWords(std::string_view folded, std::string& out);
    static void AppendWithoutJoiningDashes(std::string_view folded, std::string& out);

    // The folded legal forms ordered by first character and, within one, longest first; their
    // first characters in the same order; and a quick filter of those characters. Made once.
    struct LegalFormTable {
        std::vector<std::string> Forms;
        std::vector<char32_t> Firsts;
        std::bitset<1024> Starts;
    };
    static const LegalFormTable& FoldedLegalForms();

    std::string normalized_;
    std::string scratch_;
    std::string folded_;
};
