#include "sheets/CsvFile.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "sheets/CsvEncoding.h"
#include "sheets/SheetError.h"
#include "sheets/SheetLimits.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// No cell of Excel's length takes more bytes than this in either encoding (UTF-8's longest
// characters are four bytes), so a field longer is refused before it is scanned further or copied.
constexpr std::size_t MaxCellBytes = SheetLimits::CellCharacters * 4;

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Characters of code page 932 text: a lead byte and the byte after it make one.
std::size_t CodePage932Length(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++characters) {
        const auto byte = static_cast<unsigned char>(text[i]);
        i += (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 1 : 0;
    }
    return characters;
}

// Reads the records of the text. Commas, quotes, CR and LF are single bytes in both encodings
// (code page 932's second bytes are never below 0x40), so the bytes are split before decoding.
class Parser {
public:
    Parser(CsvFile& file, std::size_t start) : file_(file), text_(*file.Bytes), at_(start) {}

    void Run() {
        while (at_ < text_.size()) {
            ReadRecord();
        }
    }

private:
    void ReadRecord() {
        const std::size_t start = at_;
        recordLine_ = ++line_;
        file_.Rows.StartRow();
        for (;;) {
            ReadField();
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            break;
        }
        file_.Records.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(at_ - start)});
        EndLine();
    }

    void EndLine() {
        if (at_ >= text_.size()) {
            return;
        }
        if (file_.Records.size() == 1) {
            file_.Format.LineEnd = text_.compare(at_, 2, "\r\n") == 0 ? "\r\n" : std::string(1, text_[at_]);
        }
        at_ += text_.compare(at_, 2, "\r\n") == 0 ? 2 : 1;
    }

    void ReadField() {
        field_.clear();
        std::size_t start = at_;
        bool piece = true;
        if (at_ < text_.size() && text_[at_] == '"') {
            start = at_ + 1;
            piece = ReadQuoted();
        }
        // Text after a closing quote, or a field without quotes, runs to the next separator.
        const std::size_t end = std::min(text_.find_first_of(",\r\n", at_), text_.size());
        if (end - at_ > MaxCellBytes) {
            CellTooLong();
        }
        if (piece && (start == at_ || end == at_)) {
            // The field is a piece of the file as it stands: the table refers to it.
            AddField(start, start == at_ ? end - start : field_.size());
            at_ = end;
            return;
        }
        field_.append(text_, at_, end - at_);
        at_ = end;
        AddField();
    }

    // Reads a quoted field into field_; true when it holds no doubled quote, so that it is the
    // piece of the file between its quotes.
    bool ReadQuoted() {
        const std::size_t openedLine = line_;
        bool piece = true;
        const std::size_t opened = ++at_;
        for (;;) {
            const std::size_t quote = text_.find('"', at_);
            if (quote == std::string::npos) {
                throw ESheetError(std::to_string(openedLine) +
                                  " 行目で始まる引用符（\"）が閉じられていません。ファイルを表計算ソフトで開いて確認してください。");
            }
            if (quote - opened > MaxCellBytes) {
                CellTooLong();
            }
            CountLines(at_, quote);
            field_.append(text_, at_, quote - at_);
            at_ = quote + 1;
            if (at_ < text_.size() && text_[at_] == '"') {
                field_ += '"';
                ++at_;
                piece = false;
                continue;
            }
            return piece;
        }
    }

    void CountLines(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 == to || text_[i + 1] != '\n'))) {
                ++line_;
            }
        }
    }

    // A cell longer than Excel's is refused before it is decoded or kept; a real list's are short.
    void CheckLength(std::string_view raw) const {
        if (raw.size() <= SheetLimits::CellCharacters) {
            return;
        }
        const bool tooLong = file_.Format.TextEncoding == SheetFormat::Encoding::CodePage932
                                 ? CodePage932Length(raw) > SheetLimits::CellCharacters
                                 : SheetLimits::IsCellTooLong(raw);
        if (tooLong) {
            CellTooLong();
        }
    }

    [[noreturn]] void CellTooLong() const {
        throw ESheetError(std::to_string(recordLine_) + " 行目のセルが Excel の 1 つのセルの上限（" +
                          std::to_string(SheetLimits::CellCharacters) +
                          " 文字）を超えています。顧客リストのセルとしては長すぎるため読み込めません。");
    }

    void AddField() {
        CheckLength(field_);
        if (file_.Format.TextEncoding != SheetFormat::Encoding::CodePage932 || IsAscii(field_)) {
            file_.Rows.AddCell(field_);
        } else {
            file_.Rows.AddCell(CodePage::AnsiToUtf8(field_));
        }
    }

    void AddField(std::size_t offset, std::size_t length) {
        const std::string_view piece = std::string_view(text_).substr(offset, length);
        CheckLength(piece);
        if (file_.Format.TextEncoding != SheetFormat::Encoding::CodePage932 || IsAscii(piece)) {
            file_.Rows.AddSourceCell(offset, length);
        } else {
            file_.Rows.AddCell(CodePage::AnsiToUtf8(piece));
        }
    }

    CsvFile& file_;
    const std::string& text_;
    std::size_t at_;
    std::size_t line_ = 0;
    std::size_t recordLine_ = 0;
    std::string field_;
};

// Where the field that starts at the offset of a record ends: at the comma after it or the
// record's end. A field that opens with a quote runs past its closing quote, as the reader takes it.
std::size_t FieldEnd(std::string_view record, std::size_t at) {
    if (at < record.size() && record[at] == '"') {
        for (++at; at < record.size(); at += 2) {
            at = std::min(record.find('"', at), record.size());
            if (at + 1 >= record.size() || record[at + 1] != '"') {
                break;
            }
        }
    }
    return std::min(record.find(',', at), record.size());
}

// The record with a "'" put before each cell that would start a formula.
void AppendDefused(const CsvFile& file, std::size_t row, std::string_view record, std::string& out) {
    std::size_t copied = 0;
    for (std::size_t column = 0, at = 0; column < file.Rows.CellCount(row); ++column) {
        const std::size_t end = FieldEnd(record, at);
        if (Csv::StartsFormula(file.Rows.Cell(row, column))) {
            const std::size_t text = at + (at < record.size() && record[at] == '"' ? 1 : 0);
            out.append(record, copied, text - copied);
            out += '\'';
            copied = text;
        }
        at = end + 1;
    }
    out.append(record, copied);
}

bool NeedsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

std::string Encoded(std::string_view utf8, SheetFormat::Encoding encoding) {
    if (encoding == SheetFormat::Encoding::CodePage932 && !IsAscii(utf8)) {
        return CodePage::Utf8ToAnsi(utf8);
    }
    return std::string(utf8);
}

} // namespace

namespace Csv {

CsvFile Read(std::string bytes, std::optional<SheetFormat::Encoding> encoding) {
    CsvFile file;
    file.Bytes = std::make_shared<const std::string>(std::move(bytes));
    const std::string& text = *file.Bytes;
    const bool bom = text.starts_with(ByteOrderMark);
    encoding = CsvEncoding::Of(text, encoding);
    file.Format.FileKind = SheetFormat::Kind::Csv;
    file.Format.TextEncoding = *encoding;
    file.Rows = Table(file.Bytes);
    // Code page 932 text is decoded into the table's own text: room for 1.5 times its bytes, as
    // Japanese text takes up to half as much again in UTF-8.
    if (*encoding == SheetFormat::Encoding::CodePage932) {
        file.Rows.Reserve(text.size() / 2 * 3);
    }
    Parser(file, bom && *encoding != SheetFormat::Encoding::CodePage932 ? ByteOrderMark.size() : 0).Run();
    return file;
}

bool StartsFormula(std::string_view cell) {
    return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

std::string Record(const std::vector<std::string>& utf8Fields, SheetFormat::Encoding encoding) {
    std::string record;
    for (std::size_t i = 0; i < utf8Fields.size(); ++i) {
        if (i > 0) {
            record += ',';
        }
        std::string field = Encoded(utf8Fields[i], encoding);
        if (StartsFormula(field)) {
            field.insert(0, 1, '\'');
        }
        if (!NeedsQuotes(field)) {
            record += field;
            continue;
        }
        record += '"';
        for (const char c : field) {
            record += c;
            if (c == '"') {
                record += '"';
            }
        }
        record += '"';
    }
    return record;
}

void AppendWithAddedFields(const CsvFile& file, std::size_t row, std::size_t width,
                           const std::vector<std::string>& added, std::string& out) {
    const std::string_view record =
        std::string_view(*file.Bytes).substr(file.Records[row].Offset, file.Records[row].Length);
    const Table& rows = file.Rows;
    bool defuse = false;
    for (std::size_t column = 0; column < rows.CellCount(row) && !defuse; ++column) {
        defuse = StartsFormula(rows.Cell(row, column));
    }
    if (defuse) {
        AppendDefused(file, row, record, out);
    } else {
        out.append(record);
    }
    if (!added.empty()) {
        out.append(width - std::min(width, file.Rows.CellCount(row)), ',');
        out += ',';
        out += Record(added, file.Format.TextEncoding);
    }
    out += file.Format.LineEnd;
}

std::string WriteWithAddedFields(const CsvFile& file, const std::vector<std::vector<std::string>>& added) {
    const std::size_t width = file.Rows.ColumnCount();
    std::string out;
    out.reserve(file.Bytes->size() + file.Bytes->size() / 2);
    if (file.Format.TextEncoding == SheetFormat::Encoding::Utf8WithBom) {
        out += ByteOrderMark;
    }
    static const std::vector<std::string> none;
    for (std::size_t row = 0; row < file.Records.size(); ++row) {
        AppendWithAddedFields(file, row, width, row < added.size() ? added[row] : none, out);
    }
    return out;
}

} // namespace Csv
