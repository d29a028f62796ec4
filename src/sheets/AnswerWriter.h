#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "sheets/XlsxFile.h"

class SheetFile;

// The answer file of a customer file written as its rows are checked: every row as it was, in the
// file's order, with the cells a row is given added after it (after the widest row's columns, so
// they line up). XLSX when the path ends in ".xlsx" (code columns kept as text), CSV otherwise (in
// the input's encoding and line ends, each record's own bytes repeated; UTF-8 with a byte order
// mark for a workbook's rows). Only the row being written is held, so a long list costs no memory
// for its answers. The file appears whole at Commit; dropped before, the writer leaves nothing.
// Refuses to write over the file read unless allowed. Throws ESheetError or EFCreateError.
class AnswerWriter {
public:
    AnswerWriter(const SheetFile& file, const std::string& path, std::vector<std::size_t> codeColumns,
                 bool overwriteInput = false);
    ~AnswerWriter();
    AnswerWriter(const AnswerWriter&) = delete;
    AnswerWriter& operator=(const AnswerWriter&) = delete;

    // The row's added cells; rows come in rising order (std::logic_error otherwise), and those
    // passed over are written as they were.
    void Add(std::size_t row, const std::vector<std::string>& cells);
    // Writes the rows left and puts the file in place.
    void Commit();

private:
    void PassTo(std::size_t row);
    void WriteRow(std::size_t row, const std::vector<std::string>& cells);
    void WriteCsvRow(std::size_t row, const std::vector<std::string>& cells);
    void WriteXlsxRow(std::size_t row, const std::vector<std::string>& cells);

    const SheetFile& file_;
    std::size_t width_;
    std::size_t next_ = 0;
    std::unique_ptr<FileSystem::AtomicFile> out_;
    std::unique_ptr<Xlsx::Writer> xlsx_;
    std::string record_;
    std::vector<std::string> fields_;
};
