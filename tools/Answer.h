#pragma once

#include <cstddef>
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
    // The columns that text output shows, in this order; every column when empty.
    std::vector<std::size_t> TextColumns;
    // The columns that JSON writes as numbers (an empty text as null).
    std::vector<std::size_t> NumberColumns;
    bool Found = false;
    // Set when the question could not be answered (bad input, a failed operation).
    std::string Error;
    // The line of standard input that asked, counted from 1, or 0 outside a batch.
    std::size_t Line = 0;
};
