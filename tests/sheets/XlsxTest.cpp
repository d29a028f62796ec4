#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/XlsxFile.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

int RunPython(const TempFolder& folder, const std::string& script) {
    const std::string path = folder / "script.py";
    WriteBytes(path, script);
    return std::system((std::string(MILTEA_PYTHON) + " '" + path + "'").c_str());
}

TEST(XlsxRead, ReadsAWorkbookFromAnotherWriter) {
    TempFolder folder;
    const std::string book = folder / "list.xlsx";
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
    EXPECT_EQ(rows.Cell(1, 2), "608621");
    EXPECT_TRUE(rows.IsNumber(1, 2));
    EXPECT_EQ(rows.Cell(1, 3), "1.5");
    EXPECT_TRUE(rows.IsBlankRow(2));
    EXPECT_EQ(rows.Cell(3, 0), "二行の\n名前");
    EXPECT_EQ(rows.Cell(3, 2), "1000013");
    EXPECT_FALSE(rows.IsNumber(3, 2));
    EXPECT_EQ(rows.Cell(3, 4), "");
    EXPECT_EQ(rows.Cell(3, 5), "TRUE");
    EXPECT_EQ(SheetFile::Read(book, {}).Rows().Cell(0, 0), "この表は例です");
    EXPECT_THROW(SheetFile::Read(book, {std::nullopt, "ない"}), ESheetError);
}

TEST(XlsxWrite, WritesCodesAsTextAndNumbersAsNumbersForUsAndForOthers) {
    TempFolder folder;
    const std::string input = folder / "in.csv";
    WriteBytes(input, "会社名,郵便番号,件数\r\n例,0600906,3\r\n");
    const std::string book = folder / "out.xlsx";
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
    numbers.AddCell("12", true);
    numbers.AddCell("0600906");
    Xlsx::Write(numbers, again, "シート", {1});
    ASSERT_EQ(RunPython(folder, "import openpyxl, sys\n"
                                "ws = openpyxl.load_workbook('" + again + "').active\n"
                                "sys.exit(0 if ws.title == 'シート' and ws['A1'].value == 12 and ws['B1'].value == '0600906' "
                                "and ws['B1'].number_format == '@' else 1)\n"),
              0);
}

// Text that starts like a formula is written as text: another reader finds a string, not a
// formula, and so does ours.
TEST(XlsxWrite, TextThatStartsLikeAFormulaStaysText) {
    TempFolder folder;
    const std::string input = folder / "in.csv";
    WriteBytes(input, "会社名,メモ\r\n=1+1,\"=HYPERLINK(\"\"http://x\"\")\"\r\n");
    const std::string book = folder / "out.xlsx";
    SheetFile::Read(input, {}).WriteAnswer(book, {}, {});
    EXPECT_EQ(SheetFile::Read(book, {}).Rows().Cell(1, 0), "=1+1");
    ASSERT_EQ(RunPython(folder, "import openpyxl, sys\n"
                                "ws = openpyxl.load_workbook('" + book + "').active\n"
                                "cells = [ws['A2'], ws['B2']]\n"
                                "sys.exit(0 if [c.data_type for c in cells] == ['s', 's'] and "
                                "[c.value for c in cells] == ['=1+1', '=HYPERLINK(\"http://x\")'] else 1)\n"),
              0);
}

TEST(XlsxRead, RefusesWhatIsNoWorkbook) {
    for (const std::string& bytes : {std::string("PK\x03\x04 broken"), std::string("PK\x05\x06") + std::string(18, '\0')}) {
        EXPECT_THROW(SheetFile::FromBytes(bytes, {}), ESheetError);
    }
}

} // namespace
