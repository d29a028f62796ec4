/*
 * Checks reading and writing of .xlsx workbooks against a second implementation and against
 * workbooks put together by hand. Where ordinary files matter, a Python script using openpyxl
 * makes the input or inspects our output, so an error shared by our reader and writer does not
 * hide itself. Where odd or hostile structure matters, BookOf builds a small zip from raw XML and
 * ErrorOf returns the message it is refused with. The limits come from SheetLimits and are tried
 * on both sides where the cost allows. Cell references in the XML count from 1 and from A, while
 * Table indexes count from 0, so B2 is Cell(1, 1).
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <zip.h>

#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/SheetLimits.h"
#include "sheets/XlsxFile.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"

namespace {

// Writes the script into the folder as script.py, replacing the one of an earlier call, and
// returns the status of the shell command: 0 when the script ends normally. An uncaught Python
// exception or sys.exit(1) gives another value, which is how the checking scripts report a
// mismatch. The path is put in single quotes for the shell, so it must contain none itself.
int RunPython(const TempFolder& folder, const std::string& script) {
    const std::string path = folder / "script.py";
    WriteBytes(path, script);
    return std::system((std::string(MILTEA_PYTHON) + " '" + path + "'").c_str());
}

TEST(XlsxRead, ReadsAWorkbookFromAnotherWriter) {
    TempFolder folder;
    const std::string book = folder / "list.xlsx";
    // The first sheet is there only to be passed over. In the second, two rows are appended and
    // the next cells are set in row 4, so row 3 is never written and must still show up as a blank
    // row. The line break is escaped twice so that Python, not C++, turns it into one.
    ASSERT_EQ(RunPython(folder, "import openpyxl\n"
                                "wb = openpyxl.Workbook()\n"
                                "ws = wb.active\n"
                                "ws.title = '表紙'\n"
                                "ws['A1'] = 'この表は例です'\n"
                                "ws2 = wb.create_sheet('顧客')\n"
                                "ws2.append(['会社名', '住所', '郵便番号', '件数'])\n"
                                "ws2.append(['（株）例', '北海道札幌市中央区北一条西6-1-2', 608621, 1.5])\n"
                                "ws2['A4'] = '二行の\\n名前'\n"
                                "ws2['C4'] = '1000013'\n"
                                "ws2['F4'] = True\n"
                                "wb.save('" + book + "')\n"),
              0);
    EXPECT_EQ(Xlsx::SheetNames(ReadBytes(book)), (std::vector<std::string>{"表紙", "顧客"}));
    const SheetFile file = SheetFile::Read(book, {std::nullopt, "顧客"});
    const Table& rows = file.Rows();
    ASSERT_EQ(rows.RowCount(), 4u);
    EXPECT_EQ(rows.Cell(0, 2), "郵便番号");
    EXPECT_EQ(rows.Cell(1, 1), "北海道札幌市中央区北一条西6-1-2");
    // A code stored as a number has no leading zero left, so it comes back as the six digits in
    // the file; IsNumber is what tells it from a code stored as text, such as the one in row 3.
    EXPECT_EQ(rows.Cell(1, 2), "608621");
    EXPECT_TRUE(rows.IsNumber(1, 2));
    EXPECT_EQ(rows.Cell(1, 3), "1.5");
    EXPECT_TRUE(rows.IsBlankRow(2));
    EXPECT_EQ(rows.Cell(3, 0), "二行の\n名前");
    EXPECT_EQ(rows.Cell(3, 2), "1000013");
    EXPECT_FALSE(rows.IsNumber(3, 2));
    // Columns D and E of this row were not set, but F was, so the gap reads as empty cells.
    EXPECT_EQ(rows.Cell(3, 4), "");
    EXPECT_EQ(rows.Cell(3, 5), "TRUE");
    // With no sheet named, the first one is read.
    EXPECT_EQ(SheetFile::Read(book, {}).Rows().Cell(0, 0), "この表は例です");
    EXPECT_THROW(SheetFile::Read(book, {std::nullopt, "ない"}), ESheetError);
}

TEST(XlsxWrite, WritesCodesAsTextAndNumbersAsNumbersForUsAndForOthers) {
    TempFolder folder;
    const std::string input = folder / "in.csv";
    WriteBytes(input, "会社名,郵便番号,件数\r\n例,0600906,3\r\n");
    const std::string book = folder / "out.xlsx";
    // The input has three columns, so the added ones are 3 and 4. The list {1, 4} names the two
    // code columns, which must stay text to keep the zero in front of 0600906.
    SheetFile::Read(input, {}).WriteAnswer(book, {{"判定", "郵便番号（確認後）"}, {"ok", "0600906"}}, {1, 4});
    const Table rows = SheetFile::Read(book, {}).Rows();
    ASSERT_EQ(rows.RowCount(), 2u);
    EXPECT_EQ(rows.Cell(0, 4), "郵便番号（確認後）");
    EXPECT_EQ(rows.Cell(1, 1), "0600906");
    EXPECT_EQ(rows.Cell(1, 4), "0600906");
    // Cells read from CSV are text; a workbook's numbers stay numbers on the way through.
    EXPECT_FALSE(rows.IsNumber(1, 2));
    const std::string again = folder / "again.xlsx";
    Table numbers;
    // This table is filled directly, with a number and a text cell in one row, to try Xlsx::Write
    // apart from SheetFile.
    numbers.AddCell("12", true);
    numbers.AddCell("0600906");
    Xlsx::Write(numbers, again, "シート", {1});
    // The format '@' marks a cell as text in Excel, so a code typed over later keeps its leading
    // zeros as well.
    ASSERT_EQ(RunPython(folder, "import openpyxl, sys\n"
                                "ws = openpyxl.load_workbook('" + again + "').active\n"
                                "sys.exit(0 if ws.title == 'シート' and ws['A1'].value == 12 and ws['B1'].value == '0600906' "
                                "and ws['B1'].number_format == '@' else 1)\n"),
              0);
}

// The answer to a workbook keeps the name of the sheet read and stores the confidence as a number,
// read back by another reader.
TEST(XlsxWrite, AnswerKeepsTheSheetNameAndStoresTheConfidenceAsANumber) {
    TempFolder folder;
    const std::string input = folder / "in.xlsx";
    ASSERT_EQ(RunPython(folder, "import openpyxl\n"
                                "wb = openpyxl.Workbook()\n"
                                "ws = wb.active\n"
                                "ws.title = '顧客'\n"
                                "ws.append(['会社名', '郵便番号'])\n"
                                "ws.append(['例', '0600906'])\n"
                                "wb.save('" + input + "')\n"),
              0);
    const std::string book = folder / "out.xlsx";
    // The input fills A and B, so the additions land in C, D and E. Both code columns, 1 and 3,
    // are listed and stay text; the confidence at 4 is not, so "95" is stored as the number 95,
    // while its header stays text.
    SheetFile::Read(input, {}).WriteAnswer(book, {{"判定", "郵便番号（確認後）", "信頼度"}, {"正しい", "0600906", "95"}},
                                           {1, 3});
    ASSERT_EQ(RunPython(folder, "import openpyxl, sys\n"
                                "wb = openpyxl.load_workbook('" + book + "')\n"
                                "ws = wb.active\n"
                                "sys.exit(0 if wb.sheetnames == ['顧客'] and ws['E2'].value == 95 and ws['D2'].value == '0600906' "
                                "and ws['E1'].value == '信頼度' else 1)\n"),
              0);
}

using Rows = std::vector<std::vector<std::string>>;

// Keeps each row at its own length, so gaps filled with empty cells and rows without cells can be
// told apart in the comparisons below.
Rows RowsOf(const Table& table) {
    Rows rows;
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        auto& cells = rows.emplace_back();
        for (std::size_t column = 0; column < table.CellCount(row); ++column) {
            cells.emplace_back(table.Cell(row, column));
        }
    }
    return rows;
}

// A workbook of one sheet as another writer might make it, its parts written by hand.
std::string BookOf(const TempFolder& folder, const std::string& sheetData, const std::string& sharedStrings = {}) {
    // The zip holds just the parts written here, with no relationships or content types, and
    // sharedStrings.xml is added only when there are strings for it.
    std::vector<ZipMemberSpec> members{
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                            "<sheet name=\"Sheet1\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}};
    if (!sharedStrings.empty()) {
        members.push_back({"xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>"});
    }
    // The caller gets the archive's bytes, and the same archive stays in the folder as book.xlsx,
    // where the stray cell test reads it again.
    return BuildZip(folder / "book.xlsx", members);
}

// Returns "read" when the bytes were accepted, so a search for a message part then fails and can
// show why. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::string& bytes) {
    try {
        SheetFile::FromBytes(bytes, {});
    } catch (const ESheetError& error) {
        return error.Message();
    }
    return "read";
}

// Rows and cells may stand in any order in the file; each is placed by its reference.
TEST(XlsxRead, PlacesRowsAndCellsByTheirReferencesInWhateverOrderTheyCome) {
    TempFolder folder;
    const std::string ordered = folder / "ordered.xlsx";
    const std::string shuffled = folder / "shuffled.xlsx";
    // The second half copies the workbook and changes one part, the sheet: cells are shuffled
    // within their rows, then the rows among themselves. Their r attributes are left alone, so the
    // place in the file and the reference now disagree. The seed is fixed so that a failure can be
    // repeated.
    ASSERT_EQ(
        RunPython(folder,
                  "import openpyxl, random, re, zipfile\n"
                  "wb = openpyxl.Workbook()\n"
                  "ws = wb.active\n"
                  "ws.append(['会社名', '住所', '郵便番号', '件数'])\n"
                  "for i in range(40):\n"
                  "    ws.append(['（株）例' + str(i), '東京都港区芝公園' + str(i), '105' + str(i).zfill(4), i])\n"
                  "ws['F7'] = '離れたセル'\n"
                  "wb.save('" +
                      ordered +
                      "')\n"
                      "random.seed(30)\n"
                      "def shuffle(found):\n"
                      "    items = found[1:]\n"
                      "    random.shuffle(items)\n"
                      "    return items\n"
                      "def row(m):\n"
                      "    cells = re.findall(r'<c .*?(?:/>|</c>)', m.group(2))\n"
                      "    random.shuffle(cells)\n"
                      "    return m.group(1) + ''.join(cells) + '</row>'\n"
                      "with zipfile.ZipFile('" +
                      ordered + "') as source, zipfile.ZipFile('" + shuffled +
                      "', 'w') as out:\n"
                      "    for name in source.namelist():\n"
                      "        data = source.read(name).decode()\n"
                      "        if name == 'xl/worksheets/sheet1.xml':\n"
                      "            data = re.sub(r'(<row [^>]*>)(.*?)</row>', row, data)\n"
                      "            rows = re.findall(r'<row .*?</row>', data)\n"
                      "            random.shuffle(rows)\n"
                      "            data = re.sub(r'<sheetData>.*</sheetData>', lambda m: '<sheetData>' + ''.join(rows) "
                      "+ '</sheetData>', data)\n"
                      "        out.writestr(name, data)\n"),
        0);
    const Rows expected = RowsOf(SheetFile::Read(ordered, {}).Rows());
    ASSERT_EQ(expected.size(), 41u);
    EXPECT_EQ(expected[0], (std::vector<std::string>{"会社名", "住所", "郵便番号", "件数"}));
    // F7 is row 6 and column 5 here, one cell past an empty one in a row of four.
    EXPECT_EQ(expected[6][5], "離れたセル");
    // Makes sure that the shuffled file really differs; otherwise the comparison below would prove
    // nothing.
    ASSERT_NE(ReadBytes(ordered), ReadBytes(shuffled));
    const SheetFile file = SheetFile::Read(shuffled, {});
    EXPECT_EQ(RowsOf(file.Rows()), expected);
    // The last row holds the count 39 as a number and the code "1050039" as text, so the kind of a
    // cell must move along with its value.
    EXPECT_TRUE(file.Rows().IsNumber(40, 3));
    EXPECT_FALSE(file.Rows().IsNumber(40, 2));
    // A cell named twice keeps its first value; cells without a reference follow the one before; a
    // reference in small letters is read as in capitals.
    const Table twice =
        SheetFile::FromBytes(BookOf(folder, "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>b</t></is></c>"
                                            "<c t=\"inlineStr\"><is><t>c</t></is></c>"
                                            "<c r=\"B2\" t=\"inlineStr\"><is><t>again</t></is></c>"
                                            "<c r=\"e2\"><v>5</v></c></row>"),
                             {})
            .Rows();
    // Row 1 is missing from the XML and becomes an empty row. In row 2, b goes to column 1 and the
    // cell without a reference to column 2, the second B2 is dropped, and e2 goes to column 4;
    // columns 0 and 3 are filled with empty cells.
    EXPECT_EQ(RowsOf(twice), (Rows{{}, {"", "b", "c", "", "5"}}));
}

// A sheet's XML is read a row at a time, so our own largest answer file reads back. Its size per
// row, at Excel's million rows, stays within what a part may inflate to.
TEST(XlsxRead, ReadsBackWhatWeWriteAtTheLargestSizeAllowed) {
    TempFolder folder;
    const std::string input = folder / "list.csv";
    // Enough rows for a steady average size per row, from which the size at a million rows is
    // worked out below.
    constexpr std::size_t DataRows = 20000;
    std::string csv = "No,会社名,所在地,〒\r\n";
    std::vector<std::vector<std::string>> added{{"判定", "郵便番号（確認後）", "種別", "信頼度", "根拠"}};
    // Counting starts at 1 because entry 0 of the added rows is the header, so each entry keeps
    // the index of its row in the file.
    for (std::size_t row = 1; row <= DataRows; ++row) {
        csv += std::to_string(row) + ",株式会社 ミルテア第" + std::to_string(row) + "営業所,東京都千代田区霞が関" +
               std::to_string(row % 3 + 1) + "-" + std::to_string(row % 7 + 1) + "-" + std::to_string(row % 11 + 1) +
               ",1000013\r\n";
        added.push_back({"要確認", "1008799", "個別", "80", "事業所名と住所が一致、指定の番号は事業所の番号ではない"});
    }
    WriteBytes(input, csv);
    const std::string book = folder / "checked.xlsx";
    const SheetFile file = SheetFile::Read(input, {});
    // The input has four columns: 3 is its own code, and 5 is the second of the added ones, the
    // confirmed code.
    ASSERT_TRUE(file.WriteAnswer(book, added, {3, 5}));
    const SheetFile back = SheetFile::Read(book, {});
    ASSERT_EQ(back.Rows().RowCount(), DataRows + 1);
    // Samples 21 rows, from the header at 0 to row 19940, instead of comparing every cell.
    for (std::size_t row = 0; row <= DataRows; row += 997) {
        for (std::size_t column = 0; column < 4; ++column) {
            EXPECT_EQ(back.Rows().Cell(row, column), file.Rows().Cell(row, column)) << row << "," << column;
        }
        // Column 8 is the last of the five added after the four input columns.
        EXPECT_EQ(back.Rows().Cell(row, 8), added[row][4]);
    }
    int error = 0;
    zip_t* archive = zip_open(book.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &stat), 0);
    // Closes the archive without writing anything. The sizes were copied into stat, so they can
    // still be used below.
    zip_discard(archive);
    // The division comes first and drops the fraction, so the estimate is low by less than one
    // byte per row, under 1 MB in all. Doing it first also keeps the product small.
    EXPECT_LT(stat.size / (DataRows + 1) * SheetLimits::Rows, SheetLimits::PartBytes);
    // Our own sheets repeat much of their text and compress well; they must still stay under the
    // ratio at which the reader refuses a part.
    EXPECT_LT(stat.size, stat.comp_size * SheetLimits::InflationRatio);
}

TEST(XlsxRead, RefusesAPartThatInflatesLikeABombAtOnceNamingIt) {
    TempFolder folder;
    std::string strings;
    // Each entry is 17 bytes, so nearly a million equal ones make up 16 MB, which deflates to very
    // little.
    while (strings.size() < (std::size_t{16} << 20)) {
        strings += "<si><t>a</t></si>";
    }
    const std::string bomb = BookOf(folder, "<row r=\"1\"><c t=\"s\"><v>0</v></c></row>", strings);
    // Confirms that the archive itself is small, so that it is the inflated size, not the size of
    // the file, that gets it refused.
    ASSERT_LT(bomb.size(), std::size_t{1} << 20);
    const std::string message = ErrorOf(bomb);
    EXPECT_NE(message.find("xl/sharedStrings.xml は展開すると圧縮された大きさの 100 倍"), std::string::npos) << message;
}

TEST(XlsxRead, RefusesACellLongerThanExcelsNamingIt) {
    TempFolder folder;
    const auto cell = [](std::size_t length) {
        return "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>" + std::string(length, 'a') + "</t></is></c></row>";
    };
    // A cell of exactly the allowed length is read in full; one character more is refused below,
    // by the cell's reference.
    EXPECT_EQ(SheetFile::FromBytes(BookOf(folder, cell(SheetLimits::CellCharacters)), {}).Rows().Cell(1, 1).size(),
              SheetLimits::CellCharacters);
    EXPECT_NE(ErrorOf(BookOf(folder, cell(SheetLimits::CellCharacters + 1))).find("セル B2"), std::string::npos);
    const std::string longString = "<si><t>" + std::string(SheetLimits::CellCharacters + 1, 'a') + "</t></si>";
    // A shared string belongs to no single cell, so the message gives its position, counted from
    // 1: the long one is the second. The sheet is empty here, which shows that the string is
    // refused even though no cell uses it.
    EXPECT_NE(
        ErrorOf(BookOf(folder, "", "<si><t>a</t></si>" + longString)).find("xl/sharedStrings.xml の 2 番目の文字列"),
        std::string::npos);
}

// One stray cell at Excel's last is read (empty rows cost little); cells far out on every row
// would cost far more than the sheet holds, and the message names the cell to delete.
TEST(XlsxRead, ReadsAStrayCellAtTheSheetsEndAndNamesOneThatCostsTooMuch) {
    TempFolder folder;
    const Table stray =
        SheetFile::FromBytes(BookOf(folder, "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>住所</t></is></c></row>"
                                            "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"),
                             {})
            .Rows();
    // The two rows in the XML stand for 1048576 in the table, because the empty ones between them
    // are counted.
    EXPECT_EQ(stray.RowCount(), SheetLimits::Rows);
    EXPECT_EQ(stray.Cell(SheetLimits::Rows - 1, SheetLimits::Columns - 1), "1");
    const SheetFile strayFile = SheetFile::FromBytes(ReadBytes(folder / "book.xlsx"), {});
    try {
        // Reading such a sheet is allowed, but writing an answer from it is not, and the error
        // must point to the cell far from the table as the cause.
        strayFile.WriteAnswer(folder / "answer.xlsx", {{"判定"}}, {});
        FAIL() << "written";
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find("表から離れたセル"), std::string::npos) << error.Message();
    }
    std::string far;
    // Each row holds one value in the 16384th column, so 200 values would need over three million
    // cells.
    for (int row = 1; row <= 200; ++row) {
        far += "<row r=\"" + std::to_string(row) + "\"><c r=\"XFD" + std::to_string(row) + "\"><v>1</v></c></row>";
    }
    const std::string message = ErrorOf(BookOf(folder, far));
    // The row number is left out of the check, so it does not matter at which row the reading
    // stops.
    EXPECT_NE(message.find("セル XFD"), std::string::npos) << message;
    EXPECT_NE(message.find("削除"), std::string::npos) << message;
    // The row number is one past the last, and it is refused although the row has no cells. The
    // next line does the same for XFE, the column after XFD, with a cell that has no value.
    EXPECT_NE(ErrorOf(BookOf(folder, "<row r=\"1048577\"/>")).find("行番号「1048577」"), std::string::npos);
    EXPECT_NE(ErrorOf(BookOf(folder, "<row r=\"1\"><c r=\"XFE1\"/></row>")).find("「XFE1」"), std::string::npos);
}

TEST(XlsxRead, FindsASheetByItsNameInOtherCapitalsAndListsTheSheetsWhenNoneIsNamed) {
    TempFolder folder;
    const std::string book = folder / "list.xlsx";
    ASSERT_EQ(RunPython(folder, "import openpyxl\n"
                                "wb = openpyxl.Workbook()\n"
                                "wb.active.title = '表紙'\n"
                                "wb.create_sheet('Customers')['A1'] = '住所'\n"
                                "wb.create_sheet('ＬＩＳＴ')['A1'] = '全角'\n"
                                "wb.save('" +
                                    book + "')\n"),
              0);
    EXPECT_EQ(SheetFile::Read(book, {std::nullopt, "customers"}).Rows().Cell(0, 0), "住所");
    // Full-width letters must match regardless of case too, so comparing ASCII letters alone would
    // not be enough.
    EXPECT_EQ(SheetFile::Read(book, {std::nullopt, "ｌｉｓｔ"}).Rows().Cell(0, 0), "全角");
    try {
        SheetFile::Read(book, {std::nullopt, "顧客"});
        FAIL() << "read";
    } catch (const ESheetError& error) {
        // The sheets are listed in workbook order and spelled as in the file, so the user can copy
        // the right name.
        EXPECT_NE(error.Message().find("「表紙」「Customers」「ＬＩＳＴ」"), std::string::npos) << error.Message();
    }
}

// Text that starts like a formula is written as text: another reader finds a string, not a
// formula, and so does ours.
TEST(XlsxWrite, TextThatStartsLikeAFormulaStaysText) {
    TempFolder folder;
    const std::string input = folder / "in.csv";
    WriteBytes(input, "会社名,メモ\r\n=1+1,\"=HYPERLINK(\"\"http://x\"\")\"\r\n");
    const std::string book = folder / "out.xlsx";
    // Nothing is added and no column is listed as text, so the cells must stay text simply because
    // they were read from CSV.
    SheetFile::Read(input, {}).WriteAnswer(book, {}, {});
    EXPECT_EQ(SheetFile::Read(book, {}).Rows().Cell(1, 0), "=1+1");
    // openpyxl gives the data type 's' for a string and 'f' for a formula, so the check is on how
    // the cell is stored as well as on its value.
    ASSERT_EQ(RunPython(folder, "import openpyxl, sys\n"
                                "ws = openpyxl.load_workbook('" + book + "').active\n"
                                "cells = [ws['A2'], ws['B2']]\n"
                                "sys.exit(0 if [c.data_type for c in cells] == ['s', 's'] and "
                                "[c.value for c in cells] == ['=1+1', '=HYPERLINK(\"http://x\")'] else 1)\n"),
              0);
}

TEST(XlsxRead, RefusesWhatIsNoWorkbook) {
    // The first input starts like a zip entry but goes on with junk. The second is a complete but
    // empty archive, an end record of 22 bytes, so it opens as a zip and has no workbook in it.
    // Its zeros are added by length because a literal would stop at the first one.
    for (const std::string& bytes : {std::string("PK\x03\x04 broken"), std::string("PK\x05\x06") + std::string(18, '\0')}) {
        EXPECT_THROW(SheetFile::FromBytes(bytes, {}), ESheetError);
    }
}

} // namespace
