#include "sheets/SheetFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "sheets/AnswerWriter.h"
#include "sheets/SheetError.h"
#include "sheets/XlsxFile.h"

namespace {

// A ZIP archive starts with a file's header, or with the end record when it holds nothing.
bool IsZip(const std::string& bytes) { return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06"); }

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

bool SheetFile::WriteAnswer(const std::string& path, const std::vector<std::vector<std::string>>& added,
                            const std::vector<std::size_t>& codeColumns, bool overwriteInput,
                            const WriteProgress& progress) const {
    // Often enough for a smooth bar and a prompt stop, rarely enough to cost nothing.
    constexpr std::size_t ProgressEvery = 256;
    const std::size_t total = Rows().RowCount();
    AnswerWriter writer(*this, path, codeColumns, overwriteInput);
    for (std::size_t row = 0; row < std::min(added.size(), total); ++row) {
        if (progress && row % ProgressEvery == 0 && !progress(row, total)) {
            return false;
        }
        if (!added[row].empty()) {
            writer.Add(row, added[row]);
        }
    }
    // A last chance to stop before the file is put in place.
    if (progress && !progress(total, total)) {
        return false;
    }
    writer.Commit();
    return true;
}
