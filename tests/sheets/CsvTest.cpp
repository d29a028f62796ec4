/*
 * Checks the path of CSV text from bytes to cells and back to bytes with fields added at the end
 * of each record. Most tests parse a string in memory and compare the cells, the line end and the
 * encoding that were found; the writing tests then compare whole outputs byte for byte, because
 * the original records have to come through unchanged. The last test goes through real files to
 * check when the input may be overwritten.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "sheets/CsvFile.h"
#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Copies each row at its own length through CellCount, so a short row stays short here and a
// missing or extra trailing cell makes the comparison fail.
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

struct CsvCase : NamedCase {
    std::string Bytes;
    Rows Expected;
    // "\r\n" is expected where the bytes hold no line end at all, as in NoFinalLineEnd and Empty.
    std::string LineEnd;
};

class CsvRead : public testing::TestWithParam<CsvCase> {};

TEST_P(CsvRead, GivesTheCellsAndTheLineEnd) {
    const CsvFile file = Csv::Read(GetParam().Bytes);
    EXPECT_EQ(RowsOf(file.Rows), GetParam().Expected);
    EXPECT_EQ(file.Format.LineEnd, GetParam().LineEnd);
    // Blank lines count as records too, so a record and its row share one index.
    EXPECT_EQ(file.Records.size(), file.Rows.RowCount());
}

// EmptyRowsKept shows two rules: a blank line is a row of one empty cell, and the final line end
// opens no further row, so "a\n\n\nb\n" gives four rows. In QuotedLineBreaks a lone "\n" inside
// quotes stays in its cell and does not change the "\r\n" found for the file.
INSTANTIATE_TEST_SUITE_P(
    Records, CsvRead,
    testing::Values(
        CsvCase{{"CrLf"}, "名称,住所\r\nA,B\r\n", {{"名称", "住所"}, {"A", "B"}}, "\r\n"},
        CsvCase{{"Lf"}, "名称,住所\nA,B", {{"名称", "住所"}, {"A", "B"}}, "\n"},
        CsvCase{{"Cr"}, "名称,住所\rA,B\r", {{"名称", "住所"}, {"A", "B"}}, "\r"},
        CsvCase{{"QuotedComma"}, "\"a,b\",c\n", {{"a,b", "c"}}, "\n"},
        CsvCase{{"QuotedLineBreaks"}, "\"1行目\r\n2行目\",x\r\ny,\"a\nb\"\r\n", {{"1行目\r\n2行目", "x"}, {"y", "a\nb"}}, "\r\n"},
        CsvCase{{"DoubledQuotes"}, "\"say \"\"hi\"\"\",\"\"\n", {{"say \"hi\"", ""}}, "\n"},
        CsvCase{{"EmptyRowsKept"}, "a\n\n\nb\n", {{"a"}, {""}, {""}, {"b"}}, "\n"},
        CsvCase{{"TrailingCommas"}, "a,,\n,\n", {{"a", "", ""}, {"", ""}}, "\n"},
        CsvCase{{"HeaderOnly"}, "会社名,住所,郵便番号\r\n", {{"会社名", "住所", "郵便番号"}}, "\r\n"},
        CsvCase{{"NoFinalLineEnd"}, "a,b", {{"a", "b"}}, "\r\n"},
        CsvCase{{"Empty"}, "", {}, "\r\n"},
        CsvCase{{"TextAfterClosingQuote"}, "\"ab\"cd,e\n", {{"abcd", "e"}}, "\n"},
        CsvCase{{"ByteOrderMarkNotInFirstCell"}, "\xEF\xBB\xBF名称\r\n", {{"名称"}}, "\r\n"}),
    CaseName());

// The same text is read in three encodings, with none named by the caller, and must give the same
// cells each time.
TEST(CsvEncoding, DetectsOrTakesTheEncodingAndWritesTheAnswerInIt) {
    const std::string utf8 = "会社名,住所\r\n\"（株）テスト\",\"東京都港区1-2\"\r\n";
    const std::string sjis = CodePage::Utf8ToAnsi(utf8);
    struct Case {
        std::string Bytes;
        SheetFormat::Encoding Expected;
    };
    for (const Case& c : {Case{utf8, SheetFormat::Encoding::Utf8}, Case{"\xEF\xBB\xBF" + utf8, SheetFormat::Encoding::Utf8WithBom},
                          Case{sjis, SheetFormat::Encoding::CodePage932}}) {
        const CsvFile file = Csv::Read(c.Bytes);
        EXPECT_EQ(file.Format.TextEncoding, c.Expected);
        EXPECT_EQ(file.Rows.Cell(1, 0), "（株）テスト");
        // The records stay as written, quotes and all; the added fields follow in the same encoding.
        const std::string written = Csv::WriteWithAddedFields(file, {{"判定"}, {"要確認"}});
        const std::string expected = "会社名,住所,判定\r\n\"（株）テスト\",\"東京都港区1-2\",要確認\r\n";
        // The expected text is converted as a whole, so the added fields must be in the file's
        // encoding as well, and a byte order mark must appear once, at the start.
        const std::string expectedBytes = c.Expected == SheetFormat::Encoding::CodePage932 ? CodePage::Utf8ToAnsi(expected)
                                          : c.Expected == SheetFormat::Encoding::Utf8WithBom ? "\xEF\xBB\xBF" + expected
                                                                                             : expected;
        EXPECT_EQ(written, expectedBytes);
    }
    // A file named as code page 932 is read as one even where its bytes would pass as UTF-8.
    EXPECT_EQ(Csv::Read("abc", SheetFormat::Encoding::CodePage932).Format.TextEncoding,
              SheetFormat::Encoding::CodePage932);
    // Characters whose second byte is an ASCII symbol (表 ends in a backslash) stay whole.
    const CsvFile table = Csv::Read(CodePage::Utf8ToAnsi("表,ソ\n\"能\",x\n"));
    // 能 ends in the same byte and stands right before a closing quote, where reading byte by byte
    // could take the pair for an escaped quote.
    EXPECT_EQ(RowsOf(table.Rows), (Rows{{"表", "ソ"}, {"能", "x"}}));
}

TEST(CsvWrite, PadsShortRowsSoAddedFieldsLineUpAndQuotesWhatNeedsIt) {
    const CsvFile file = Csv::Read("a,b,c\nx\n\nz,\"q\"\"\",w\n");
    // The header has three fields, so the row "x" gets two empty ones before its own additions:
    // "x,,," and then "1,5" in quotes because of its comma. The blank row with nothing added stays
    // blank instead of being padded.
    const std::string written = Csv::WriteWithAddedFields(file, {{"h1", "h2"}, {"1,5", "say \"x\""}, {}, {"3", "\n"}});
    EXPECT_EQ(written, "a,b,c,h1,h2\nx,,,\"1,5\",\"say \"\"x\"\"\"\n\nz,\"q\"\"\",w,3,\"\n\"\n");
}

TEST(CsvRead, AnUnclosedQuoteIsAnErrorNamingItsLine) {
    try {
        Csv::Read("a\nb\n\"c,d\ne\n");
        FAIL() << "no error";
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find("3 行目"), std::string::npos) << error.Message();
    }
}

TEST(CsvRead, AHundredThousandRows) {
    std::string bytes = "会社名,住所,郵便番号\r\n";
    for (int row = 0; row < 100000; ++row) {
        bytes += "\"株式会社 例" + std::to_string(row) + "\",東京都千代田区霞が関1-3-2,1000013\r\n";
    }
    const CsvFile file = Csv::Read(bytes);
    // The header is row 0, so data row 99999 lies at index 100000.
    ASSERT_EQ(file.Rows.RowCount(), 100001u);
    EXPECT_EQ(file.Rows.Cell(100000, 0), "株式会社 例99999");
    EXPECT_EQ(file.Rows.Cell(100000, 2), "1000013");
}

TEST(SheetFileWrite, NeverOverwritesTheInputUnlessAsked) {
    TempFolder folder;
    const std::string input = folder / "list.csv";
    WriteBytes(input, "a\n");
    const SheetFile file = SheetFile::Read(input, {});
    // Without the fourth argument, writing to the input's own path throws, and the next line
    // checks that the file was not touched before that. With true passed, the same call replaces
    // it.
    EXPECT_THROW(file.WriteAnswer(input, {{"x"}}, {}), ESheetError);
    EXPECT_EQ(ReadBytes(input), "a\n");
    file.WriteAnswer(input, {{"x"}}, {}, true);
    EXPECT_EQ(ReadBytes(input), "a,x\n");
}

} // namespace
