/*
 * Turns one worksheet of an .xlsx archive into a Table, and writes a Table out as a new workbook.
 * Reading finds the sheet's part through the workbook and its relationships, loads the shared
 * strings into one text buffer, then streams the rows into SheetCells, which Build sorts and lays
 * out. The strings must come first, because cells refer to them by index and the same buffer goes
 * on to hold the cells' own text and becomes the table's source. Writing hands cells to the
 * library row by row; Finish closes the workbook before it commits the file.
 */
#include "sheets/XlsxFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zip.h>

#include "platform/FileSystem.h"
#include "platform/Utf8.h"
#include "sheets/SheetError.h"
#include "sheets/SheetLimits.h"
#include "sheets/WorkbookError.h"
#include "sheets/XmlItemStream.h"

namespace {

// Excel's own limits.
constexpr std::size_t MaxRows = SheetLimits::Rows;
constexpr std::size_t MaxColumns = SheetLimits::Columns;
// A part is inflated this much at a time.
constexpr std::size_t PieceBytes = std::size_t{1} << 20;

// zip_discard closes the archive without writing anything back, which suits one opened read-only.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Rounds down to whole units: the 4 GB part limit reads "4 GB" and the 64 MB one "64 MB".
std::string SizeText(std::uint64_t bytes) {
    return bytes >= (std::uint64_t{1} << 30) ? std::to_string(bytes >> 30) + " GB"
                                             : std::to_string(bytes >> 20) + " MB";
}

// A part that grows past its limit, or far more than deflate makes of real XML, is refused as
// soon as it does, before it costs time or memory.
void CheckInflated(const std::string& name, std::uint64_t inflated, std::uint64_t packed, std::uint64_t limit) {
    if (inflated > limit) {
        NotAWorkbook(name + " が " + SizeText(limit) + " を超えています");
    }
    // The grace lets small parts pass: 10,000 packed bytes may grow to 1,000,000 + 1,048,576 =
    // 2,048,576 bytes.
    if (inflated > packed * SheetLimits::InflationRatio + SheetLimits::InflationGrace) {
        NotAWorkbook(name + " は展開すると圧縮された大きさの " + std::to_string(SheetLimits::InflationRatio) +
                     " 倍を超えます。壊れているか、害を与えるために作られたファイルです");
    }
}

// An open ZIP held in memory. It reads from the caller's bytes without copying them, so they must
// outlive it.
class Archive {
public:
    explicit Archive(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source != nullptr) {
            // On success the archive takes over the source; on failure the source still belongs to
            // this code and has to be freed here.
            archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
            if (!archive_) {
                zip_source_free(source);
            }
        }
        zip_error_fini(&error);
        // Covers both failures, a source that could not be made and bytes that do not open as a
        // ZIP. It comes after the error is released, since it throws.
        if (!archive_) {
            NotAWorkbook("ZIP ではありません");
        }
    }

    // For parts a workbook may lack; EachPiece refuses a missing one.
    bool Has(const std::string& name) const { return zip_name_locate(archive_.get(), name.c_str(), 0) >= 0; }

    // The part inflated piece by piece, each piece handed on and then dropped.
    void EachPiece(const std::string& name, std::uint64_t limit,
                   const std::function<void(std::string_view)>& onPiece) const {
        const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), 0);
        if (index < 0) {
            NotAWorkbook(name + " がありません");
        }
        zip_stat_t stat;
        // Both sizes must be known, as the growth check compares one with the other.
        if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_SIZE) == 0) {
            NotAWorkbook(name + " の大きさが不正です");
        }
        // The declared size is checked first, so a part that admits to being too large is refused
        // before any of it is inflated.
        CheckInflated(name, stat.size, stat.comp_size, limit);
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0));
        if (!file) {
            NotAWorkbook(name + " を展開できません");
        }
        // One buffer serves all pieces, so the view given to onPiece holds only until that call
        // returns.
        std::string piece(PieceBytes, '\0');
        std::uint64_t inflated = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), piece.data(), piece.size());
            if (n < 0) {
                NotAWorkbook(name + " を展開できません");
            }
            if (n == 0) {
                return;
            }
            inflated += static_cast<std::uint64_t>(n);
            // The bytes that really come out are counted too, whatever size the archive declares,
            // and the check runs before the piece is handed on.
            CheckInflated(name, inflated, stat.comp_size, limit);
            onPiece(std::string_view(piece.data(), static_cast<std::size_t>(n)));
        }
    }

    // A small part whole.
    std::string Part(const std::string& name) const {
        std::string text;
        // Held to the 64 MB of a single item rather than the 4 GB of a streamed part, because the
        // whole text stays in memory.
        EachPiece(name, SheetLimits::ItemBytes, [&text](std::string_view piece) { text += piece; });
        return text;
    }

private:
    std::unique_ptr<zip_t, ZipCloser> archive_;
};

// Drops a namespace prefix, so "x:row" and "row" are the same element to the callers. The view
// points into the document and lasts no longer than it.
std::string_view LocalName(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first child of that name, or a null node. pugixml answers calls on a null node with empty
// results, so callers chain lookups without testing each step.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (const pugi::xml_node child : node.children()) {
        if (LocalName(child) == name) {
            return child;
        }
    }
    return {};
}

// Matches with or without a prefix: "id" finds "r:id" but not "sheetId". An absent attribute and
// an empty one both give an empty view.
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

// Without parse_ws_pcdata, pugixml drops text that is only white space, and a cell holding just
// spaces would come out empty.
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

pugi::xml_document Parse(const std::string& text, const std::string& name) {
    pugi::xml_document document;
    // load_buffer copies the text, so a caller may pass a temporary string.
    if (!document.load_buffer(text.data(), text.size(), ParseOptions)) {
        NotAWorkbook(name + " が XML として読めません");
    }
    return document;
}

// One row or string of a streamed part, parsed where it lies.
pugi::xml_node ParseItem(pugi::xml_document& document, std::string& bytes, std::size_t start, std::size_t length,
                         const std::string& name) {
    // Parsing in place rewrites the bytes and leaves the nodes pointing into them. The item is
    // therefore good only while those bytes stay untouched and until the same document is loaded
    // again.
    if (!document.load_buffer_inplace(bytes.data() + start, length, ParseOptions, pugi::encoding_utf8)) {
        NotAWorkbook(name + " が XML として読めません");
    }
    return document.first_child();
}

int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : -1;
}

// A workbook's text writes the characters XML cannot hold (a carriage return, control characters)
// as _xHHHH_, and a text "_x" that would read as such with its "_" as _x005F_.
void AppendUnescaped(std::string_view text, std::string& out) {
    while (!text.empty()) {
        const std::size_t at = text.find("_x");
        // An escape takes seven characters, as in "_x000D_". Anything shorter, or without the
        // closing "_", is plain text.
        if (at == std::string_view::npos || text.size() - at < 7 || text[at + 6] != '_') {
            // Copies only up to the "_" and goes on from the "x", so a real escape starting later
            // in the text is still found.
            out.append(at == std::string_view::npos ? text : text.substr(0, at + 1));
            text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
            continue;
        }
        char32_t code = 0;
        bool hex = true;
        for (std::size_t i = at + 2; i < at + 6; ++i) {
            const int digit = HexDigit(text[i]);
            // One bad digit clears hex for good; the code built up is then ignored and the "_" is
            // kept as text.
            hex = hex && digit >= 0;
            code = code * 16 + static_cast<char32_t>(std::max(digit, 0));
        }
        out.append(text.substr(0, hex ? at : at + 1));
        if (hex) {
            Utf8::Append(code, out);
        }
        // Decoded output is not scanned again: "_x005F_x000D_" gives "_", and the remaining
        // "x000D_" is copied as it stands, so the cell reads "_x000D_".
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
            // A run keeps its text in a "t" of its own, so the same walk serves it; formatting and
            // other children are passed over.
            AppendText(child, out);
        }
    }
}

// A sheet's name as the workbook lists it, and the archive part that holds its cells.
struct SheetEntry {
    std::string Name;
    std::string Part;
};

// A relationship target as a part name: relative to xl/ unless it starts from the root.
std::string PartName(std::string_view target) {
    // "/xl/worksheets/sheet1.xml" loses its slash and "worksheets/sheet1.xml" gains "xl/"; both
    // name the same part.
    if (target.starts_with('/')) {
        return std::string(target.substr(1));
    }
    return "xl/" + std::string(target);
}

std::vector<SheetEntry> Sheets(const Archive& archive) {
    const pugi::xml_document workbook = Parse(archive.Part("xl/workbook.xml"), "xl/workbook.xml");
    pugi::xml_document relations;
    // The relationships are optional. Without them the list below is a null node, its loop does
    // not run, and the part names by position stand.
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
        // The fallback when no relationship matches: the second sheet listed is taken to be
        // "xl/worksheets/sheet2.xml".
        std::string part = "xl/worksheets/sheet" + std::to_string(sheets.size() + 1) + ".xml";
        for (const pugi::xml_node relation : relationList.children()) {
            if (Attribute(relation, "Id") == id) {
                part = PartName(Attribute(relation, "Target"));
            }
        }
        sheets.push_back({sheet.attribute("name").value(), part});
    }
    // FindSheet takes the first entry without looking, so the list must not be empty.
    if (sheets.empty()) {
        NotAWorkbook("シートがありません");
    }
    return sheets;
}

// Excel tells sheets apart without regard to capitals: "customers" names the sheet "Customers".
std::string FoldedName(std::string_view name) {
    std::string folded;
    while (!name.empty()) {
        const Utf8::Character character = Utf8::Decode(name);
        // A length of 0 still moves on by one byte, so the loop ends on malformed text too; that
        // byte is kept unchanged.
        const std::size_t length = character.Length == 0 ? 1 : character.Length;
        const char32_t c = character.CodePoint;
        if (character.Length == 0) {
            folded += name.front();
        } else {
            // Latin, full-width Latin, Greek and Cyrillic capitals lie 0x20 below their small letters.
            const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
                                 (c >= 0x391 && c <= 0x3A9) || (c >= 0x410 && c <= 0x42F) ||
                                 (c >= 0xFF21 && c <= 0xFF3A);
            // "C" (0x43) becomes "c" (0x63), and full-width "Ａ" (0xFF21) becomes "ａ" (0xFF41).
            // 0xD7 is left out above because it is the multiplication sign.
            Utf8::Append(capital ? c + 0x20 : c, folded);
        }
        name.remove_prefix(length);
    }
    return folded;
}

// An empty name means the first sheet. The result refers into the list, which must outlive it.
const SheetEntry& FindSheet(const std::vector<SheetEntry>& sheets, std::string_view name) {
    if (name.empty()) {
        return sheets.front();
    }
    const auto named = [&sheets](const auto& same) { return std::find_if(sheets.begin(), sheets.end(), same); };
    // The exact name is tried over the whole list first, so a sheet that differs only in capitals
    // cannot win over it.
    auto found = named([name](const SheetEntry& sheet) { return sheet.Name == name; });
    if (found == sheets.end()) {
        found =
            named([folded = FoldedName(name)](const SheetEntry& sheet) { return FoldedName(sheet.Name) == folded; });
    }
    if (found != sheets.end()) {
        return *found;
    }
    std::string names;
    for (const SheetEntry& sheet : sheets) {
        names += "「" + sheet.Name + "」";
    }
    throw ESheetError("シート「" + std::string(name) + "」がブックにありません。ブックにあるシートは " + names +
                      " です。");
}

// Where a kept text lies in the table's source.
struct TextSpan {
    // Byte offsets, with End one past the last byte; an empty text has both equal.
    std::uint32_t Start;
    std::uint32_t End;
};

// The table's source past its limit is refused as the table refuses it; a cell past Excel's is
// refused naming it.
template <typename What> TextSpan Kept(const std::string& text, std::size_t start, const What& what) {
    // Measures from start to the end of the buffer, so it must be called right after the text is
    // appended. The description comes as a function so that it is built only when a text is
    // refused.
    if (SheetLimits::IsCellTooLong(std::string_view(text).substr(start))) {
        NotAWorkbook(what() + "が Excel の 1 つのセルの上限（" + std::to_string(SheetLimits::CellCharacters) +
                     " 文字）を超えています");
    }
    return {Table::Checked(start), Table::Checked(text.size())};
}

// The shared strings, end to end in the text, and where each lies.
std::vector<TextSpan> SharedStrings(const Archive& archive, std::string& text) {
    const std::string name = "xl/sharedStrings.xml";
    std::vector<TextSpan> strings;
    // A workbook without this part has no shared strings; a cell that refers to one is then
    // refused by its index.
    if (!archive.Has(name)) {
        return strings;
    }
    XmlItemStream stream(name, {"sst", "si"}, SheetLimits::ItemBytes);
    pugi::xml_document item;
    const auto onItem = [&](std::string& bytes, std::size_t start, std::size_t length) {
        // Strings are added end to end, so the length before appending is where this one starts.
        const std::size_t begin = text.size();
        AppendText(ParseItem(item, bytes, start, length, name), text);
        if (strings.size() >= SheetLimits::Cells) {
            NotAWorkbook(name + " の文字列が多すぎます");
        }
        // A string's place in this list is the index cells use, so even an empty one takes an
        // entry. The message counts from 1.
        strings.push_back(
            Kept(text, begin, [&] { return name + " の " + std::to_string(strings.size() + 1) + " 番目の文字列"; }));
    };
    archive.EachPiece(name, SheetLimits::PartBytes, [&](std::string_view piece) { stream.Feed(piece, onItem); });
    stream.Finish();
    return strings;
}

// The 0-based column of a cell reference such as "AB12" (small letters taken as capitals); -1 when
// it names none of Excel's.
long ColumnOf(std::string_view reference) {
    long column = 0;
    std::size_t letters = 0;
    for (; letters < reference.size() && letters < 3; ++letters) {
        // Clearing bit 0x20 turns "a" (0x61) into "A" (0x41), while a digit falls outside the
        // letters and ends the loop.
        const char letter = static_cast<char>(reference[letters] & 0xDF);
        if (letter < 'A' || letter > 'Z') {
            break;
        }
        // Base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, returned as column 27.
        column = column * 26 + (letter - 'A' + 1);
    }
    // "XFD" comes to 16384 and gives 16383, the last column; "XFE" comes to 16385 and gives -1.
    return letters == 0 || column > static_cast<long>(MaxColumns) ? -1 : column - 1;
}

std::string ColumnName(std::size_t column) {
    std::string name;
    // The reverse of ColumnOf. Column 27 starts as 28, yields "B", then 1 yields "A" in front of
    // it: "AB".
    for (std::size_t left = column + 1; left > 0; left = (left - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (left - 1) % 26));
    }
    return name;
}

// The cells of a sheet, each placed by its reference wherever the file puts it, then laid out as
// a table in row and column order. Text lies in the source the table keeps: the shared strings
// once, whatever number of cells use them, then the cells' own text.
class SheetCells {
public:
    // The text already holds the shared strings, so their spans stay right in text_. The list of
    // spans is only referred to and must outlive this object.
    SheetCells(std::string name, std::string text, const std::vector<TextSpan>& shared)
        : name_(std::move(name)), text_(std::move(text)), shared_(shared) {}

    void Row(const pugi::xml_node& row);
    // Callable only on an object given up for it, because it moves the text into the table.
    Table Build(std::uint64_t partBytes) &&;

private:
    // Columns stay below 16384, so the top bit is free for the mark.
    static constexpr std::uint32_t NumberBit = 0x80000000u;
    struct Placed {
        std::uint32_t Row;
        // The column, with NumberBit set for a number.
        std::uint32_t Column;
        TextSpan Text;
        std::uint32_t At() const { return Column & ~NumberBit; }
    };

    TextSpan Text(const pugi::xml_node& cell, std::size_t row, std::size_t column, bool& number);
    std::size_t RowOf(const pugi::xml_node& row) const;
    [[noreturn]] void BadReference(std::string_view reference) const {
        NotAWorkbook(name_ + " のセルの位置「" + std::string(reference) + "」が不正です");
    }
    [[noreturn]] void TooSparse(const Placed& farthest) const;

    std::string name_;
    std::string text_;
    const std::vector<TextSpan>& shared_;
    std::vector<Placed> cells_;
    // One past the last row read, and one past the farthest.
    std::size_t nextRow_ = 0;
    // Counts rows that hold no cells as well, so blank rows at the end of the sheet stay in the
    // table.
    std::size_t rows_ = 0;
};

std::size_t SheetCells::RowOf(const pugi::xml_node& row) const {
    const std::string_view r = Attribute(row, "r");
    // A row without a number follows the last one read.
    if (r.empty()) {
        return nextRow_;
    }
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), number);
    // The whole attribute must be a number from 1 to 1048576; "0", "12a" and a value that
    // overflows are refused.
    if (error != std::errc() || end != r.data() + r.size() || number == 0 || number > MaxRows) {
        NotAWorkbook(name_ + " の行番号「" + std::string(r) + "」が不正です");
    }
    return number - 1;
}

void SheetCells::Row(const pugi::xml_node& row) {
    const std::size_t at = RowOf(row);
    // A row out of order moves nextRow_ back, while rows_ keeps the farthest.
    nextRow_ = at + 1;
    rows_ = std::max(rows_, nextRow_);
    std::size_t column = 0;
    for (const pugi::xml_node cell : row.children()) {
        if (LocalName(cell) != "c") {
            continue;
        }
        const std::string_view reference = Attribute(cell, "r");
        // Only the letters of the reference count, as the row comes from the row element. A cell
        // without one lies right of the cell before it: "B2" and then an unnamed cell fill columns
        // 1 and 2.
        if (!reference.empty()) {
            const long named = ColumnOf(reference);
            if (named < 0) {
                BadReference(reference);
            }
            column = static_cast<std::size_t>(named);
        } else if (column >= MaxColumns) {
            BadReference(ColumnName(column) + std::to_string(at + 1));
        }
        // Caps the list itself, since cells that repeat one place would not widen the table.
        if (cells_.size() >= SheetLimits::Cells) {
            NotAWorkbook(name_ + " のセルが多すぎます");
        }
        bool number = false;
        const TextSpan text = Text(cell, at, column, number);
        cells_.push_back(
            {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(column) | (number ? NumberBit : 0), text});
        ++column;
    }
}

TextSpan SheetCells::Text(const pugi::xml_node& cell, std::size_t row, std::size_t column, bool& number) {
    const std::string_view type = Attribute(cell, "t");
    // A cell without a value gives an empty view here, which passes as an empty cell unless it
    // claims to be a shared string.
    const std::string_view value = Child(cell, "v").text().get();
    if (type == "s") {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), index);
        // Rejects an empty, partly numeric or overflowing index as well as one past the list, so
        // the lookup below stays in range.
        if (error != std::errc() || end != value.data() + value.size() || index >= shared_.size()) {
            NotAWorkbook("共有文字列の番号が不正です");
        }
        // Returns the string's own span, so a text used by a thousand cells is stored once.
        return shared_[index];
    }
    const std::size_t start = text_.size();
    if (type == "inlineStr") {
        AppendText(Child(cell, "is"), text_);
    } else if (type == "b") {
        // Booleans become the words Excel shows: "1" is TRUE, anything else FALSE.
        text_ += value == "1" ? "TRUE" : "FALSE";
    } else {
        // The value is kept as the file spells it, digits included. Styles are not read, so a date
        // stays the serial number stored in the cell.
        text_ += value;
        number = (type.empty() || type == "n") && !value.empty();
    }
    return Kept(text_, start, [&] { return name_ + " のセル " + ColumnName(column) + std::to_string(row + 1) + " "; });
}

// Empty cells between placed ones each cost a table entry: a sheet may skip no more of them than
// its XML could hold cells, so a stray cell far from the list is named rather than filled in.
void SheetCells::TooSparse(const Placed& farthest) const {
    // At() takes the number mark off the column before it is named, and the row is given counting
    // from 1 as Excel does.
    throw ESheetError("シートのセル " + ColumnName(farthest.At()) + std::to_string(farthest.Row + 1) +
                      " が表から遠く離れているため、間の空のセルが多すぎて読み込めません。Excel でこのセル（"
                      "Ctrl+End で移れます）とその行・列を削除して保存し直してください。");
}

Table SheetCells::Build(std::uint64_t partBytes) && {
    // Compares places only. With the number mark left in, a number would sort after the texts to
    // its right.
    const auto before = [](const Placed& a, const Placed& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.At() < b.At();
    };
    // Cells that already come in order cost one pass and no sort. The sort is stable so that cells
    // naming the same place keep the file's order, which the layout below relies on.
    if (!std::is_sorted(cells_.begin(), cells_.end(), before)) {
        std::stable_sort(cells_.begin(), cells_.end(), before);
    }
    // A sheet of 1 MB of XML may lay out 16 * 1,048,576 + 1,048,576 = 17,825,792 cells, and no
    // sheet more than SheetLimits::Cells.
    const std::uint64_t budget = std::min<std::uint64_t>(SheetLimits::Cells, partBytes * 16 + (1u << 20));
    std::uint64_t laidOut = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        // After sorting, a row's last cell is its farthest, so the row costs that column plus one:
        // A1 and D1 alone cost 4. The count is finished before the table takes any memory.
        if (i + 1 == cells_.size() || cells_[i + 1].Row != cells_[i].Row) {
            laidOut += cells_[i].At() + 1;
            if (laidOut > budget) {
                // Names the cell farthest to the right so far, which need not be in the row that
                // crossed the budget.
                TooSparse(*std::max_element(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            [](const Placed& a, const Placed& b) { return a.At() < b.At(); }));
            }
        }
    }
    // Spans are offsets, not pointers, so they hold after the text moves into the table's source.
    Table table(std::make_shared<const std::string>(std::move(text_)));
    std::size_t at = 0;
    for (std::size_t row = 0; row < rows_; ++row) {
        // Started even when no cell follows, so a skipped row becomes an empty one and row numbers
        // still match the sheet.
        table.StartRow();
        // A cell named twice: the first stands.
        for (std::size_t column = 0; at < cells_.size() && cells_[at].Row == row; ++at) {
            const Placed& cell = cells_[at];
            // Fills the gap before the cell: with only C1 in a row, two empty cells go in first.
            for (; column < cell.At(); ++column) {
                table.AddCell({});
            }
            // With B1 named twice, column is already 2 when the second comes, so it matches
            // nothing and is dropped.
            if (column == cell.At()) {
                table.AddSourceCell(cell.Text.Start, cell.Text.End - cell.Text.Start, (cell.Column & NumberBit) != 0);
                ++column;
            }
        }
    }
    return table;
}

} // namespace

namespace Xlsx {

// Reads only the workbook and its relationships, so no sheet is inflated. The first name is the
// one Read takes when given none.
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
    const SheetEntry& sheet = FindSheet(sheets, sheetName);
    std::string text;
    // Must outlive cells, which refers to it, so it is declared before it.
    const std::vector<TextSpan> shared = SharedStrings(archive, text);
    SheetCells cells(sheet.Part, std::move(text), shared);
    XmlItemStream stream(sheet.Part, {"worksheet", "sheetData", "row"}, SheetLimits::ItemBytes);
    pugi::xml_document item;
    const auto onRow = [&](std::string& bytes, std::size_t start, std::size_t length) {
        // One document is reused for all rows. That works because Row copies the values into its
        // own text before the next row is parsed.
        cells.Row(ParseItem(item, bytes, start, length, sheet.Part));
    };
    std::uint64_t partBytes = 0;
    archive.EachPiece(sheet.Part, SheetLimits::PartBytes, [&](std::string_view piece) {
        // Counts inflated bytes, the measure Build sets its limit on empty cells by.
        partBytes += piece.size();
        stream.Feed(piece, onRow);
    });
    stream.Finish();
    return std::move(cells).Build(partBytes);
}

// The library's workbook, written straight into the output's temporary file: the library writes
// only to a named file, so it is given the name by which this process reaches that file. Its own
// scratch files are removed as soon as it makes them, so nothing of it outlives the process.
struct Writer::Book {
    // The sheet and the format belong to the workbook and are freed with it, so neither is freed
    // separately.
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
    // The library then holds only the current row in memory and writes finished ones out, so cells
    // must be given row by row and never for an earlier row.
    options.constant_memory = LXW_TRUE;
    book_->Workbook = workbook_new_opt(file_.ProcessPath().c_str(), &options);
    if (book_->Workbook == nullptr) {
        throw ESheetError("Excel のブックを作れません。");
    }
    book_->TextFormat = workbook_add_format(book_->Workbook);
    // "@" is Excel's text format, which keeps entries such as "00123" from turning into numbers
    // when edited.
    format_set_num_format(book_->TextFormat, "@");
    const std::string name = sheetName.empty() ? std::string("Sheet1") : std::string(sheetName).substr(0, 31);
    book_->Sheet = workbook_add_worksheet(book_->Workbook, name.c_str());
    // The library returns null for a name it does not accept; a null name makes it choose its
    // default.
    if (book_->Sheet == nullptr) {
        book_->Sheet = workbook_add_worksheet(book_->Workbook, nullptr);
    }
}

// Defined here because Book must be a complete type where it is deleted.
Writer::~Writer() = default;

void Writer::Cell(std::size_t row, std::size_t column, std::string_view text, bool number) {
    // Comes before the casts below, as the library's column type is narrower than size_t and a
    // large column would wrap to a wrong one.
    if (row >= MaxRows || column >= MaxColumns) {
        TooLarge();
    }
    if (text.empty()) {
        return;
    }
    // A column listed as text wins over the number mark.
    const bool asText = std::find(textColumns_.begin(), textColumns_.end(), column) != textColumns_.end();
    // The view need not end in a null character, which both strtod and the library need.
    scratch_.assign(text);
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    lxw_error status = LXW_NO_ERROR;
    char* end = nullptr;
    const double value = number && !asText ? std::strtod(scratch_.c_str(), &end) : 0.0;
    // end stays null when no number was wanted. Otherwise strtod must have used the entire text,
    // so "12 kg" is written as a string although it starts with a number.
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
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before
    // anything can throw; otherwise ~Book would free it again.
    book_->Workbook = nullptr;
    if (status != LXW_NO_ERROR) {
        CannotWrite(status);
    }
    // Reached only after the library has written the workbook in full, so a failed close is not
    // committed.
    file_.Commit();
}

void Write(const Table& table, const std::string& path, std::string_view sheetName,
           const std::vector<std::size_t>& textColumns) {
    // Checked before the output file is opened, so a table that cannot fit fails before any cell
    // is written.
    if (table.RowCount() > MaxRows || table.ColumnCount() > MaxColumns) {
        TooLarge();
    }
    FileSystem::AtomicFile file(path);
    // Declared after the file, so on an exception the workbook is freed while the file still
    // exists.
    Writer writer(file, sheetName, textColumns);
    // Goes row by row, as the library's constant-memory mode needs.
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        for (std::size_t column = 0; column < table.CellCount(row); ++column) {
            writer.Cell(row, column, table.Cell(row, column), table.IsNumber(row, column));
        }
    }
    writer.Finish();
}

} // namespace Xlsx
