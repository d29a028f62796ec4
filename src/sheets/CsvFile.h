#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/SheetFormat.h"
#include "sheets/Table.h"

// A CSV customer file as read: its bytes, each record's place in them, and its cells as UTF-8.
// Fields are separated by commas; a field in double quotes may hold commas, line breaks and doubled
// quotes; records end with CR LF, LF or CR. The bytes are kept so that an answer file repeats each
// record exactly as it was written and only adds fields after it.
struct CsvFile {
    // Within 2 GB, as the table's cells are.
    struct Span {
        std::uint32_t Offset;
        std::uint32_t Length;
    };

    // Shared with the table, whose cells are mostly pieces of it.
    std::shared_ptr<const std::string> Bytes;
    std::vector<Span> Records;
    Table Rows;
    SheetFormat Format;
};

namespace Csv {

// Reads the bytes as CSV, in the encoding CsvEncoding::Of finds or checks. Throws ESheetError for
// text no encoding reads right, a quoted field that never ends and a cell longer than Excel's.
CsvFile Read(std::string bytes, std::optional<SheetFormat::Encoding> encoding = std::nullopt);

// Whether a spreadsheet opening the CSV would run the cell as a formula: it starts with "=", "+",
// "-", "@", a tab or a carriage return. Every CSV written puts a "'" before such a cell, which
// makes it text, and leaves every other cell as it was.
bool StartsFormula(std::string_view cell);

// One record's fields in the file's encoding, each quoted when it holds a comma, a quote or a line
// break, with the separators but no line end; a field that would start a formula gets its "'".
std::string Record(const std::vector<std::string>& utf8Fields, SheetFormat::Encoding encoding);

// The file's records, each followed by the added fields of its row (padded to the widest row with
// empty fields first, so they stand in the same columns), with the file's encoding and line ends.
// Each record's bytes are repeated, but for the "'" put before a cell that would start a formula
// (inside its opening quote when it has one).
// added[row] may be shorter than the table; a row without added fields is written as it was.
std::string WriteWithAddedFields(const CsvFile& file, const std::vector<std::vector<std::string>>& added);
// One record as WriteWithAddedFields writes it, with its line end, appended to out; width is the
// widest row's cell count.
void AppendWithAddedFields(const CsvFile& file, std::size_t row, std::size_t width, const std::vector<std::string>& added,
                           std::string& out);

} // namespace Csv
