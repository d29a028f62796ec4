// The answer file written row by row: it appears whole only when committed, a writer dropped
// half-way leaves what was there and no temporary file, and rows passed over are written as
// they were.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "sheets/AnswerWriter.h"
#include "sheets/SheetError.h"
#include "sheets/SheetFile.h"
#include "sheets/XlsxFile.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

std::set<std::string> Names(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

struct WriterCase : NamedCase {
    const char* Output;
};

class AnswerWriting : public testing::TestWithParam<WriterCase> {};

TEST_P(AnswerWriting, AppearsWholeAtCommitAndNothingIsLeftWhenDropped) {
    TempFolder folder;
    const std::string input = folder / "list.csv";
    // A quoted line break, a row shorter than the header, a blank row and a row left unchecked.
    WriteBytes(input, "会社名,住所,郵便番号\r\n\"Ａ\r\n社\",東京都,0600906\r\nＢ社\r\n\r\nＣ社,大阪府,\r\n");
    const SheetFile file = SheetFile::Read(input, {});
    const std::string output = folder / GetParam().Output;
    WriteBytes(output, "old");
    const std::set<std::string> before = Names(folder.Path());
    {
        AnswerWriter dropped(file, output, {4});
        dropped.Add(0, {"判定", "郵便番号（確認後）"});
        dropped.Add(1, {"正しい", "0600906"});
    }
    EXPECT_EQ(ReadBytes(output), "old");
    EXPECT_EQ(Names(folder.Path()), before) << "no temporary file is left";

    std::optional<AnswerWriter> writer(std::in_place, file, output, std::vector<std::size_t>{4});
    writer->Add(0, {"判定", "郵便番号（確認後）"});
    writer->Add(1, {"正しい", "0600906"});
    writer->Add(2, {"不明", ""});
    EXPECT_EQ(ReadBytes(output), "old") << "nothing is in place before the commit";
    writer->Commit();
    writer.reset();
    EXPECT_EQ(Names(folder.Path()), before);

    const SheetFile written = SheetFile::Read(output, {});
    const Table& rows = written.Rows();
    const std::vector<std::vector<std::string>> expected{{"会社名", "住所", "郵便番号", "判定", "郵便番号（確認後）"},
                                                         {"Ａ\r\n社", "東京都", "0600906", "正しい", "0600906"},
                                                         {"Ｂ社", "", "", "不明"},
                                                         {},
                                                         {"Ｃ社", "大阪府", ""}};
    ASSERT_EQ(rows.RowCount(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        for (std::size_t column = 0; column < expected[row].size(); ++column) {
            EXPECT_EQ(rows.Cell(row, column), expected[row][column]) << row << "," << column;
        }
        EXPECT_FALSE(rows.IsNumber(row, 4));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AnswerWriting, testing::Values(WriterCase{{"Csv"}, "out.csv"}, WriterCase{{"Xlsx"}, "out.xlsx"}),
                         CaseName());

TEST(AnswerWriting, CsvRepeatsEachRecordsOwnBytes) {
    TempFolder folder;
    const std::string input = folder / "list.csv";
    WriteBytes(input, "名前,住所\n\"Ａ社\" ,\"東京都\"\"\"\n");
    const SheetFile file = SheetFile::Read(input, {});
    AnswerWriter writer(file, folder / "out.csv", {});
    writer.Add(1, {"x,y"});
    writer.Commit();
    EXPECT_EQ(ReadBytes(folder / "out.csv"), "名前,住所\n\"Ａ社\" ,\"東京都\"\"\",\"x,y\"\n");
}

struct FormulaCase : NamedCase {
    bool CodePage932;
};

class FormulaCells : public testing::TestWithParam<FormulaCase> {};

// A cell a spreadsheet would run as a formula (=, +, -, @, a tab or a carriage return first) gets
// a "'" in the CSV written, inside its quotes when it has them; every other byte stays, other
// cells that merely hold such characters included, and the added cells follow the same rule.
TEST_P(FormulaCells, GetAQuoteMarkInTheCsvWrittenAndNothingElseChanges) {
    const auto encoded = [](const std::string& text) {
        return GetParam().CodePage932 ? CodePage::Utf8ToAnsi(text) : text;
    };
    TempFolder folder;
    const std::string input = folder / "list.csv";
    WriteBytes(input, encoded("名前,住所,メモ\r\n"
                              "=1+1,\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",+cmd|' /C calc'!A0\r\n"
                              "-5,@SUM(A1),\"\r=1\"\r\n"
                              "\ttab,1-2-3,a=b\r\n"
                              "－全角,\"\",=\r\n"));
    const SheetFile file = SheetFile::Read(input, {});
    AnswerWriter writer(file, folder / "out.csv", {});
    writer.Add(0, {"判定"});
    writer.Add(1, {"-"});
    writer.Add(4, {"ok"});
    writer.Commit();
    EXPECT_EQ(ReadBytes(folder / "out.csv"),
              encoded("名前,住所,メモ,判定\r\n"
                      "'=1+1,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",'+cmd|' /C calc'!A0,'-\r\n"
                      "'-5,'@SUM(A1),\"'\r=1\"\r\n"
                      "'\ttab,1-2-3,a=b\r\n"
                      "－全角,\"\",'=,ok\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, FormulaCells,
                         testing::Values(FormulaCase{{"Utf8"}, false}, FormulaCase{{"CodePage932"}, true}), CaseName());

// A workbook's rows written as CSV take the same rule.
TEST(FormulaCells, GetAQuoteMarkWhenAWorkbooksRowsAreWrittenAsCsv) {
    TempFolder folder;
    Table table;
    for (const char* cell : {"名前", "=1+1", "@x", "a-b"}) {
        table.AddCell(cell);
    }
    Xlsx::Write(table, folder / "list.xlsx", "顧客", {});
    const SheetFile file = SheetFile::Read(folder / "list.xlsx", {});
    AnswerWriter writer(file, folder / "out.csv", {});
    writer.Commit();
    EXPECT_EQ(ReadBytes(folder / "out.csv"), "\xEF\xBB\xBF名前,'=1+1,'@x,a-b\r\n");
}

struct NameCase : NamedCase {
    const char* Output;
    // A part of the message when the name is refused; nullptr when CSV is written.
    const char* Refusal;
};

class OutputNames : public testing::TestWithParam<NameCase> {};

// The name's extension says the format: .xlsx a workbook, .csv, .txt or none CSV text; one that
// names a format not written is refused with its name, and no file is made.
TEST_P(OutputNames, SayTheFormatOrAreRefused) {
    TempFolder folder;
    const std::string input = folder / "list.csv";
    WriteBytes(input, "名前,住所\r\nＡ社,東京都\r\n");
    const SheetFile file = SheetFile::Read(input, {});
    const std::string output = folder / GetParam().Output;
    if (GetParam().Refusal == nullptr) {
        AnswerWriter writer(file, output, {});
        writer.Commit();
        EXPECT_EQ(ReadBytes(output), "名前,住所\r\nＡ社,東京都\r\n");
        return;
    }
    try {
        AnswerWriter writer(file, output, {});
        FAIL() << "no error for " << output;
    } catch (const ESheetError& error) {
        EXPECT_NE(error.Message().find(GetParam().Refusal), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find(".xlsx"), std::string::npos) << error.Message();
    }
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"list.csv"});
}

INSTANTIATE_TEST_SUITE_P(Extensions, OutputNames,
                         testing::Values(NameCase{{"Csv"}, "out.CSV", nullptr}, NameCase{{"Txt"}, "out.txt", nullptr},
                                         NameCase{{"None"}, "out", nullptr},
                                         NameCase{{"Xls"}, "out.xls", "Excel 97-2003 形式（.xls）"},
                                         NameCase{{"Xlsm"}, "out.XLSM", "マクロ有効ブック"},
                                         NameCase{{"Ods"}, "out.ods", "OpenDocument"},
                                         NameCase{{"Pdf"}, "out.pdf", "「.pdf」"}),
                         CaseName());

// What the workbook writer leaves under the temporary folder: nothing, its scratch files are gone
// as soon as made.
std::set<std::string> WorkbookFolders() {
    return Names(std::filesystem::temp_directory_path());
}

std::size_t OpenFiles() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

struct StopCase : NamedCase {
    const char* Output;
    // The progress report that answers "stop" (0 for the first); none when past the last.
    std::size_t StopAt;
};

// The temporary folder is the case's own, so that the writers of other tests running at the same
// time are neither taken for leftovers nor missed.
class WriteAnswerStopped : public testing::TestWithParam<StopCase> {
protected:
    void SetUp() override {
        const char* was = std::getenv("TMPDIR");
        savedTemporary_ = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
        ::setenv("TMPDIR", temporary_.Path().c_str(), 1);
    }
    void TearDown() override {
        if (savedTemporary_) {
            ::setenv("TMPDIR", savedTemporary_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    TempFolder temporary_;
    std::optional<std::string> savedTemporary_;
};

// A write stopped through its progress, at the first report or at the last one just before the
// file would be put in place, leaves the old file as it was and nothing else (not even an open
// file); not stopped, it reports rising row counts up to the rows in all and puts the file in place.
TEST_P(WriteAnswerStopped, LeavesNothingAndUnstoppedReportsUpToTheEnd) {
    TempFolder folder;
    const std::string input = folder / "list.csv";
    std::string text = "会社名,住所\r\n";
    for (int row = 0; row < 600; ++row) {
        text += "Ａ社,東京都千代田区" + std::to_string(row) + "\r\n";
    }
    WriteBytes(input, text);
    const SheetFile file = SheetFile::Read(input, {});
    std::vector<std::vector<std::string>> added(file.Rows().RowCount(), std::vector<std::string>{"正しい"});
    const std::string output = folder / GetParam().Output;
    WriteBytes(output, "old");
    const std::set<std::string> before = Names(folder.Path());
    const std::set<std::string> workbooksBefore = WorkbookFolders();
    const std::size_t openBefore = OpenFiles();

    std::vector<std::pair<std::size_t, std::size_t>> reports;
    const bool written = file.WriteAnswer(output, added, {}, false, [&](std::size_t done, std::size_t total) {
        reports.emplace_back(done, total);
        return reports.size() - 1 != GetParam().StopAt;
    });

    EXPECT_EQ(Names(folder.Path()), before);
    EXPECT_EQ(WorkbookFolders(), workbooksBefore);
    EXPECT_EQ(OpenFiles(), openBefore);
    const std::vector<std::pair<std::size_t, std::size_t>> all{{0, 601}, {256, 601}, {512, 601}, {601, 601}};
    if (GetParam().StopAt < all.size()) {
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadBytes(output), "old");
        EXPECT_EQ(reports.size(), GetParam().StopAt + 1);
        return;
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(reports, all);
    const SheetFile back = SheetFile::Read(output, {});
    ASSERT_EQ(back.Rows().RowCount(), 601u);
    EXPECT_EQ(back.Rows().Cell(600, 2), "正しい");
}

INSTANTIATE_TEST_SUITE_P(
    Points, WriteAnswerStopped,
    testing::Values(StopCase{{"CsvAtFirst"}, "out.csv", 0}, StopCase{{"CsvBeforeCommit"}, "out.csv", 3},
                    StopCase{{"CsvNotStopped"}, "out.csv", 99}, StopCase{{"XlsxAtFirst"}, "out.xlsx", 0},
                    StopCase{{"XlsxBeforeCommit"}, "out.xlsx", 3}, StopCase{{"XlsxNotStopped"}, "out.xlsx", 99}),
    CaseName());

} // namespace
