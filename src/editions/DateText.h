#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "listupdate/EditionDate.h"

// An edition's date as the store and the tool write it: YYYY-MM-DD.
std::string DateText(const EditionDate& date);
// The date of a YYYY-MM-DD text naming a day of the calendar, or nothing.
std::optional<EditionDate> ParseDateText(std::string_view text);
// Dates in calendar order.
bool DateBefore(const EditionDate& a, const EditionDate& b);
