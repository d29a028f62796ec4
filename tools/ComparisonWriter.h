#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "listupdate/ListComparison.h"

// Writes a comparison of two lists in UTF-8: a summary of the counts, and each group's records
// as text (one record per line, its code, name, address, office and kind separated by tabs), or
// everything as one JSON object.
namespace ComparisonWriter {

// What the two lists compared are called in the summary, in Japanese and in the English gloss.
struct Sides {
    const char* Old;
    const char* New;
    const char* OldGloss;
    const char* NewGloss;
};
// An update compares the list in use with a new one; `diff` compares two lists, neither in use.
inline constexpr Sides UpdateSides{"現在", "新しいデータ", "current", "new"};
inline constexpr Sides DiffSides{"古いデータ", "新しいデータ", "old", "new"};

void Summary(std::ostream& out, const ListComparison& comparison, const Sides& sides = UpdateSides);
void Text(std::ostream& out, const ListComparison& comparison, const Sides& sides);
nlohmann::ordered_json JsonObject(const ListComparison& comparison);

} // namespace ComparisonWriter
