#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/Table.h"

namespace FileSystem {
class AtomicFile;
}

// Excel workbooks (.xlsx): one worksheet read into a table, and a table written as a workbook.
namespace Xlsx {

// Reads the named worksheet, or the first one when the name is empty, from the bytes of a
// workbook. Rows and columns stand where the sheet puts them (missing ones are empty). Text comes
// from the shared strings or the cell itself (phonetic guides left out); a number keeps the digits
// the file writes and is marked as a number. Throws ESheetError for anything that is no readable
// workbook or lacks the sheet.
Table Read(std::string_view bytes, std::string_view sheetName = {});

// The worksheet names of a workbook, in order. Throws ESheetError as Read does.
std::vector<std::string> SheetNames(std::string_view bytes);

// The table as a workbook with one worksheet, written atomically to the path. Cells marked as
// numbers are written as numbers, except those of the text columns, which stay text (a postal code
// keeps its leading zero). Throws ESheetError when the workbook cannot be made, EFCreateError when
// the file cannot be written.
void Write(const Table& table, const std::string& path, std::string_view sheetName,
           const std::vector<std::size_t>& textColumns);

// A workbook with one worksheet written cell by cell, rows in rising order, holding only the row
// being written (the library's constant-memory mode), and put in place atomically by Finish.
// Dropped without Finish, it leaves nothing behind. Throws as Write does. Cells are never written
// as formulas: text that starts with "=" stays text.
class Writer {
public:
    // Written into the file, which the writer commits at Finish and which outlives it; made first,
    // so a place that cannot be written is refused before any cell. The text columns stay text
    // even where a cell is marked as a number.
    Writer(FileSystem::AtomicFile& file, std::string_view sheetName, std::vector<std::size_t> textColumns);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // An empty cell is left out. A cell read as a number is written as one.
    void Cell(std::size_t row, std::size_t column, std::string_view text, bool number = false);
    // Assembles the workbook in the file and puts it in place.
    void Finish();

private:
    struct Book;
    FileSystem::AtomicFile& file_;
    std::unique_ptr<Book> book_;
    std::vector<std::size_t> textColumns_;
    std::string scratch_;
};

} // namespace Xlsx
