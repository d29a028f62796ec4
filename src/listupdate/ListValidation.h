#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "listupdate/ListRecord.h"

// Checks a new list before it may replace the current one.
namespace ListValidation {

// Asked between steps of a long check; true stops it with EListUpdateCancelled.
using Cancelled = std::function<bool()>;

// The records of the list held in the bytes, when it loads by the load rule, holds at least one
// record, every record has the thirteen fields and a code of seven ASCII digits and only
// characters of code page 932 (a text with a byte-order mark: only characters code page 932 can
// hold), and the data store splits it by prefecture into a temporary folder without a report.
// Otherwise throws EListUpdateError, naming the line and the fault.
std::vector<ListRecord> Validate(std::string_view bytes, const Cancelled& cancelled = {});

} // namespace ListValidation
