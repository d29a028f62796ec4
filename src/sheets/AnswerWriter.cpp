#include "sheets/AnswerWriter.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "sheets/CsvFile.h"
#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetLimits.h"

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; });
    return text;
}

// A whole number written by the answer (a confidence) is stored as a number; the code columns
// stay text whatever they hold.
bool WholeNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a name's extension asks for, when it is a format this does not write.
std::string FormatNamed(const std::string& extension) {
    static const std::pair<const char*, const char*> Known[] = {{".xls", "Excel 97-2003 形式（.xls）"},
                                                                {".xlsm", "Excel マクロ有効ブック（.xlsm）"},
                                                                {".xlsb", "Excel バイナリ ブック（.xlsb）"},
                                                                {".xltx", "Excel テンプレート（.xltx）"},
                                                                {".ods", "OpenDocument スプレッドシート（.ods）"},
                                                                {".tsv", "タブ区切りテキスト（.tsv）"}};
    for (const auto& [known, name] : Known) {
        if (extension == known) {
            return name;
        }
    }
    return "「" + extension + "」の形式";
}

// True for a workbook (.xlsx), false for CSV text (.csv, .txt or no extension). Any other
// extension names a format this does not write: refused, rather than CSV text under its name.
bool WritesWorkbook(const std::string& path) {
    const std::string extension = Lowered(std::filesystem::path(path).extension().string());
    if (extension == ".xlsx") {
        return true;
    }
    if (extension.empty() || extension == ".csv" || extension == ".txt") {
        return false;
    }
    throw ESheetError(FormatNamed(extension) +
                      "では書き出せません。名前の終わりを .xlsx（Excel のブック）か .csv にしてください。");
}

const std::vector<std::string> NoCells;

} // namespace

AnswerWriter::AnswerWriter(const SheetFile& file, const std::string& path, std::vector<std::size_t> codeColumns,
                           bool overwriteInput)
    : file_(file), width_(file.Rows().ColumnCount()) {
    const bool workbook = WritesWorkbook(path);
    if (!overwriteInput && !file.path_.empty() && FileSystem::SameFile(path, file.path_)) {
        throw ESheetError("読み込んだファイルと同じ名前には保存できません。別の名前を指定してください。");
    }
    // Made first, so that a place that cannot be written is refused before any row is.
    out_ = std::make_unique<FileSystem::AtomicFile>(path);
    if (workbook) {
        xlsx_ = std::make_unique<Xlsx::Writer>(*out_, file.Format().SheetName, std::move(codeColumns));
        return;
    }
    if (file.Format().FileKind == SheetFormat::Kind::Xlsx ||
        file.Format().TextEncoding == SheetFormat::Encoding::Utf8WithBom) {
        out_->Write("\xEF\xBB\xBF");
    }
}

AnswerWriter::~AnswerWriter() = default;

void AnswerWriter::Add(std::size_t row, const std::vector<std::string>& cells) {
    // An answer out of order or past the rows would be lost: that is a fault of the caller.
    if (row < next_ || row >= file_.Rows().RowCount()) {
        throw std::logic_error("answer rows out of order");
    }
    PassTo(row);
    WriteRow(row, cells);
    next_ = row + 1;
}

void AnswerWriter::Commit() {
    PassTo(file_.Rows().RowCount());
    if (xlsx_) {
        xlsx_->Finish();
    } else {
        out_->Commit();
    }
}

void AnswerWriter::PassTo(std::size_t row) {
    for (; next_ < row; ++next_) {
        WriteRow(next_, NoCells);
    }
}

void AnswerWriter::WriteRow(std::size_t row, const std::vector<std::string>& cells) {
    if (xlsx_) {
        WriteXlsxRow(row, cells);
    } else {
        WriteCsvRow(row, cells);
    }
}

void AnswerWriter::WriteCsvRow(std::size_t row, const std::vector<std::string>& cells) {
    record_.clear();
    if (file_.Format().FileKind == SheetFormat::Kind::Csv) {
        Csv::AppendWithAddedFields(file_.csv_, row, width_, cells, record_);
    } else {
        const Table& rows = file_.Rows();
        fields_.clear();
        const std::size_t own = cells.empty() ? rows.CellCount(row) : width_;
        for (std::size_t column = 0; column < own; ++column) {
            fields_.emplace_back(rows.Cell(row, column));
        }
        fields_.insert(fields_.end(), cells.begin(), cells.end());
        record_ = Csv::Record(fields_, SheetFormat::Encoding::Utf8WithBom);
        record_ += "\r\n";
    }
    out_->Write(record_);
}

void AnswerWriter::WriteXlsxRow(std::size_t row, const std::vector<std::string>& cells) {
    // A stray cell far to the right leaves no room for the answers; naming it helps, saving the
    // same sheet again would not.
    if (width_ + cells.size() > SheetLimits::Columns) {
        throw ESheetError("読み込んだシートは " + std::to_string(width_) +
                          " 列目までセルがあるため、右に確認結果の列を加えると Excel の列の上限（" +
                          std::to_string(SheetLimits::Columns) +
                          " 列）を超えます。表から離れたセル（Excel の Ctrl+End で移れます）を削除して保存し直すか、"
                          "結果を CSV で書き出してください。");
    }
    const Table& rows = file_.Rows();
    for (std::size_t column = 0; column < rows.CellCount(row); ++column) {
        xlsx_->Cell(row, column, rows.Cell(row, column), rows.IsNumber(row, column));
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        xlsx_->Cell(row, width_ + i, cells[i], WholeNumber(cells[i]));
    }
}
