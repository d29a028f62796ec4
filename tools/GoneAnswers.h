#pragma once

#include <cstddef>
#include <string>

#include "Answer.h"
#include "editions/EditionStore.h"
#include "platform/StringList.h"

// The establishments gone from the list, for `search --gone`: those whose code is in an older kept
// edition but neither in the last one nor in the list in use, searched by the words of their
// records in the last edition they were in.
namespace GoneAnswers {

// The column added to a search answer: the date of the last edition a gone establishment was in,
// empty (null in JSON) for the rows of the list in use.
inline constexpr const char* GoneColumn = "gone";
// The kind column of a gone establishment.
inline constexpr const char* GoneKind = "廃止";

// Adds the gone column to the answer's rows and the gone establishments that match the words (in
// the prefecture when one is given, at most limit of them when it is not 0) after them.
void Append(Answer& answer, const EditionStore& store, const StringList& currentLines, const std::string& words,
            const std::string& prefecture, std::size_t limit);

} // namespace GoneAnswers
