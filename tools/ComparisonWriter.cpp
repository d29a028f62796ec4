/*
 * Renders a comparison of two lists as text or as a JSON value. Both forms pass each record's text
 * fields through the same conversion from the ANSI code page to UTF-8 and draw on the same four
 * groups. The text form writes the summary first and then the groups in a fixed order, while
 * records that did not change appear in either form only as a count.
 */
#include "ComparisonWriter.h"

#include <nlohmann/json.hpp>

#include "platform/CodePage.h"

namespace ComparisonWriter {
namespace {

using json = nlohmann::ordered_json;

std::string Utf8(std::string_view text) {
    return CodePage::AnsiToUtf8(text);
}

// The fields are joined in the list's own encoding and converted once at the end. The kind is
// added without a tab after it, so the line has no empty last column.
std::string Columns(const ListRecord& record) {
    std::string columns;
    for (const std::string_view field : {record.Code(), record.Name(), record.Address(), record.Office()}) {
        columns.append(field).append("\t");
    }
    return Utf8(columns.append(record.Kind()));
}

json Object(const ListRecord& record) {
    return {{"line", record.Line()},           {"code", Utf8(record.Code())},
            {"name", Utf8(record.Name())},     {"prefecture", Utf8(record.Prefecture())},
            {"city", Utf8(record.City())},     {"town", Utf8(record.Town())},
            {"detail", Utf8(record.Detail())}, {"office", Utf8(record.Office())},
            {"kind", Utf8(record.Kind())}};
}

json Objects(const std::vector<ListRecord>& records) {
    // Starting from an explicit array makes an empty group come out as [] and not as null.
    json array = json::array();
    for (const ListRecord& record : records) {
        array.push_back(Object(record));
    }
    return array;
}

json Objects(const std::vector<RecordChange>& changes) {
    json array = json::array();
    for (const RecordChange& change : changes) {
        array.push_back({{"old", Object(change.Old)}, {"new", Object(change.New)}});
    }
    return array;
}

// The heading with its count is written for an empty group too.
void Records(std::ostream& out, const char* heading, char mark, const std::vector<ListRecord>& records) {
    out << heading << " " << records.size() << "\n";
    for (const ListRecord& record : records) {
        out << mark << " " << Columns(record) << "\n";
    }
}

void Changes(std::ostream& out, const char* heading, char mark, const std::vector<RecordChange>& changes) {
    out << heading << " " << changes.size() << "\n";
    for (const RecordChange& change : changes) {
        // The count in the heading is of pairs, and a pair takes two lines, so 2 changes give 1 +
        // 2 × 2 = 5 lines.
        out << mark << " " << Columns(change.Old) << "\n  → " << Columns(change.New) << "\n";
    }
}

} // namespace

void Summary(std::ostream& out, const ListComparison& c, const Sides& sides) {
    out << sides.Old << " " << c.OldCount << " 件 → " << sides.New << " " << c.NewCount << " 件: 追加 "
        << c.Added.size() << " 件、削除 " << c.Removed.size() << " 件、変更 " << c.Changed.size() << " 件、番号の変更 "
        << c.Moved.size() << " 件、変わらず " << c.Unchanged << " 件\n"
        << "(" << sides.OldGloss << " " << c.OldCount << ", " << sides.NewGloss << " " << c.NewCount << ": added "
        << c.Added.size() << ", removed " << c.Removed.size() << ", changed " << c.Changed.size() << ", moved "
        << c.Moved.size() << ", unchanged " << c.Unchanged << ")" << std::endl;
}

void Text(std::ostream& out, const ListComparison& c, const Sides& sides) {
    Summary(out, c, sides);
    Records(out, "追加 (added)", '+', c.Added);
    Records(out, "削除 (removed)", '-', c.Removed);
    Changes(out, "変更 (changed)", '~', c.Changed);
    Changes(out, "番号の変更 (moved)", '>', c.Moved);
    out.flush();
}

json JsonObject(const ListComparison& c) {
    return {{"old", c.OldCount},
            {"new", c.NewCount},
            {"unchanged", c.Unchanged},
            {"added", Objects(c.Added)},
            {"removed", Objects(c.Removed)},
            {"changed", Objects(c.Changed)},
            {"moved", Objects(c.Moved)}};
}

} // namespace ComparisonWriter
