#include "sheets/SheetFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "sheets/AnswerWriter.h"
#include "sheets/CompoundFile.h"
#include "sheets/SheetError.h"
#include "sheets/SheetLimits.h"
#include "sheets/XlsxFile.h"

namespace {

// A ZIP archive starts with a file's header, or with the end record when it holds nothing.
bool IsZip(const std::string& bytes) { return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06"); }

// Nothing, or nothing but a byte order mark.
bool IsEmpty(std::string_view bytes) {
    return bytes.empty() || bytes == "\xEF\xBB\xBF" || bytes == "\xFF\xFE" || bytes == "\xFE\xFF";
}

// Office's older container is either format's, and neither can be read.
void RefuseCompoundFile(std::string_view bytes) {
    switch (CompoundFile::Identify(bytes)) {
    case CompoundFile::Kind::None:
        return;
    case CompoundFile::Kind::LegacyWorkbook:
        throw ESheetError("Excel 97-2003 形式（.xls）は読めません。.xlsx か CSV で保存し直してください。");
    case CompoundFile::Kind::EncryptedWorkbook:
        throw ESheetError(
            "パスワードで保護されたブックは読めません。Excel でパスワードを解除して保存し直してください。");
    case CompoundFile::Kind::Other:
        break;
    }
    throw ESheetError(
        "Office の古い形式のファイル（Excel 97-2003 形式の .xls など）か、パスワードで保護されたブックのため"
        "読めません。パスワードを解除し、.xlsx か CSV で保存し直してください。");
}

} // namespace

SheetFile SheetFile::Read(const std::string& path, const Options& options) {
    // Refused by its size before a byte is read: the whole file would be held.
    const long long size = FileSystem::StampOfFile(path).Size;
    if (size > static_cast<long long>(SheetLimits::FileBytes)) {
        throw ESheetError("ファイルが大きすぎて読み込めません（" + std::to_string(size >> 20) +
                          " MB）。2 GB より小さいファイルに分けてください。");
    }
    SheetFile file = FromBytes(FileSystem::ReadFile(path), options);
    file.path_ = path;
    return file;
}

SheetFile SheetFile::FromBytes(std::string bytes, const Options& options) {
    SheetFile file;
    if (IsEmpty(bytes)) {
        throw ESheetError("空のファイルです。");
    }
    RefuseCompoundFile(bytes);
    if (IsZip(bytes)) {
        file.xlsx_ = Xlsx::Read(bytes, options.SheetName);
        file.format_.FileKind = SheetFormat::Kind::Xlsx;
        // The answer keeps the name of the sheet read (顧客, not Sheet1).
        file.format_.SheetName = options.SheetName.empty() ? Xlsx::SheetNames(bytes).front() : options.SheetName;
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
