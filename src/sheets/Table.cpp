/*
 * Keeps a table as one flat list of cells plus the index at which each row starts. Adding only
 * appends, so the last row stays open until StartRow records the next start. Reading finds a cell
 * by row start plus column and cuts its text out of the source or the table's own buffer.
 */
#include "sheets/Table.h"

#include <algorithm>

#include "sheets/SheetError.h"

std::string_view Table::Cell(std::size_t row, std::size_t column) const {
    if (row >= rowStarts_.size() || column >= CellCount(row)) {
        return {};
    }
    const Span span = cells_[rowStarts_[row] + column];
    // The top bit only picks the buffer: Start 0x80000005 with End 9 is the four source bytes from
    // offset 5.
    if ((span.Start & InSource) != 0) {
        const std::size_t start = span.Start & ~InSource;
        return std::string_view(*source_).substr(start, span.End - start);
    }
    return std::string_view(text_).substr(span.Start, span.End - span.Start);
}

bool Table::IsNumber(std::size_t row, std::size_t column) const {
    if (row >= rowStarts_.size() || column >= CellCount(row)) {
        return false;
    }
    // Binary search works because numberCells_ receives flat cell indexes in growing order as
    // cells are appended.
    return std::binary_search(numberCells_.begin(), numberCells_.end(), rowStarts_[row] + column);
}

bool Table::IsBlankRow(std::size_t row) const {
    for (std::size_t column = 0; column < CellCount(row); ++column) {
        if (Cell(row, column).find_first_not_of(" \t\r\n") != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::size_t Table::ColumnCount() const {
    std::size_t widest = 0;
    for (std::size_t row = 0; row < RowCount(); ++row) {
        widest = std::max(widest, CellCount(row));
    }
    return widest;
}

std::uint32_t Table::Checked(std::size_t offset) {
    // An offset of 0x80000000 or more would run into the InSource bit.
    if (offset >= InSource) {
        throw ESheetError("ファイルが大きすぎて読み込めません。2 GB より小さいファイルに分けてください。");
    }
    return static_cast<std::uint32_t>(offset);
}

void Table::StartRow() { rowStarts_.push_back(Checked(cells_.size())); }

void Table::AddCell(std::string_view text, bool number) {
    // A cell added before any StartRow opens row 0, so no cell lies outside a row.
    if (rowStarts_.empty()) {
        StartRow();
    }
    if (number) {
        numberCells_.push_back(cells_.size());
    }
    const std::uint32_t start = Checked(text_.size());
    text_ += text;
    cells_.push_back({start, Checked(text_.size())});
}

void Table::AddSourceCell(std::size_t offset, std::size_t length, bool number) {
    if (rowStarts_.empty()) {
        StartRow();
    }
    if (number) {
        numberCells_.push_back(cells_.size());
    }
    cells_.push_back({Checked(offset) | InSource, Checked(offset + length)});
}

void Table::Reserve(std::size_t textBytes) { text_.reserve(textBytes); }
