#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ReportRecorder.h"
#include "datastore/SearchProgram.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string U(const std::string& ansi) {
    return CodePage::AnsiToUtf8(ansi);
}

std::vector<std::string> IndexLines(const SearchProgram& store) {
    std::vector<std::string> lines;
    for (const std::string& line : store.GetPrefectureIndex().Lines()) {
        lines.push_back(U(line));
    }
    return lines;
}

std::string CacheFile(const TempFolder& folder, std::string_view utf8Name) {
    return U(ReadBytes(folder.Cache() / (std::string(utf8Name) + ".dat")));
}

class SplitTest : public ::testing::Test {
protected:
    SplitTest() { folder.MakeDataFolder(); }

    TempFolder folder;
    ReportRecorder recorder;
};

TEST_F(SplitTest, WritesOneFileIndexLineAndNamePerPrefectureInInputOrder) {
    folder.WriteList({
        ListRecord("北海道", "札幌市中央区", "北一条西", "６丁目", "株式会社　さくら", "0608621"),
        ListRecord("北海道", "札幌市北区", "北七条", "１番", "みなと商事", "0018501"),
        ListRecord("東京都", "千代田区", "丸の内", "１丁目", "ミルテア", "1008799"),
    });
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(U(store.SplitByPrefecture()), "北海道\n東京都\n");
    EXPECT_EQ(IndexLines(store), (std::vector<std::string>{"0018501,0608621,北海道", "1008799,1008799,東京都"}));
    EXPECT_EQ(CacheFile(folder, "北海道"), "0608621,札幌市中央区,北一条西６丁目　株式会社　さくら\r\n"
                                           "0018501,札幌市北区,北七条１番　みなと商事\r\n");
    EXPECT_EQ(CacheFile(folder, "東京都"), "1008799,千代田区,丸の内１丁目　ミルテア\r\n");
    EXPECT_TRUE(recorder.Reports().empty());
    EXPECT_EQ(recorder.Terminations(), 0);
}

TEST_F(SplitTest, DestructionRemovesTheWholeCacheFolderWithoutFollowingLinks) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "ミルテア", "1008799")});
    const fs::path outside = folder.Path() / "outside";
    fs::create_directory(outside);
    WriteBytes(outside / "keep.txt", "keep");
    {
        SearchProgram store(recorder, folder.AnsiPath());
        store.SplitByPrefecture();
        WriteBytes(folder.Cache() / "stale.dat", "from an earlier run");
        fs::create_directory_symlink(outside, folder.Cache() / "link");
    }
    EXPECT_FALSE(fs::exists(folder.Cache()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(SplitTest, CacheFolderStaysWhileAnotherInstanceUsesIt) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "ミルテア", "1008799")});
    auto first = std::make_unique<SearchProgram>(recorder, folder.AnsiPath());
    first->SplitByPrefecture();
    {
        SearchProgram second(recorder, folder.AnsiPath());
        second.SplitByPrefecture();
        first.reset();
        ASSERT_TRUE(fs::exists(folder.Cache()));
        EXPECT_EQ(U(second.SearchByPostalCode("1008799")), "東京都千代田区丸の内　ミルテア");
    }
    EXPECT_FALSE(fs::exists(folder.Cache()));
}

// A prefecture that comes back after another keeps all its records in one file, one index line
// and one list item, so the search by code finds each record exactly once.
TEST_F(SplitTest, ReturningPrefectureKeepsEveryRecordOnce) {
    folder.WriteList({
        ListRecord("東京都", "千代田区", "丸の内", "", "甲", "1000005"),
        ListRecord("大阪府", "大阪市北区", "梅田", "", "乙", "5300001"),
        ListRecord("東京都", "港区", "芝", "", "丙", "1050014"),
    });
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n大阪府\n");
    EXPECT_EQ(IndexLines(store), (std::vector<std::string>{"1000005,1050014,東京都", "5300001,5300001,大阪府"}));
    EXPECT_EQ(CacheFile(folder, "東京都"), "1000005,千代田区,丸の内　甲\r\n1050014,港区,芝　丙\r\n");
    EXPECT_EQ(U(store.SearchByPostalCode("1000005")), "東京都千代田区丸の内　甲");
    EXPECT_EQ(U(store.SearchByPostalCode("1050014")), "東京都港区芝　丙");
}

TEST_F(SplitTest, PrefectureNamesThatCouldLeaveTheCacheFolderAreEncoded) {
    folder.WriteList({
        ListRecord("../escape", "市", "町", "", "甲", "1000001"),
        ListRecord("..", "市", "町", "", "乙", "1000002"),
        ListRecord(".", "市", "町", "", "丙", "1000003"),
        ListRecord("a/b", "市", "町", "", "丁", "1000004"),
        ListRecord("a%2Fb", "市", "町", "", "戊", "1000005"),
    });
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(store.SplitByPrefecture(), "../escape\n..\n.\na/b\na%2Fb\n");
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        if (entry.is_regular_file() && entry.path().filename() != "JIGYOSYO.CSV") {
            EXPECT_EQ(entry.path().parent_path(), folder.Cache()) << entry.path();
            files.insert(entry.path().filename().string());
        }
    }
    EXPECT_EQ(files,
              (std::set<std::string>{"%2E%2E%2Fescape.dat", "%2E%2E.dat", "%2E.dat", "a%2Fb.dat", "a%252Fb.dat"}));
    for (const char* code : {"1000001", "1000002", "1000003", "1000004", "1000005"}) {
        EXPECT_NE(store.SearchByPostalCode(code), SearchProgram::NoMatch) << code;
    }
    EXPECT_TRUE(recorder.Reports().empty());
}

TEST_F(SplitTest, EmptyListWritesAnEmptyNamelessFile) {
    folder.WriteList({});
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(store.SplitByPrefecture(), "");
    EXPECT_EQ(IndexLines(store), std::vector<std::string>{",,"});
    EXPECT_EQ(fs::file_size(folder.Cache() / ".dat"), 0u);
}

TEST_F(SplitTest, MissingListIsReportedAndSplitGoesOnAsForAnEmptyList) {
    SearchProgram store(recorder, folder.AnsiPath());
    ASSERT_EQ(recorder.Reports().size(), 1u);
    const auto& report = recorder.Reports()[0];
    EXPECT_EQ(report.Owner, ReportOwner::None);
    EXPECT_EQ(report.Caption, "例外 - ミルテア");
    EXPECT_EQ(report.Text, "ファイル " + folder.List().string() +
                               " は開けません。 指定されたファイルが見つかりません。 \n\n"
                               "例外（EFOpenError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(recorder.Terminations(), 1);
    EXPECT_EQ(store.SplitByPrefecture(), "");
    EXPECT_EQ(recorder.Reports().size(), 1u);
    EXPECT_TRUE(fs::exists(folder.Cache() / ".dat"));
}

TEST_F(SplitTest, MissingDataFolderGivesTwoReports) {
    fs::remove(folder.Data());
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(store.SplitByPrefecture(), "");
    ASSERT_EQ(recorder.Reports().size(), 2u);
    EXPECT_NE(recorder.Reports()[0].Text.find("（EFOpenError）"), std::string::npos);
    EXPECT_EQ(recorder.Reports()[1].Text, "ファイル \"" + (folder.Cache() / ".dat").string() +
                                              "\" を作成できません。指定されたファイルが見つかりません。\n\n"
                                              "例外（EFCreateError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(recorder.Terminations(), 2);
    EXPECT_FALSE(fs::exists(folder.Data()));
}

struct BrokenLine : NamedCase {
    const char* Line;
    const char* Message;
};

class SplitFailureTest : public SplitTest, public ::testing::WithParamInterface<BrokenLine> {};

// A broken line stops the split: the groups closed before it stay saved and indexed, the group
// in progress is indexed with its range so far but not saved.
TEST_P(SplitFailureTest, BrokenLineStopsTheSplitAfterTheClosedGroups) {
    folder.WriteList({
        ListRecord("北海道", "札幌市", "北一条", "", "甲", "0600001"),
        ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005"),
        GetParam().Line,
        ListRecord("大阪府", "大阪市", "梅田", "", "丙", "5300001"),
    });
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(U(store.SplitByPrefecture()), "北海道\n東京都\n");
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Text,
              std::string(GetParam().Message) +
                  "\n\n例外（EStringListError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(IndexLines(store), (std::vector<std::string>{"0600001,0600001,北海道", "1000005,1000005,東京都"}));
    EXPECT_TRUE(fs::exists(folder.Cache() / "北海道.dat"));
    EXPECT_FALSE(fs::exists(folder.Cache() / "東京都.dat"));
    EXPECT_FALSE(fs::exists(folder.Cache() / "大阪府.dat"));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitFailureTest,
    ::testing::Values(BrokenLine{"BlankLine", "",
                                 "リスト インデックスが範囲外です(7)。TStringList オブジェクトの範囲は 0..-1 です。"},
                      BrokenLine{"BlanksOnly", "  \t ",
                                 "リスト インデックスが範囲外です(7)。TStringList オブジェクトの範囲は 0..-1 です。"},
                      BrokenLine{"SevenFields", "1,2,3,4,5,6,7",
                                 "リスト インデックスが範囲外です(7)。TStringList オブジェクトの範囲は 0..6 です。"}),
    CaseName());

TEST_F(SplitTest, FileThatCannotBeCreatedIsReported) {
    folder.WriteList({
        ListRecord("北海道", "札幌市", "北一条", "", "甲", "0600001"),
        ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005"),
    });
    fs::create_directories(folder.Cache() / "北海道.dat");
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(U(store.SplitByPrefecture()), "北海道\n");
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Text, "ファイル \"" + (folder.Cache() / "北海道.dat").string() +
                                              "\" を作成できません。指定されたパスはフォルダーです。\n\n"
                                              "例外（EFCreateError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(IndexLines(store), std::vector<std::string>{"0600001,0600001,北海道"});
}

TEST_F(SplitTest, ExistingCacheFilesAreOverwrittenAndTheFirstEmptyNameIsNotListed) {
    folder.WriteList({
        ListRecord("", "市", "町", "", "甲", "0000001"),
        ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005"),
    });
    fs::create_directory(folder.Cache());
    WriteBytes(folder.Cache() / "東京都.dat", "old content\r\n");
    SearchProgram store(recorder, folder.AnsiPath());
    EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n");
    EXPECT_EQ(IndexLines(store), (std::vector<std::string>{"0000001,0000001,", "1000005,1000005,東京都"}));
    EXPECT_EQ(CacheFile(folder, "東京都"), "1000005,千代田区,丸の内　乙\r\n");
    EXPECT_EQ(CacheFile(folder, ""), "0000001,市,町　甲\r\n");
}

} // namespace
