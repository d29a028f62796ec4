#include "sheets/Table.h"

#include <algorithm>
#include <limits>

#include "sheets/SheetError.h"

std::string_view Table::Cell(std::size_t row, std::size_t column) const {
    if (row >= rowStarts_.size() || column >= CellCount(row)) {
        return {};
    }
    const std::size_t cell = rowStarts_[row] + column;
    const std::size_t start = CellStart(cell);
    return std::string_view(text_).substr(start, cellEnds_[cell] - start);
}

bool Table::IsNumber(std::size_t row, std::size_t column) const {
    if (row >= rowStarts_.size() || column >= CellCount(row)) {
        return false;
    }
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

void Table::StartRow() { rowStarts_.push_back(cellEnds_.size()); }

void Table::AddCell(std::string_view text, bool number) {
    if (rowStarts_.empty()) {
        StartRow();
    }
    if (number) {
        numberCells_.push_back(cellEnds_.size());
    }
    text_ += text;
    cellEnds_.push_back(CheckedEnd());
}

void Table::AppendToLastCell(std::string_view text) {
    if (cellEnds_.empty()) {
        AddCell(text);
        return;
    }
    text_ += text;
    cellEnds_.back() = CheckedEnd();
}

void Table::Reserve(std::size_t textBytes, std::size_t cells) {
    text_.reserve(textBytes);
    cellEnds_.reserve(cells);
}

std::uint32_t Table::CheckedEnd() const {
    if (text_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw ESheetError("ファイルが大きすぎて読み込めません。4 GB より小さいファイルに分けてください。");
    }
    return static_cast<std::uint32_t>(text_.size());
}
