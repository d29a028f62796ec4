#pragma once

#include <string_view>
#include <vector>

#include "listupdate/ListRecord.h"

// Checks a new list before it may replace the current one.
namespace ListValidation {

// The records of the list held in the bytes, when it loads by the load rule, holds at least one
// record, every record has the thirteen fields and a code of seven ASCII digits and only
// characters of code page 932, and the data store splits it by prefecture into a temporary
// folder without a report. Otherwise throws EListUpdateError, naming the line and the fault.
std::vector<ListRecord> Validate(std::string_view bytes);

} // namespace ListValidation
