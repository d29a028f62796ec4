#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Answer.h"
#include "editions/EditionStore.h"
#include "platform/FileSystem.h"

// The edition store's answers in the tool's forms, in UTF-8: records as the tool's JSON writes
// establishments (the list's fields by name and the whole address), events with their edition.
namespace HistoryAnswers {

// A record's line of the list as a JSON object. The ordinary codes' kept lines give their code and
// places by the names the tool's area answers use, and the whole address.
nlohmann::ordered_json RecordJson(std::string_view line, const ListKind& kind = ListKinds::Establishments());
// A record for text: its code, its name (for an ordinary code, its town area) and its whole address.
std::string RecordText(std::string_view line, const ListKind& kind);
// An event as {"edition", "change", "before", "after", "list"}, with "code" first when asked for.
nlohmann::ordered_json EventJson(const DatedEvent& event, bool withCode,
                                 const ListKind& kind = ListKinds::Establishments());
// The history of one code as a batch answer, from the stores of both lists in the folder: one item
// per record of each event, with the edition, the event (added, removed or changed) and the side
// ("before" or "after") before the record's fields, and the list ("jigyosyo" or "ken_all") last.
// An ordinary code's record fills the code, prefecture, city, town area and address.
Answer Answer(const FileSystem::Path& folder, const std::string& code);

} // namespace HistoryAnswers
