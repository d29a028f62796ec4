/*
 * Folds each typed word in two ways, without legal forms for names and readings and whole for
 * addresses, and derives code digits from the first. The words' order is kept in the joined text.
 */
#include "search/SearchQuery.h"

namespace {

constexpr std::string_view PostalMark = "〒";
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

SearchQuery::SearchQuery(std::string_view utf8, TextFolding& folding) {
    for (const std::string_view word : TextFolding::Words(utf8)) {
        std::string text = folding.FoldWithoutLegalForms(word);
        if (text.starts_with(PostalMark)) {
            text.erase(0, PostalMark.size());
        }
        if (text.empty()) {
            std::string whole = folding.Fold(word);
            // Folded whole, 株式会社 is still there while a middle dot is gone, which tells a legal
            // form from a word that is merely blank.
            legalFormsLeftOut_ = legalFormsLeftOut_ || (!whole.empty() && whole != PostalMark);
            continue;
        }
        std::string digits = CodeDigitsOf(text);
        // Addresses keep their hyphens, which names leave out.
        std::string whole = folding.Fold(word);
        if (whole.starts_with(PostalMark)) {
            whole.erase(0, PostalMark.size());
        }
        std::string address = TextFolding::FoldAddressWords(whole);
        // Has to come before the text is moved into the word below.
        joined_ += text;
        words_.push_back({std::move(text), std::move(address), std::move(digits)});
    }
}

std::string SearchQuery::CodeDigitsOf(std::string_view folded) {
    if (folded.starts_with(PostalMark)) {
        folded.remove_prefix(PostalMark.size());
    }
    std::string digits;
    // "060-0001" gives "0600001"; "06-00001" gives nothing, as its hyphen is not at index 3.
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (IsDigit(folded[i])) {
            digits += folded[i];
        } else if (!(folded[i] == '-' && i == 3 && digits.size() == 3)) {
            return {};
        }
    }
    return digits.size() >= 3 && digits.size() <= 7 ? digits : std::string();
}
