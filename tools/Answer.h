#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// One answer of the tool, in UTF-8: the operation, its named arguments, the result items and
// whether anything was found. An item has one column, or one column per entry of ColumnNames.
struct Answer {
    std::string Operation;
    std::vector<std::pair<std::string, std::string>> Arguments;
    std::vector<std::string> ColumnNames;
    std::vector<std::vector<std::string>> Items;
    // Items made one at a time as they are written, after Items, where holding them all at once
    // would cost too much: how many, and the one at an index.
    std::size_t MadeItemCount = 0;
    std::function<std::vector<std::string>(std::size_t)> MakeItem;
    // The columns that text output shows, in this order; every column when empty.
    std::vector<std::size_t> TextColumns;
    // The columns that JSON writes as numbers (an empty text as null).
    std::vector<std::size_t> NumberColumns;
    // The columns that JSON writes as arrays of their blank-separated words (an empty text as null).
    std::vector<std::size_t> WordListColumns;
    // The columns that JSON writes as null where they are empty.
    std::vector<std::size_t> NullWhenEmptyColumns;
    bool Found = false;
    // Why nothing was found, for a person, where there is more to say than that nothing was.
    std::string WhyNothing;
    // Set when the question could not be answered (bad input, a failed operation).
    std::string Error;
    // The line of standard input that asked, counted from 1, or 0 outside a batch.
    std::size_t Line = 0;
};
