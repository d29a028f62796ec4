/*
 * Reads a customer table into label records, one for each row below the header that is not blank.
 * Columns::Detect finds the header row and the usual columns; ColumnHeaded then looks on that same
 * row for the department and for a checked code, which takes the place of the detected code
 * column.
 */
#include "labels/LabelSheetRows.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/PostalCode.h"
#include "sheets/Columns.h"
#include "sheets/SheetError.h"
#include "sheets/Table.h"

namespace {

// The first column whose header is one of the words.
std::optional<std::size_t> ColumnHeaded(const Table& table, std::size_t headerRow,
                                        std::initializer_list<std::string_view> words) {
    // The leftmost matching column wins, whatever the order of the words.
    for (std::size_t column = 0; column < table.CellCount(headerRow); ++column) {
        const std::string_view header = table.Cell(headerRow, column);
        for (const std::string_view word : words) {
            // An empty word is passed over, as the default checkedCodeHeader would otherwise match
            // a column with a blank header.
            if (!word.empty() && header == word) {
                return column;
            }
        }
    }
    return std::nullopt;
}

std::string CellOf(const Table& table, std::size_t row, std::optional<std::size_t> column) {
    // A column the table lacks gives an empty field rather than an error.
    return column ? std::string(table.Cell(row, *column)) : std::string();
}

// A code a spreadsheet keeps as a number has lost its leading zeros: 600042 is 060-0042.
std::string CodeOf(const Table& table, std::size_t row, std::optional<std::size_t> column) {
    std::string code = CellOf(table, row, column);
    // Only a cell stored as a number is padded. Text stays as written, and so does a number that
    // yields no seven digits, so the label still shows what the list holds.
    if (column && table.IsNumber(row, *column)) {
        if (std::string digits = PostalCode::SevenDigits(code, PostalCode::Source::Number); !digits.empty()) {
            return digits;
        }
    }
    return code;
}

} // namespace

std::optional<std::size_t> DepartmentColumn(const Table& table, std::size_t headerRow) {
    return ColumnHeaded(table, headerRow, {"部署", "部署名", "所属", "部課"});
}

std::vector<LabelRecord> LabelSheetRows(const Table& table, std::string_view checkedCodeHeader) {
    const std::optional<Columns> columns = Columns::Detect(table);
    // Without columns there is no header row to start from, so the whole table is refused with a
    // message for the person.
    if (!columns) {
        throw ESheetError(
            "住所の列が見つかりません。先頭の行に「住所」「郵便番号」「会社名」などの見出しを付けてください。");
    }
    const std::optional<std::size_t> department = DepartmentColumn(table, columns->HeaderRow);
    std::optional<std::size_t> code = ColumnHeaded(table, columns->HeaderRow, {checkedCodeHeader});
    if (!code) {
        code = columns->Code;
    }
    std::vector<LabelRecord> labels;
    for (std::size_t row = columns->HeaderRow + 1; row < table.RowCount(); ++row) {
        if (table.IsBlankRow(row)) {
            continue;
        }
        LabelRecord label;
        label.Code = CodeOf(table, row, code);
        label.Address = columns->AddressOf(table, row);
        label.Name = CellOf(table, row, columns->Name);
        label.Department = CellOf(table, row, department);
        labels.push_back(std::move(label));
    }
    return labels;
}
