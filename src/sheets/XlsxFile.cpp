#include "sheets/XlsxFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include "platform/FileSystem.h"
#include "platform/Utf8.h"
#include "sheets/SheetError.h"

namespace {

// No part of a workbook a person keeps is near this size; a larger one is refused rather than
// inflated into memory.
constexpr zip_uint64_t PartLimit = 512ull << 20;
// Excel's own limits.
constexpr std::size_t MaxRows = 1048576;
constexpr std::size_t MaxColumns = 16384;

[[noreturn]] void NotAWorkbook(const std::string& detail) {
    throw ESheetError("Excel のブック（.xlsx）として読み込めません（" + detail +
                      "）。Excel で開いて .xlsx 形式で保存し直すか、CSV で保存してください。");
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

class Archive {
public:
    explicit Archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source != nullptr) {
            archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
            if (!archive_) {
                zip_source_free(source);
            }
        }
        zip_error_fini(&error);
        if (!archive_) {
            NotAWorkbook("ZIP ではありません");
        }
    }

    bool Has(const std::string& name) const { return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0; }

    std::string Part(const std::string& name) const {
        const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
        if (index < 0) {
            NotAWorkbook(name + " がありません");
        }
        zip_stat_t stat;
        if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > PartLimit) {
            NotAWorkbook(name + " の大きさが不正です");
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            NotAWorkbook(name + " を展開できません");
        }
        std::string text(static_cast<std::size_t>(stat.size), '\0');
        std::size_t read = 0;
        while (read < text.size()) {
            const zip_int64_t n = zip_fread(file.get(), text.data() + read, text.size() - read);
            if (n <= 0) {
                NotAWorkbook(name + " を展開できません");
            }
            read += static_cast<std::size_t>(n);
        }
        return text;
    }

private:
    std::unique_ptr<zip_t, ZipCloser> archive_;
};

std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_node child : node.children()) {
        if (LocalName(child) == name) {
            return child;
        }
    }
    return {};
}

std::string_view Attribute(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view full = attribute.name();
        const std::size_t colon = full.find(':');
        if ((colon == std::string_view::npos ? full : full.substr(colon + 1)) == name) {
            return attribute.value();
        }
    }
    return {};
}

pugi::xml_document Parse(const std::string& text, const std::string& name) {
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata)) {
        NotAWorkbook(name + " が XML として読めません");
    }
    return document;
}

int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A workbook's text writes the characters XML cannot hold (a carriage return, control characters)
// as _xHHHH_, and a text "_x" that would read as such with its "_" as _x005F_.
void AppendUnescaped(std::string_view text, std::string& out) {
    while (!text.empty()) {
        const std::size_t at = text.find("_x");
        if (at == std::string_view::npos || text.size() - at < 7 || text[at + 6] != '_') {
            out.append(at == std::string_view::npos ? text : text.substr(0, at + 1));
            text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
            continue;
        }
        char32_t code = 0;
        bool hex = true;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            const int digit = HexDigit(text[i]);
            hex = hex && digit >= 0;
            code = code * 16 + static_cast<char32_t>(std::max(digit, 0));
        }
        out.append(text.substr(0, hex ? at : at + 1));
        if (hex) {
            Utf8::Append(code, out);
        }
        text.remove_prefix(hex ? at + 7 : at + 1);
    }
}

// The text of a string item: its runs' text, without the phonetic guides (rPh) Japanese Excel
// stores beside the kanji.
void AppendText(const pugi::xml_node& node, std::string& out) {
    for (const pugi::xml_node child : node.children()) {
        const std::string_view name = LocalName(child);
        if (name == "t") {
            AppendUnescaped(child.text().get(), out);
        } else if (name == "r") {
            AppendText(child, out);
        }
    }
}

struct SheetEntry {
    std::string Name;
    std::string Part;
};

// A relationship target as a part name: relative to xl/ unless it starts from the root.
std::string PartName(std::string_view target) {
    if (target.starts_with('/')) {
        return std::string(target.substr(1));
    }
    return "xl/" + std::string(target);
}

std::vector<SheetEntry> Sheets(const Archive& archive) {
    const pugi::xml_document workbook = Parse(archive.Part("xl/workbook.xml"), "xl/workbook.xml");
    pugi::xml_document relations;
    if (archive.Has("xl/_rels/workbook.xml.rels")) {
        relations = Parse(archive.Part("xl/_rels/workbook.xml.rels"), "xl/_rels/workbook.xml.rels");
    }
    const pugi::xml_node relationList = Child(relations, "Relationships");
    std::vector<SheetEntry> sheets;
    for (const pugi::xml_node sheet : Child(Child(workbook, "workbook"), "sheets").children()) {
        if (LocalName(sheet) != "sheet") {
            continue;
        }
        const std::string_view id = Attribute(sheet, "id");
        std::string part = "xl/worksheets/sheet" + std::to_string(sheets.size() + 1) + ".xml";
        for (const pugi::xml_node relation : relationList.children()) {
            if (Attribute(relation, "Id") == id) {
                part = PartName(Attribute(relation, "Target"));
            }
        }
        sheets.push_back({sheet.attribute("name").value(), part});
    }
    if (sheets.empty()) {
        NotAWorkbook("シートがありません");
    }
    return sheets;
}

std::vector<std::string> SharedStrings(const Archive& archive) {
    std::vector<std::string> strings;
    if (!archive.Has("xl/sharedStrings.xml")) {
        return strings;
    }
    const pugi::xml_document document = Parse(archive.Part("xl/sharedStrings.xml"), "xl/sharedStrings.xml");
    for (const pugi::xml_node item : Child(document, "sst").children()) {
        if (LocalName(item) == "si") {
            AppendText(item, strings.emplace_back());
        }
    }
    return strings;
}

// The 0-based column of a cell reference such as "AB12"; -1 when there is none.
long ColumnOf(std::string_view reference) {
    long column = 0;
    std::size_t letters = 0;
    while (letters < reference.size() && letters < 3 && reference[letters] >= 'A' && reference[letters] <= 'Z') {
        column = column * 26 + (reference[letters] - 'A' + 1);
        ++letters;
    }
    return letters == 0 || column > static_cast<long>(MaxColumns) ? -1 : column - 1;
}

std::string CellText(const pugi::xml_node& cell, const std::vector<std::string>& shared, bool& number) {
    const std::string_view type = Attribute(cell, "t");
    const std::string_view value = Child(cell, "v").text().get();
    number = false;
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
        if (error != std::errc() || end != value.data() + value.size() || index >= shared.size()) {
            NotAWorkbook("共有文字列の番号が不正です");
        }
        return shared[index];
    }
    if (type == "inlineStr") {
        std::string text;
        AppendText(Child(cell, "is"), text);
        return text;
    }
    if (type == "b") {
        return value == "1" ? "TRUE" : "FALSE";
    }
    number = type.empty() || type == "n";
    number = number && !value.empty();
    return std::string(value);
}

void ReadRows(const pugi::xml_node& sheetData, const std::vector<std::string>& shared, std::size_t partSize,
              Table& table) {
    // Cells a sheet only skips over cost memory too; a sheet skipping far more than it holds is refused.
    std::size_t budget = partSize * 16 + (1u << 20);
    const auto spend = [&budget](std::size_t cells) {
        if (cells > budget) {
            NotAWorkbook("空のセルが多すぎます");
        }
        budget -= cells;
    };
    std::size_t nextRow = 0;
    for (const pugi::xml_node row : sheetData.children()) {
        if (LocalName(row) != "row") {
            continue;
        }
        const std::string_view r = Attribute(row, "r");
        std::size_t number = 0;
        if (std::from_chars(r.data(), r.data() + r.size(), number).ec == std::errc() && number > nextRow &&
            number <= MaxRows) {
            spend(number - nextRow);
            for (; nextRow + 1 < number; ++nextRow) {
                table.StartRow();
            }
        }
        table.StartRow();
        ++nextRow;
        std::size_t column = 0;
        for (const pugi::xml_node cell : row.children()) {
            if (LocalName(cell) != "c") {
                continue;
            }
            const long at = ColumnOf(Attribute(cell, "r"));
            spend(at > static_cast<long>(column) ? static_cast<std::size_t>(at) - column + 1 : 1);
            for (; at >= 0 && column < static_cast<std::size_t>(at); ++column) {
                table.AddCell({});
            }
            bool isNumber = false;
            const std::string text = CellText(cell, shared, isNumber);
            table.AddCell(text, isNumber);
            ++column;
        }
    }
}

} // namespace

namespace Xlsx {

std::vector<std::string> SheetNames(std::string_view bytes) {
    const Archive archive(bytes);
    std::vector<std::string> names;
    for (const SheetEntry& sheet : Sheets(archive)) {
        names.push_back(sheet.Name);
    }
    return names;
}

Table Read(std::string_view bytes, std::string_view sheetName) {
    const Archive archive(bytes);
    const std::vector<SheetEntry> sheets = Sheets(archive);
    const auto sheet = sheetName.empty() ? sheets.begin()
                                         : std::find_if(sheets.begin(), sheets.end(),
                                                        [&](const SheetEntry& entry) { return entry.Name == sheetName; });
    if (sheet == sheets.end()) {
        throw ESheetError("シート「" + std::string(sheetName) + "」がブックにありません。シートの名前を確かめてください。");
    }
    const std::vector<std::string> shared = SharedStrings(archive);
    const std::string part = archive.Part(sheet->Part);
    const pugi::xml_document document = Parse(part, sheet->Part);
    Table table;
    ReadRows(Child(Child(document, "worksheet"), "sheetData"), shared, part.size(), table);
    return table;
}

// The library's workbook, written straight into the output's temporary file: the library writes
// only to a named file, so it is given the name by which this process reaches that file. Its own
// scratch files are removed as soon as it makes them, so nothing of it outlives the process.
struct Writer::Book {
    lxw_workbook* Workbook = nullptr;
    lxw_worksheet* Sheet = nullptr;
    lxw_format* TextFormat = nullptr;

    // A workbook dropped before it is finished is freed without being assembled, so a stopped
    // write costs nothing more. Freeing leaves the sheet's row file open, so it is closed first.
    ~Book() {
        if (Workbook != nullptr) {
            if (Sheet != nullptr && Sheet->optimize_tmpfile != nullptr) {
                std::fclose(Sheet->optimize_tmpfile);
                Sheet->optimize_tmpfile = nullptr;
            }
            lxw_workbook_free(Workbook);
        }
    }
};

namespace {

[[noreturn]] void CannotWrite(lxw_error status) {
    throw ESheetError(std::string("Excel のブックを書けません（") + lxw_strerror(status) +
                      "）。セルの文字数が多すぎる場合は CSV で保存してください。");
}

[[noreturn]] void TooLarge() {
    throw ESheetError("行または列が多すぎて、Excel のブックに書けません。CSV で保存してください。");
}

} // namespace

Writer::Writer(FileSystem::AtomicFile& file, std::string_view sheetName, std::vector<std::size_t> textColumns)
    : file_(file), book_(std::make_unique<Book>()), textColumns_(std::move(textColumns)) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_->Workbook = workbook_new_opt(file_.ProcessPath().c_str(), &options);
    if (book_->Workbook == nullptr) {
        throw ESheetError("Excel のブックを作れません。");
    }
    book_->TextFormat = workbook_add_format(book_->Workbook);
    format_set_num_format(book_->TextFormat, "@");
    const std::string name = sheetName.empty() ? std::string("Sheet1") : std::string(sheetName).substr(0, 31);
    book_->Sheet = workbook_add_worksheet(book_->Workbook, name.c_str());
    if (book_->Sheet == nullptr) {
        book_->Sheet = workbook_add_worksheet(book_->Workbook, nullptr);
    }
}

Writer::~Writer() = default;

void Writer::Cell(std::size_t row, std::size_t column, std::string_view text, bool number) {
    if (row >= MaxRows || column >= MaxColumns) {
        TooLarge();
    }
    if (text.empty()) {
        return;
    }
    const bool asText = std::find(textColumns_.begin(), textColumns_.end(), column) != textColumns_.end();
    scratch_.assign(text);
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_error status = LXW_NO_ERROR;
    char* end = nullptr;
    const double value = number && !asText ? std::strtod(scratch_.c_str(), &end) : 0.0;
    if (end != nullptr && *end == '\0' && end != scratch_.c_str()) {
        status = worksheet_write_number(book_->Sheet, r, c, value, nullptr);
    } else {
        status = worksheet_write_string(book_->Sheet, r, c, scratch_.c_str(), asText ? book_->TextFormat : nullptr);
    }
    if (status != LXW_NO_ERROR) {
        CannotWrite(status);
    }
}

void Writer::Finish() {
    const lxw_error status = workbook_close(book_->Workbook);
    book_->Workbook = nullptr;
    if (status != LXW_NO_ERROR) {
        CannotWrite(status);
    }
    file_.Commit();
}

void Write(const Table& table, const std::string& path, std::string_view sheetName,
           const std::vector<std::size_t>& textColumns) {
    if (table.RowCount() > MaxRows || table.ColumnCount() > MaxColumns) {
        TooLarge();
    }
    FileSystem::AtomicFile file(path);
    Writer writer(file, sheetName, textColumns);
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        for (std::size_t column = 0; column < table.CellCount(row); ++column) {
            writer.Cell(row, column, table.Cell(row, column), table.IsNumber(row, column));
        }
    }
    writer.Finish();
}

} // namespace Xlsx
