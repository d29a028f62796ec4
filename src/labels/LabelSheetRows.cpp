#include "labels/LabelSheetRows.h"

#include <array>
#include <optional>
#include <string>

#include "sheets/Columns.h"
#include "sheets/SheetError.h"
#include "sheets/Table.h"

std::optional<std::size_t> DepartmentColumn(const Table& table, std::size_t headerRow) {
    constexpr std::array<std::string_view, 4> words{"部署", "部署名", "所属", "部課"};
    for (std::size_t column = 0; column < table.CellCount(headerRow); ++column) {
        const std::string_view header = table.Cell(headerRow, column);
        for (const std::string_view word : words) {
            if (header == word) {
                return column;
            }
        }
    }
    return std::nullopt;
}

namespace {

std::string CellOf(const Table& table, std::size_t row, std::optional<std::size_t> column) {
    return column ? std::string(table.Cell(row, *column)) : std::string();
}

// A code a spreadsheet keeps as a number has lost its leading zeros: 600042 is 060-0042.
std::string CodeOf(const Table& table, std::size_t row, std::optional<std::size_t> column) {
    std::string code = CellOf(table, row, column);
    if (column && table.IsNumber(row, *column) && !code.empty() && code.size() < 7 &&
        code.find_first_not_of("0123456789") == std::string::npos) {
        code.insert(0, 7 - code.size(), '0');
    }
    return code;
}

} // namespace

std::vector<LabelRecord> LabelSheetRows(const Table& table) {
    const std::optional<Columns> columns = Columns::Detect(table);
    if (!columns) {
        throw ESheetError(
            "住所の列が見つかりません。先頭の行に「住所」「郵便番号」「会社名」などの見出しを付けてください。");
    }
    const std::optional<std::size_t> department = DepartmentColumn(table, columns->HeaderRow);
    std::vector<LabelRecord> labels;
    for (std::size_t row = columns->HeaderRow + 1; row < table.RowCount(); ++row) {
        if (table.IsBlankRow(row)) {
            continue;
        }
        LabelRecord label;
        label.Code = CodeOf(table, row, columns->Code);
        label.Address = columns->AddressOf(table, row);
        label.Name = CellOf(table, row, columns->Name);
        label.Department = CellOf(table, row, department);
        labels.push_back(std::move(label));
    }
    return labels;
}
