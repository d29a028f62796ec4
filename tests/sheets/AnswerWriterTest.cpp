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

#include "sheets/AnswerWriter.h"
#include "sheets/SheetFile.h"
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

// The workbook writer's private folders under the temporary folder.
std::set<std::string> WorkbookFolders() {
    std::set<std::string> names;
    for (const std::string& name : Names(std::filesystem::temp_directory_path())) {
        if (name.starts_with("miltea-xlsx-")) {
            names.insert(name);
        }
    }
    return names;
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

// The workbook writer's folders go to a temporary folder of the case's own, so that the writers of
// other tests running at the same time are neither taken for leftovers nor missed.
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
