#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rows of a customer file as UTF-8 cells, in the file's order, each row as long as the file
// made it. All text lies end to end in one buffer, so a large file costs little more than its
// text. A cell read from a spreadsheet as a number is marked, so a writer can keep it a number.
class Table {
public:
    std::size_t RowCount() const { return rowStarts_.size(); }
    std::size_t CellCount(std::size_t row) const { return RowEnd(row) - rowStarts_[row]; }
    // The cell's text; empty past the row's end.
    std::string_view Cell(std::size_t row, std::size_t column) const;
    bool IsNumber(std::size_t row, std::size_t column) const;
    // True when every cell of the row is empty or blank.
    bool IsBlankRow(std::size_t row) const;
    // The widest row's cell count.
    std::size_t ColumnCount() const;

    // Building: a row is started, then its cells are added in order.
    void StartRow();
    void AddCell(std::string_view text, bool number = false);
    // Adds to the text of the last cell of the last row.
    void AppendToLastCell(std::string_view text);
    void Reserve(std::size_t textBytes, std::size_t cells);

private:
    std::size_t RowEnd(std::size_t row) const {
        return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cellEnds_.size();
    }
    std::size_t CellStart(std::size_t cell) const { return cell == 0 ? 0 : cellEnds_[cell - 1]; }
    // The text's end as a cell end; throws ESheetError past 4 GB.
    std::uint32_t CheckedEnd() const;

    std::string text_;
    std::vector<std::uint32_t> cellEnds_;
    std::vector<std::size_t> rowStarts_;
    // The indexes of the cells that hold numbers, in order.
    std::vector<std::size_t> numberCells_;
};
