/*
 * Cuts a text into views at each separator; TerminatedItems builds on SplitOn and drops the empty
 * piece after a final terminator.
 */
#include "platform/TextSplit.h"

std::vector<std::string_view> SplitOn(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t end = text.find(separator);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(end + separator.size());
    }
}

std::vector<std::string_view> TerminatedItems(std::string_view text, char terminator) {
    std::vector<std::string_view> items = SplitOn(text, std::string_view(&terminator, 1));
    // SplitOn returns at least one piece, so back() is valid; with ';' as terminator, "a;;" keeps
    // one empty item.
    if (items.back().empty()) {
        items.pop_back();
    }
    return items;
}
