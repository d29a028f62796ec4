#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The rows of a customer file as UTF-8 cells, in the file's order, each row as long as the file
// made it. A cell is either a piece of the file's own text, which the table keeps alive and does
// not copy, or text of its own (unquoted, decoded), kept end to end in one buffer; so a large
// file costs little more than its bytes. A cell read from a spreadsheet as a number is marked, so
// a writer can keep it a number.
class Table {
public:
    Table() = default;
    // Cells may be pieces of the source text.
    explicit Table(std::shared_ptr<const std::string> source) : source_(std::move(source)) {}

    std::size_t RowCount() const { return rowStarts_.size(); }
    std::size_t CellCount(std::size_t row) const { return RowEnd(row) - rowStarts_[row]; }
    // The cell's text; empty past the row's end.
    std::string_view Cell(std::size_t row, std::size_t column) const;
    bool IsNumber(std::size_t row, std::size_t column) const;
    // True when every cell of the row is empty or blank.
    bool IsBlankRow(std::size_t row) const;
    // The widest row's cell count.
    std::size_t ColumnCount() const;

    // Building: a row is started, then its cells are added in order. Throws ESheetError past 2 GB
    // of text.
    void StartRow();
    void AddCell(std::string_view text, bool number = false);
    // A cell that is the piece of the source text at the offset.
    void AddSourceCell(std::size_t offset, std::size_t length, bool number = false);
    void Reserve(std::size_t textBytes);
    // The offset as a cell keeps it; throws ESheetError past 2 GB.
    static std::uint32_t Checked(std::size_t offset);

private:
    // Where a cell's text lies: in the source when the top bit of Start is set, else in text_.
    struct Span {
        std::uint32_t Start;
        std::uint32_t End;
    };
    static constexpr std::uint32_t InSource = 0x80000000u;

    std::size_t RowEnd(std::size_t row) const {
        return row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cells_.size();
    }

    std::shared_ptr<const std::string> source_;
    std::string text_;
    std::vector<Span> cells_;
    std::vector<std::uint32_t> rowStarts_;
    // The indexes of the cells that hold numbers, in order.
    std::vector<std::size_t> numberCells_;
};
