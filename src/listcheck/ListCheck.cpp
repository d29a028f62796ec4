/*
 * Walks a table below its header, has the checker judge the non-blank rows, and turns the answers
 * into text cells. Each holds the only checking loop, and Run just collects what it hands over.
 * AddedCells must get the table the rows were checked from, because it places cells by their
 * TableRow.
 */
#include "listcheck/ListCheck.h"

namespace ListCheck {

bool Each(const Table& table, const Columns& columns, ListChecker& checker, const Progress& progress,
          const std::function<void(CheckedRow&)>& visit) {
    // Often enough for a smooth bar, rarely enough to cost nothing.
    constexpr std::size_t ProgressEvery = 256;
    // The guard stops the unsigned subtraction from wrapping: with HeaderRow 2, 10 rows give 7 and
    // 2 rows give 0.
    const std::size_t total = table.RowCount() > columns.HeaderRow ? table.RowCount() - columns.HeaderRow - 1 : 0;
    for (std::size_t row = columns.HeaderRow + 1; row < table.RowCount(); ++row) {
        const std::size_t dataRow = row - columns.HeaderRow;
        // Blank rows count here, so progress is still asked at 256 or 512 when that row is blank.
        if (progress && dataRow % ProgressEvery == 0 && !progress(dataRow, total)) {
            return false;
        }
        if (table.IsBlankRow(row)) {
            continue;
        }
        const std::string_view name = columns.Name ? table.Cell(row, *columns.Name) : std::string_view();
        const std::string_view code = columns.Code ? table.Cell(row, *columns.Code) : std::string_view();
        CheckedRow checked{row, dataRow, checker.Check(name, columns.AddressOf(table, row), code)};
        visit(checked);
    }
    // The result is ignored, as no rows are left to stop; a table without data rows reports 0 of
    // 0.
    if (progress) {
        progress(total, total);
    }
    return true;
}

std::vector<CheckedRow> Run(const Table& table, const Columns& columns, ListChecker& checker,
                            const Progress& progress) {
    std::vector<CheckedRow> rows;
    Each(table, columns, checker, progress, [&rows](CheckedRow& row) { rows.push_back(std::move(row)); });
    return rows;
}

std::vector<std::string> AnswerCells(const RowAnswer& answer) {
    // The order must match AddedHeaders. Confidence is left empty only for an Unknown answer
    // without a code.
    return {std::string(RowAnswer::StatusLabel(answer.RowStatus)), answer.Code,
            std::string(RowAnswer::KindLabel(answer.CodeKind)),
            answer.RowStatus == RowAnswer::Status::Unknown && answer.Code.empty() ? std::string()
                                                                                  : std::to_string(answer.Confidence),
            answer.JoinedReasons()};
}

std::vector<std::vector<std::string>> AddedCells(const Table& table, const Columns& columns,
                                                 const std::vector<CheckedRow>& rows) {
    // Rows that were blank or not reached keep an empty vector.
    std::vector<std::vector<std::string>> added(table.RowCount());
    if (columns.HeaderRow < added.size()) {
        added[columns.HeaderRow].assign(AddedHeaders.begin(), AddedHeaders.end());
    }
    for (const CheckedRow& row : rows) {
        added[row.TableRow] = AnswerCells(row.Answer);
    }
    return added;
}

} // namespace ListCheck
