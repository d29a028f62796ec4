/*
 * Shapes kept list lines and dated events into JSON, tab-separated text and rows of a batch
 * answer. A line is first split by the layout of its list: establishment lines are converted from
 * the ANSI code page, while ordinary-code lines are UTF-8 already. For the batch answer, ordinary
 * codes are moved into the establishments' layout, so that rows of both lists share one set of
 * columns. Nothing is kept between calls.
 */
#include "HistoryAnswers.h"

#include <algorithm>

#include "editions/BothListsHistory.h"
#include "editions/DateText.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"
#include "search/Establishment.h"

namespace HistoryAnswers {
namespace {

using Json = nlohmann::ordered_json;

// The record's thirteen fields in UTF-8 and its whole address after them.
std::vector<std::string> Columns(std::string_view line) {
    StringList fields;
    fields.SetCommaText(line, Establishment::FieldCount);
    std::vector<std::string> columns;
    // A short line is padded with empty text, so callers may index every field without checking.
    // The thirteen fields take 0 to 12 and the address is at 13.
    for (std::size_t i = 0; i < Establishment::FieldCount; ++i) {
        columns.push_back(i < fields.Count() ? CodePage::AnsiToUtf8(std::string(fields[static_cast<long long>(i)]))
                                             : std::string());
    }
    columns.push_back(columns[Establishment::Prefecture] + columns[Establishment::City] +
                      columns[Establishment::TownArea] + columns[Establishment::AddressDetail]);
    return columns;
}

Json RecordsJson(const std::vector<std::string>& lines, const ListKind& kind) {
    // An event side without records thus becomes [] and not null.
    Json records = Json::array();
    for (const std::string& line : lines) {
        records.push_back(RecordJson(line, kind));
    }
    return records;
}

// An ordinary code's kept line: its fields, already UTF-8.
std::vector<std::string> OrdinaryColumns(std::string_view line) {
    StringList fields;
    fields.SetCommaText(line, ListKinds::OrdinaryField::Count);
    std::vector<std::string> columns;
    // Pads like Columns does, so each OrdinaryField index is valid even for a short line.
    for (std::size_t i = 0; i < ListKinds::OrdinaryField::Count; ++i) {
        columns.emplace_back(i < fields.Count() ? fields[static_cast<long long>(i)] : std::string_view());
    }
    return columns;
}

// Kinds are told apart by address, so a kind must be passed on by reference; a copy of the
// ordinary kind would be read as establishments.
bool IsOrdinary(const ListKind& kind) {
    return &kind == &ListKinds::OrdinaryCodes();
}

// An ordinary code's kept line in the establishments' columns: code and places, and the address.
std::vector<std::string> PlaceColumns(std::string_view line) {
    namespace Field = ListKinds::OrdinaryField;
    const std::vector<std::string> fields = OrdinaryColumns(line);
    // One column more than the fields, for the address, to match the width of Columns. What an
    // ordinary code has no value for, such as the name, stays empty.
    std::vector<std::string> columns(Establishment::FieldCount + 1);
    columns[Establishment::Code] = fields[Field::Code];
    columns[Establishment::Prefecture] = fields[Field::Prefecture];
    columns[Establishment::City] = fields[Field::City];
    columns[Establishment::TownArea] = fields[Field::Town];
    columns.back() = fields[Field::Prefecture] + fields[Field::City] + fields[Field::Town];
    return columns;
}

} // namespace

Json RecordJson(std::string_view line, const ListKind& kind) {
    if (IsOrdinary(kind)) {
        namespace Field = ListKinds::OrdinaryField;
        const std::vector<std::string> columns = OrdinaryColumns(line);
        return {{"code", columns[Field::Code]},
                {"prefecture", columns[Field::Prefecture]},
                {"city", columns[Field::City]},
                {"town", columns[Field::Town]},
                {"address", columns[Field::Prefecture] + columns[Field::City] + columns[Field::Town]}};
    }
    const std::vector<std::string> columns = Columns(line);
    Json record = Json::object();
    // The keys come from FieldNames by position, so the object follows the order of the list's
    // fields.
    for (std::size_t i = 0; i < Establishment::FieldCount; ++i) {
        record[std::string(Establishment::FieldNames[i])] = columns[i];
    }
    record["address"] = columns.back();
    return record;
}

std::string RecordText(std::string_view line, const ListKind& kind) {
    if (IsOrdinary(kind)) {
        namespace Field = ListKinds::OrdinaryField;
        const std::vector<std::string> columns = OrdinaryColumns(line);
        // The town stands twice: alone in the place of a name, and again at the end of the
        // address.
        return columns[Field::Code] + "\t" + columns[Field::Town] + "\t" + columns[Field::Prefecture] +
               columns[Field::City] + columns[Field::Town];
    }
    const std::vector<std::string> columns = Columns(line);
    return columns[Establishment::Code] + "\t" + columns[Establishment::Name] + "\t" + columns.back();
}

Json EventJson(const DatedEvent& event, bool withCode, const ListKind& kind) {
    Json object = Json::object();
    // The JSON type keeps insertion order, so the code has to be set before the other keys to come
    // first.
    if (withCode) {
        object["code"] = event.Event.Code;
    }
    object["edition"] = DateText(event.Edition);
    object["change"] = std::string(ChangeName(event.Event.Change));
    object["before"] = RecordsJson(event.Event.Before, kind);
    object["after"] = RecordsJson(event.Event.After, kind);
    object["list"] = std::string(kind.Folder);
    return object;
}

::Answer Answer(const FileSystem::Path& folder, const std::string& code) {
    ::Answer answer;
    answer.Operation = "history";
    answer.Arguments = {{"code", code}};
    // "event", as "change" names a field of the list.
    answer.ColumnNames = {"edition", "event", "side"};
    for (const std::string_view name : Establishment::FieldNames) {
        answer.ColumnNames.emplace_back(name);
    }
    answer.ColumnNames.emplace_back("address");
    answer.ColumnNames.emplace_back("list");
    // The number of columns before the record's fields: edition, event and side. With thirteen
    // fields the address is column 3 + 13 = 16 and the list column 17.
    constexpr std::size_t first = 3;
    answer.TextColumns = {0, 1, 2, first + Establishment::Code, first + Establishment::Name,
                          first + Establishment::FieldCount, first + Establishment::FieldCount + 1};
    for (const auto& [event, kind] : BothListsHistory::History(folder, code)) {
        // The before side is written first. A change with one record on each side gives two items;
        // a side without records gives none.
        for (const auto& [side, lines] : {std::pair{"before", &event.Event.Before}, {"after", &event.Event.After}}) {
            for (const std::string& line : *lines) {
                std::vector<std::string> item{DateText(event.Edition), std::string(ChangeName(event.Event.Change)), side};
                // Both functions return FieldCount + 1 columns, which keeps items of either list
                // in line with ColumnNames. The strings can be moved because the vector is a
                // temporary that the loop keeps alive.
                for (std::string& column : IsOrdinary(*kind) ? PlaceColumns(line) : Columns(line)) {
                    item.push_back(std::move(column));
                }
                item.emplace_back(kind->Folder);
                answer.Items.push_back(std::move(item));
            }
        }
    }
    // A code without events in either store leaves no items and counts as not found.
    answer.Found = !answer.Items.empty();
    return answer;
}

} // namespace HistoryAnswers
