#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheets/CsvFile.h"
#include "sheets/SheetFormat.h"
#include "sheets/Table.h"

// A customer file read from disk, CSV or XLSX (told by its content, not its name), and the
// answer file written from it: the same rows and columns, untouched, with columns added.
class SheetFile {
public:
    struct Options {
        // The CSV encoding; detected when not given.
        std::optional<SheetFormat::Encoding> Encoding;
        // The worksheet of a workbook; the first when empty.
        std::string SheetName;
    };

    // Throws EFOpenError when the file cannot be read, ESheetError when it is no table (empty, an
    // .xls or a workbook with a password, beyond SheetLimits) with what it is.
    static SheetFile Read(const std::string& path, const Options& options);
    static SheetFile FromBytes(std::string bytes, const Options& options);

    const Table& Rows() const { return format_.FileKind == SheetFormat::Kind::Csv ? csv_.Rows : xlsx_; }
    const SheetFormat& Format() const { return format_; }

    // Called now and then, on the writing thread, with the rows written and the rows in all;
    // returning false stops the write.
    using WriteProgress = std::function<bool(std::size_t done, std::size_t total)>;

    // Writes the answer file at once, as AnswerWriter writes it row by row. added[row] holds the
    // row's added cells (the header row's are the new headers). Returns false when progress
    // stopped it: the file is then neither made nor changed, and no temporary file is left.
    bool WriteAnswer(const std::string& path, const std::vector<std::vector<std::string>>& added,
                     const std::vector<std::size_t>& codeColumns, bool overwriteInput = false,
                     const WriteProgress& progress = {}) const;

private:
    friend class AnswerWriter;

    std::string path_;
    SheetFormat format_;
    CsvFile csv_;
    Table xlsx_;
};
