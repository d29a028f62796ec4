#include "sheets/SheetFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "sheets/SheetError.h"
#include "sheets/XlsxFile.h"

namespace {

// A ZIP archive starts with a file's header, or with the end record when it holds nothing.
bool IsZip(const std::string& bytes) { return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06"); }

bool EndsWithXlsx(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    return extension == ".xlsx";
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The rows with their added cells, each row padded to the widest first so the added cells line up.
Table Joined(const Table& rows, const std::vector<std::vector<std::string>>& added) {
    const std::size_t width = rows.ColumnCount();
    Table joined;
    for (std::size_t row = 0; row < rows.RowCount(); ++row) {
        joined.StartRow();
        const bool adds = row < added.size() && !added[row].empty();
        const std::size_t cells = adds ? width : rows.CellCount(row);
        for (std::size_t column = 0; column < cells; ++column) {
            joined.AddCell(rows.Cell(row, column), rows.IsNumber(row, column));
        }
        if (adds) {
            for (const std::string& cell : added[row]) {
                joined.AddCell(cell);
            }
        }
    }
    return joined;
}

} // namespace

SheetFile SheetFile::Read(const std::string& path, const Options& options) {
    SheetFile file = FromBytes(FileSystem::ReadFile(path), options);
    file.path_ = path;
    return file;
}

SheetFile SheetFile::FromBytes(std::string bytes, const Options& options) {
    SheetFile file;
    if (IsZip(bytes)) {
        file.xlsx_ = Xlsx::Read(bytes, options.SheetName);
        file.format_.FileKind = SheetFormat::Kind::Xlsx;
        file.format_.SheetName = options.SheetName;
        return file;
    }
    file.csv_ = Csv::Read(std::move(bytes), options.Encoding);
    file.format_ = file.csv_.Format;
    return file;
}

void SheetFile::WriteAnswer(const std::string& path, const std::vector<std::vector<std::string>>& added,
                            const std::vector<std::size_t>& codeColumns, bool overwriteInput) const {
    if (!overwriteInput && !path_.empty() && SameFile(path, path_)) {
        throw ESheetError("読み込んだファイルと同じ名前には保存できません。別の名前を指定してください。");
    }
    if (EndsWithXlsx(path)) {
        Xlsx::Write(Joined(Rows(), added), path, format_.SheetName, codeColumns);
        return;
    }
    if (format_.FileKind == SheetFormat::Kind::Csv) {
        FileSystem::WriteFileAtomic(path, Csv::WriteWithAddedFields(csv_, added));
        return;
    }
    const Table joined = Joined(xlsx_, added);
    std::string out = "\xEF\xBB\xBF";
    std::vector<std::string> fields;
    for (std::size_t row = 0; row < joined.RowCount(); ++row) {
        fields.clear();
        for (std::size_t column = 0; column < joined.CellCount(row); ++column) {
            fields.emplace_back(joined.Cell(row, column));
        }
        out += Csv::Record(fields, SheetFormat::Encoding::Utf8WithBom);
        out += "\r\n";
    }
    FileSystem::WriteFileAtomic(path, out);
}
