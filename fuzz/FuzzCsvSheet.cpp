// Fuzzes the CSV reader of customer files, detecting the encoding and taking each one named, and
// the header detection over what it read. Besides the sanitizers' findings, these stop it: a
// record count that differs from the row count, and an answer file (records written back with
// one added field each) that reads back as other cells (but for the "'" before a formula's).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/Columns.h"
#include "sheets/CsvFile.h"
#include "sheets/SheetError.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void ReadAndWriteBack(const std::string& bytes, std::optional<SheetFormat::Encoding> encoding) {
    CsvFile file;
    try {
        file = Csv::Read(bytes, encoding);
    } catch (const ESheetError&) {
        return;
    }
    const Table& rows = file.Rows;
    Check(file.Records.size() == rows.RowCount(), "one record per row");
    if (const std::optional<Columns> columns = Columns::Detect(rows)) {
        for (std::size_t row = columns->HeaderRow; row < rows.RowCount(); ++row) {
            columns->AddressOf(rows, row);
        }
    }
    std::vector<std::vector<std::string>> added(rows.RowCount(), std::vector<std::string>{"x,\"y\"\n"});
    const CsvFile again = Csv::Read(Csv::WriteWithAddedFields(file, added), file.Format.TextEncoding);
    Check(again.Rows.RowCount() == rows.RowCount(), "the answer file has the same rows");
    const std::size_t width = rows.ColumnCount();
    for (std::size_t row = 0; row < rows.RowCount(); ++row) {
        for (std::size_t column = 0; column < rows.CellCount(row); ++column) {
            const std::string_view cell = rows.Cell(row, column);
            const std::string kept = (Csv::StartsFormula(cell) ? "'" : "") + std::string(cell);
            Check(again.Rows.Cell(row, column) == kept, "the answer file keeps every cell, a formula's made text");
        }
        Check(again.Rows.Cell(row, width) == "x,\"y\"\n", "the added field stands after the widest row");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAndWriteBack(bytes, std::nullopt);
    ReadAndWriteBack(bytes, SheetFormat::Encoding::CodePage932);
    ReadAndWriteBack(bytes, SheetFormat::Encoding::Utf8);
    return 0;
}
