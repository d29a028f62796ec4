#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "listupdate/ListComparison.h"

// Writes a comparison of two lists in UTF-8: a summary of the counts, and each group's records
// as text (one record per line, its code, name, address, office and kind separated by tabs), or
// everything as one JSON object.
namespace ComparisonWriter {

void Summary(std::ostream& out, const ListComparison& comparison);
void Text(std::ostream& out, const ListComparison& comparison);
nlohmann::ordered_json JsonObject(const ListComparison& comparison);

} // namespace ComparisonWriter
