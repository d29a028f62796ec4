/*
 * Adds to a search answer the matching establishments that are no longer in the list. Existing
 * rows are first widened by the gone column; then the kept records of the gone codes are indexed,
 * searched with the same words and placed after the rows made on demand. Rows live both in Items
 * and behind MakeItem, so both are widened to keep one width throughout.
 */
#include "GoneAnswers.h"

#include <memory>
#include <unordered_set>

#include "editions/DateText.h"
#include "platform/CommaText.h"
#include "search/EstablishmentIndex.h"

namespace GoneAnswers {
namespace {

// The records of the codes gone and still absent from the list in use, one a line, with the gone
// code each line is of.
struct GoneLines {
    StringList Lines;
    // Runs parallel to Lines: entry i belongs to line i. The pointers refer into the vector given
    // to LinesOf, which must outlive them.
    std::vector<const GoneCode*> Of;
};

GoneLines LinesOf(const std::vector<GoneCode>& gone, const StringList& currentLines) {
    std::unordered_set<std::string_view> current;
    CommaText::Fields fields;
    for (const std::string_view line : currentLines) {
        fields.Split(line, Establishment::Code + 2);
        if (fields.Count() > Establishment::Code) {
            current.insert(fields[Establishment::Code]);
        }
    }
    GoneLines lines;
    for (const GoneCode& code : gone) {
        // A code missing from the last kept edition can still be in the list in use, and is then
        // not gone.
        if (current.contains(code.Code)) {
            continue;
        }
        for (const std::string& record : code.Records) {
            lines.Lines.Add(record);
            lines.Of.push_back(&code);
        }
    }
    return lines;
}

} // namespace

void Append(Answer& answer, const EditionStore& store, const StringList& currentLines, const std::string& words,
            const std::string& prefecture, std::size_t limit) {
    // Taken before the column is added, so it is both the new column's index and the old width of
    // a row.
    const std::size_t goneColumn = answer.ColumnNames.size();
    answer.ColumnNames.emplace_back(GoneColumn);
    answer.TextColumns.push_back(goneColumn);
    answer.NullWhenEmptyColumns.push_back(goneColumn);
    for (std::vector<std::string>& item : answer.Items) {
        item.emplace_back();
    }
    const auto gone = std::make_shared<const std::vector<GoneCode>>(store.Gone());
    auto lines = std::make_shared<GoneLines>(LinesOf(*gone, currentLines));
    const std::size_t current = answer.MadeItemCount;
    std::vector<std::vector<std::string>> goneItems;
    if (lines->Lines.Count() > 0) {
        const EstablishmentIndex index(lines->Lines);
        for (const SearchHit& hit : index.Search(words, {prefecture, limit}).Hits) {
            const Establishment record = index.Record(hit.Record);
            std::vector<std::string> item(record.Fields.begin(), record.Fields.end());
            item.push_back(record.Address());
            item[Establishment::Kind] = GoneKind;
            // Columns the search answer has beyond the list's fields and the address stay empty.
            item.resize(goneColumn);
            // The resize left exactly goneColumn entries, so the date lands in the gone column.
            // The hit's record number is a line number, which Of shares.
            item.push_back(DateText(lines->Of[hit.Record]->LastEdition));
            goneItems.push_back(std::move(item));
        }
    }
    answer.MadeItemCount = current + goneItems.size();
    // The new function wraps the old one and owns the gone rows. With current = 5, row 4 comes
    // from the old function with an empty date added, and row 6 is goneItems[1].
    answer.MakeItem = [made = std::move(answer.MakeItem), current, goneItems = std::move(goneItems)](std::size_t i) {
        if (i >= current) {
            return goneItems[i - current];
        }
        std::vector<std::string> item = made(i);
        item.emplace_back();
        return item;
    };
    answer.Found = answer.Found || answer.MadeItemCount > current;
}

} // namespace GoneAnswers
