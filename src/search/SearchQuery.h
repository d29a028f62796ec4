#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/TextFolding.h"

// One word of a query: its folded text, and the digits of the postal code it stands for when it
// is a code or the start of one (3 to 7 digits, a hyphen after the third and a leading "〒"
// allowed), else nothing.
struct QueryWord {
    std::string Text;
    // The text as an address is folded (1-3-7 for １丁目３番７号), compared with addresses.
    std::string AddressText;
    std::string CodeDigits;
};

// A query as typed, split into words at blanks (ASCII or ideographic) and folded. Words that fold
// to nothing (legal forms, middle dots, a lone "〒") are left out, so a query of nothing but them
// has no words.
class SearchQuery {
public:
    SearchQuery(std::string_view utf8, TextFolding& folding);

    const std::vector<QueryWord>& Words() const { return words_; }
    // The words' texts end to end in the order typed: what a whole name is compared with.
    const std::string& Joined() const { return joined_; }
    bool Empty() const { return words_.empty(); }
    // True when words were typed but all of them are legal forms (株式会社), which find nothing.
    bool OnlyLegalForms() const { return words_.empty() && legalFormsLeftOut_; }

    // The code digits of a folded word, or the empty text when it is not a code.
    static std::string CodeDigitsOf(std::string_view folded);

private:
    std::vector<QueryWord> words_;
    std::string joined_;
    bool legalFormsLeftOut_ = false;
};
