#pragma once

#include <string_view>
#include <vector>

// The pieces of a text between its separators: n separators give n + 1 pieces, so an empty text
// gives one empty piece. The pieces are views into the text.
std::vector<std::string_view> SplitOn(std::string_view text, std::string_view separator);

// The items of a list in which every item is followed by the terminator; text after the last
// terminator counts as one more item, and an empty text has none.
std::vector<std::string_view> TerminatedItems(std::string_view text, char terminator);
