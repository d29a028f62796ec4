/*
 * Runs the split of the list into one cache file per prefecture and checks the files, the index,
 * the returned names and the reports, and then that the cache is cleared without taking away what
 * another instance still uses. The store reads the list when it is built, writes and indexes on
 * SplitByPrefecture, and removes its cache when it is destroyed, so a test arranges the folder
 * first and ends the store in an inner block when it looks at what is left. Other instances are
 * played by a second store, a held lock or a forked process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ListCache.h"
#include "datastore/CacheFolderLock.h"
#include "datastore/SearchProgram.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/ReportRecorder.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string U(const std::string& ansi) {
    return CodePage::AnsiToUtf8(ansi);
}
std::string A(std::string_view utf8) {
    return CodePage::Utf8ToAnsi(utf8);
}

// Each index line holds the lowest code, the highest code and the prefecture, which a search by
// code uses to choose its files.
std::vector<std::string> IndexLines(const SearchProgram& store) {
    std::vector<std::string> lines;
    for (const std::string& line : store.GetPrefectureIndex().Lines()) {
        lines.push_back(U(line));
    }
    return lines;
}

// The name is the file's, so a prefecture whose name is encoded has to be given in that form; an
// empty name reads .dat.
std::string CacheFile(const TempFolder& folder, std::string_view utf8Name) {
    return U(ReadBytes(ListCache(folder) / (std::string(utf8Name) + ".dat")));
}

// There is no store here, because building one already reads the list and reports it if it is
// missing; each test first arranges the folder. The recorder is shared by the stores of a test, so
// its counts add up.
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
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(U(store.SplitByPrefecture()), "北海道\n東京都\n");
    // The range is sorted although the file is not: 北海道's records stay in the order 0608621,
    // 0018501 below, while its index line begins with the lower 0018501.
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
        SearchProgram store(recorder, folder.Path().string());
        store.SplitByPrefecture();
        // Neither this file nor the link was written by the split, yet both must go with the
        // folder: the stray file is deleted, and of the link only the link itself.
        WriteBytes(ListCache(folder) / "stale.dat", "from an earlier run");
        fs::create_directory_symlink(outside, ListCache(folder) / "link");
    }
    EXPECT_FALSE(fs::exists(folder.Cache()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

// Every file under the folder with its content, links as their targets.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // The link is asked about first, since the test for a regular file follows links and would
        // record the target's content as the link's.
        contents[name] = entry.is_symlink()        ? "-> " + fs::read_symlink(entry.path()).string()
                         : entry.is_regular_file() ? ReadBytes(entry.path())
                                                   : "(folder)";
    }
    return contents;
}

// A link in the cache folder's place is never followed: nothing is written where it points, the
// split reports a cache file that cannot be created, and only the link goes at the end.
TEST_F(SplitTest, SymbolicLinkAsTheCacheFolderIsNotFollowed) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "ミルテア", "1008799")});
    const fs::path outside = folder.Path() / "outside";
    fs::create_directory(outside);
    WriteBytes(outside / "東京都.dat", "precious");
    WriteBytes(outside / "other.txt", "other");
    fs::create_directory_symlink(outside, folder.Cache());
    const auto before = Contents(outside);
    {
        SearchProgram store(recorder, folder.Path().string());
        // The prefecture is still named although its file could not be made, so the names alone do
        // not show that the split succeeded.
        EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n");
        ASSERT_EQ(recorder.Reports().size(), 1u);
        EXPECT_EQ(recorder.Reports()[0].Text,
                  "ファイル \"" + (ListCache(folder) / "東京都.dat").string() +
                      "\" を作成できません。指定されたパスはシンボリック リンクです。\n\n"
                      "例外（EFCreateError）が発生したため、アプリケーションを終了します！");
        EXPECT_EQ(store.SearchByPostalCode("1008799"), SearchProgram::NoMatch);
        EXPECT_EQ(Contents(outside), before);
    }
    EXPECT_EQ(Contents(outside), before);
    // Looks at the link itself and not at its target, so a link left behind is found even if it
    // points nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.Cache())));
}

// Only the cache folder itself must be real: a data folder that is a link, as an installation
// may lay it out, is followed, and the cache is made and removed inside its target.
TEST_F(SplitTest, DataFolderThatIsALinkIsFollowed) {
    const TempFolder target;
    target.MakeDataFolder();
    target.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "ミルテア", "1008799")});
    fs::remove(folder.Data());
    fs::create_directory_symlink(target.Data(), folder.Data());
    {
        SearchProgram store(recorder, folder.Path().string());
        EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n");
        EXPECT_EQ(U(store.SearchByPostalCode("1008799")), "東京都千代田区丸の内　ミルテア");
        // The list's folder has the same name through either path, so the cache can be looked for
        // in the target directly.
        EXPECT_TRUE(fs::exists(ListCache(target) / "東京都.dat"));
    }
    EXPECT_TRUE(recorder.Reports().empty());
    EXPECT_FALSE(fs::exists(target.Cache()));
    EXPECT_TRUE(fs::is_symlink(folder.Data()));
}

TEST_F(SplitTest, CacheFolderStaysWhileAnotherInstanceUsesIt) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "ミルテア", "1008799")});
    auto first = std::make_unique<SearchProgram>(recorder, folder.Path().string());
    first->SplitByPrefecture();
    {
        SearchProgram second(recorder, folder.Path().string());
        second.SplitByPrefecture();
        // The first store ends while the second still uses the cache, so the folder stays; the
        // second is the last to leave and takes it away.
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
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n大阪府\n");
    // 東京都's second group widens the range of its first index line from 1000005 to 1050014 instead
    // of adding a line.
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
    SearchProgram store(recorder, folder.Path().string());
    // Only file names are encoded; the returned names keep the prefectures as the list spells
    // them.
    EXPECT_EQ(store.SplitByPrefecture(), "../escape\n..\n.\na/b\na%2Fb\n");
    std::set<std::string> files;
    // Walks the whole program folder, so a file written there beside or above the list's cache
    // folder is found and fails on its parent.
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        if (entry.is_regular_file() && entry.path().filename() != "JIGYOSYO.CSV") {
            EXPECT_EQ(entry.path().parent_path(), ListCache(folder)) << entry.path();
            files.insert(entry.path().filename().string());
        }
    }
    // The percent sign is encoded too, as %25. Without that, a/b and a%2Fb would both become
    // a%2Fb.dat and share one file.
    EXPECT_EQ(files,
              (std::set<std::string>{"%2E%2E%2Fescape.dat", "%2E%2E.dat", "%2E.dat", "a%2Fb.dat", "a%252Fb.dat"}));
    for (const char* code : {"1000001", "1000002", "1000003", "1000004", "1000005"}) {
        EXPECT_NE(store.SearchByPostalCode(code), SearchProgram::NoMatch) << code;
    }
    EXPECT_TRUE(recorder.Reports().empty());
}

// Names that differ only in bytes code page 932 cannot decode, or in two codes of one character
// (0x81E6 and 0x879A are both "∵"), keep files of their own.
TEST_F(SplitTest, NamesThatDecodeAlikeKeepFilesOfTheirOwn) {
    // The first two names differ in a single byte that is spelled out, and the last ends in half a
    // character. Of the two codes for ∵, 0x81E6 gets the character itself as its file name and
    // 0x879A its bytes, so the two stay apart.
    const std::vector<std::pair<std::string, std::string>> names{{"X\x80", "X%80.dat"},
                                                                 {"X\xA0", "X%A0.dat"},
                                                                 {"\x81\xE6", "∵.dat"},
                                                                 {"\x87\x9A", "%87%9A.dat"},
                                                                 {"Y\x81", "Y%81.dat"}};
    std::string bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string line = CodePage::Utf8ToAnsi(ListRecord("PREF", "市", "町", "", "甲", std::to_string(1000001 + i)));
        // The raw bytes go in after the conversion, because they are not UTF-8 and could not be
        // passed through it. PREF holds the prefecture's place and occurs in no other value given.
        line.replace(line.find("PREF"), 4, names[i].first);
        bytes += line + "\r\n";
    }
    WriteBytes(folder.Data() / "JIGYOSYO.CSV", bytes);
    SearchProgram store(recorder, folder.Path().string());
    store.SplitByPrefecture();
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(ListCache(folder))) {
        files.insert(entry.path().filename().string());
    }
    std::set<std::string> expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
        expected.insert(names[i].second);
        // The answer starts with the prefecture's own bytes and not with the decoded name.
        EXPECT_EQ(store.SearchByPostalCode(std::to_string(1000001 + i)),
                  names[i].first + CodePage::Utf8ToAnsi("市町　甲"))
            << names[i].second;
    }
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(recorder.Reports().empty());
}

// A pending end is asked about between groups: the split stops there, reports nothing and
// writes nothing.
TEST_F(SplitTest, PendingEndStopsTheSplitBetweenGroups) {
    folder.WriteList({
        ListRecord("北海道", "札幌市", "北一条", "", "甲", "0600001"),
        ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005"),
        ListRecord("大阪府", "大阪市", "梅田", "", "丙", "5300001"),
    });
    SearchProgram store(recorder, folder.Path().string());
    int asked = 0;
    // The first question is answered with no and the second with yes, and there is no third. The
    // answer still names all three prefectures.
    EXPECT_EQ(U(store.SplitByPrefecture([&] { return ++asked == 2; })), "北海道\n東京都\n大阪府\n");
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(recorder.Reports().empty());
    // The list's folder has been made but stays empty; if it were missing, the iterator would
    // throw.
    EXPECT_EQ(std::distance(fs::directory_iterator(ListCache(folder)), fs::directory_iterator()), 0);
}

// The program's folder is used as the file system names it: a name with a character code page
// 932 lacks neither fails nor reaches a sibling folder whose name only code page 932 confuses.
TEST_F(SplitTest, ProgramFolderNamedOutsideCodePage932) {
    for (const std::string name : {"𠮷野家", "café"}) {
        // The recorder also keeps the reports of the earlier round, so the counts are compared
        // with those taken before.
        const std::size_t before = recorder.Reports().size();
        const fs::path program = folder.Path() / name;
        // The name after a trip through code page 932 and back is the folder a program would reach
        // if it handled its path in that code page.
        const fs::path sibling = folder.Path() / CodePage::AnsiToUtf8(CodePage::Utf8ToAnsi(name));
        fs::create_directories(program / "data");
        fs::create_directories(sibling / "data" / "prefectures");
        WriteBytes(sibling / "data" / "prefectures" / "東京都.dat", "sibling's");
        const std::string list =
            CodePage::Utf8ToAnsi(ListRecord("東京都", "千代田区", "丸の内", "", "ミルテア", "1008799"));
        WriteBytes(program / "data" / "JIGYOSYO.CSV", list + "\r\n");
        {
            SearchProgram store(recorder, program.string());
            EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n");
            EXPECT_EQ(U(store.SearchByPostalCode("1008799")), "東京都千代田区丸の内　ミルテア");
            EXPECT_TRUE(fs::exists(fs::path(store.ListCacheFolderPath()) / "東京都.dat"));
            EXPECT_EQ(recorder.Reports().size(), before);
        }
        EXPECT_FALSE(fs::exists(program / "data" / "prefectures"));
        EXPECT_EQ(ReadBytes(sibling / "data" / "prefectures" / "東京都.dat"), "sibling's");

        const std::size_t reports = recorder.Reports().size();
        fs::remove(program / "data" / "JIGYOSYO.CSV");
        SearchProgram missing(recorder, program.string());
        ASSERT_EQ(recorder.Reports().size(), reports + 1);
        // Position 0 means that the text begins with the path spelled as the file system has it.
        EXPECT_EQ(recorder.Reports().back().Text.find("ファイル " + (program / "data" / "JIGYOSYO.CSV").string() +
                                                      " は開けません。"),
                  0u);
    }
}

TEST_F(SplitTest, EmptyListWritesAnEmptyNamelessFile) {
    folder.WriteList({});
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(store.SplitByPrefecture(), "");
    // An empty list still closes one group, with no codes and no name: the index line is empty but
    // for its commas, and the file is .dat with no bytes.
    EXPECT_EQ(IndexLines(store), std::vector<std::string>{",,"});
    EXPECT_EQ(fs::file_size(ListCache(folder) / ".dat"), 0u);
}

TEST_F(SplitTest, MissingListIsReportedAndSplitGoesOnAsForAnEmptyList) {
    SearchProgram store(recorder, folder.Path().string());
    // The constructor already reports the missing list, and the report has no owner window. The
    // split after it adds no report and treats the list as empty, so .dat is written here too.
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
    EXPECT_TRUE(fs::exists(ListCache(folder) / ".dat"));
}

// A FIFO in the list's place is refused at once instead of waiting for a writer.
TEST_F(SplitTest, ListThatIsNoRegularFileIsReportedWithoutWaiting) {
    ASSERT_EQ(::mkfifo((folder.Data() / "JIGYOSYO.CSV").c_str(), 0644), 0);
    SearchProgram store(recorder, folder.Path().string());
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Text, "ファイル " + (folder.Data() / "JIGYOSYO.CSV").string() +
                                              " は開けません。 通常のファイルではありません。 \n\n"
                                              "例外（EFOpenError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(store.GetSourceLines().Count(), 0u);
}

TEST_F(SplitTest, MissingDataFolderGivesTwoReports) {
    fs::remove(folder.Data());
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(store.SplitByPrefecture(), "");
    // The first report comes from reading the list, the second from the split, which has an empty
    // group to write and no folder to write it in. The data folder is not created to make room for
    // it.
    ASSERT_EQ(recorder.Reports().size(), 2u);
    EXPECT_NE(recorder.Reports()[0].Text.find("（EFOpenError）"), std::string::npos);
    EXPECT_EQ(recorder.Reports()[1].Text, "ファイル \"" + (ListCache(folder) / ".dat").string() +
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
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(U(store.SplitByPrefecture()), "北海道\n東京都\n");
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Text,
              std::string(GetParam().Message) +
                  "\n\n例外（EStringListError）が発生したため、アプリケーションを終了します！");
    // 東京都 was open when the broken line came: it has an index line, 1000005 to 1000005, but no
    // file. 大阪府 comes after the broken line and appears nowhere.
    EXPECT_EQ(IndexLines(store), (std::vector<std::string>{"0600001,0600001,北海道", "1000005,1000005,東京都"}));
    EXPECT_TRUE(fs::exists(ListCache(folder) / "北海道.dat"));
    EXPECT_FALSE(fs::exists(ListCache(folder) / "東京都.dat"));
    EXPECT_FALSE(fs::exists(ListCache(folder) / "大阪府.dat"));
}

// The split reads field 7, counted from 0, so a line needs at least eight fields. A line of seven
// has 0 to 6, and one that is empty or blank has none, which the message gives as 0 to -1.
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
    // Another instance with this list runs, so what is in its cache folder stays.
    fs::create_directories(ListCache(folder) / "北海道.dat");
    int error = 0;
    // Both levels are locked, the cache folder and the list's folder in it, and the locks are kept
    // in variables so that they are held while the store runs.
    const std::unique_ptr<CacheFolderLock> otherCache = CacheFolderLock::Acquire(folder.Cache(), error);
    const std::unique_ptr<CacheFolderLock> otherList = CacheFolderLock::Acquire(ListCache(folder), error);
    SearchProgram store(recorder, folder.Path().string());
    // The split ends at the first file it cannot make, so 東京都 is neither named nor indexed.
    EXPECT_EQ(U(store.SplitByPrefecture()), "北海道\n");
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].Text, "ファイル \"" + (ListCache(folder) / "北海道.dat").string() +
                                              "\" を作成できません。指定されたパスはフォルダーです。\n\n"
                                              "例外（EFCreateError）が発生したため、アプリケーションを終了します！");
    EXPECT_EQ(IndexLines(store), std::vector<std::string>{"0600001,0600001,北海道"});
}

// Several processes split one list whose prefectures come back again and again into one cache
// folder at the same time; each must find every record exactly once.
TEST_F(SplitTest, ProcessesSharingTheCacheAnswerAsIfAlone) {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> expected;
    for (int group = 0; group < 40; ++group) {
        // The two prefectures take turns, so each has twenty separate groups that must all end up
        // in its one file.
        const std::string prefecture = group % 2 == 0 ? "東京都" : "大阪府";
        for (int record = 0; record < 5; ++record) {
            // Each code occurs once, as the record number stays below ten: group 3, record 4 gives
            // 1000034, and the last is 1000394.
            const std::string code = std::to_string(1000000 + group * 10 + record);
            const std::string name = "社" + std::to_string(group * 10 + record);
            lines.push_back(ListRecord(prefecture, "区", "町", "", name, code));
            expected.emplace_back(code, prefecture + "区町　" + name);
        }
    }
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += CodePage::Utf8ToAnsi(line) + "\r\n";
    }
    WriteBytes(folder.Data() / "JIGYOSYO.CSV", bytes);

    std::vector<pid_t> children;
    for (int process = 0; process < 6; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child works on copies of the folder object and the recorder, so its findings reach
        // the parent only as an exit status. It must leave through _exit; returning would run the
        // rest of the test program in each child as well.
        if (child == 0) {
            int wrong = 0;
            for (int round = 0; round < 5; ++round) {
                // Each round builds and ends a store, so processes can be removing the cache while
                // others start on it.
                SearchProgram store(recorder, folder.Path().string());
                store.SplitByPrefecture();
                for (const auto& [code, record] : expected) {
                    wrong += U(store.SearchByPostalCode(code)) == record ? 0 : 1;
                }
            }
            ::_exit(wrong == 0 && recorder.Reports().empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process found wrong records";
    }
    // Checked after every child has ended: the last one to leave must have removed the folder.
    EXPECT_FALSE(fs::exists(folder.Cache()));
}

// A cache folder left by a killed run, temporary file and all, is reused and cleared of it.
TEST_F(SplitTest, TemporaryFileLeftByAKilledRunIsCleared) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005")});
    fs::create_directories(ListCache(folder));
    WriteBytes(ListCache(folder) / "東京都.dat.tmp.00000000000000ff", "half written");
    // Dated an hour back, so the file is old as a killed run's would be and not one just being
    // written.
    fs::last_write_time(ListCache(folder) / "東京都.dat.tmp.00000000000000ff",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    SearchProgram store(recorder, folder.Path().string());
    store.SplitByPrefecture();
    EXPECT_TRUE(recorder.Reports().empty());
    EXPECT_FALSE(fs::exists(ListCache(folder) / "東京都.dat.tmp.00000000000000ff"));
    EXPECT_EQ(CacheFile(folder, "東京都"), "1000005,千代田区,丸の内　乙\r\n");
}

TEST_F(SplitTest, ExistingCacheFilesAreOverwrittenAndTheFirstEmptyNameIsNotListed) {
    folder.WriteList({
        ListRecord("", "市", "町", "", "甲", "0000001"),
        ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005"),
    });
    fs::create_directories(ListCache(folder));
    WriteBytes(ListCache(folder) / "東京都.dat", "old content\r\n");
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(U(store.SplitByPrefecture()), "東京都\n");
    // The nameless prefecture has an index line and a file like the other, but the returned names
    // leave it out. Its code keeps its leading zeros, being handled as text.
    EXPECT_EQ(IndexLines(store), (std::vector<std::string>{"0000001,0000001,", "1000005,1000005,東京都"}));
    EXPECT_EQ(CacheFile(folder, "東京都"), "1000005,千代田区,丸の内　乙\r\n");
    EXPECT_EQ(CacheFile(folder, ""), "0000001,市,町　甲\r\n");
}

// An instance killed after its split leaves its cache behind. The next start, with a list that
// lacks one of its prefectures, neither answers from the old file nor keeps it.
TEST_F(SplitTest, CacheOfAKilledInstanceNeverAnswers) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005"),
                      ListRecord("大阪府", "大阪市北区", "梅田", "", "丙", "5300001")});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child leaves while this store still exists, so its destructor does not run and the
        // cache stays on disk as after a kill.
        SearchProgram killed(recorder, folder.Path().string());
        killed.SplitByPrefecture();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Taken before the list is replaced, because ListCache answers for the list as it is at the
    // time of the call.
    const fs::path left = ListCache(folder);
    ASSERT_TRUE(fs::exists(left / "東京都.dat"));
    folder.WriteList({ListRecord("大阪府", "大阪市北区", "梅田", "", "丙", "5300001")});
    SearchProgram store(recorder, folder.Path().string());
    EXPECT_EQ(U(store.SplitByPrefecture()), "大阪府\n");
    EXPECT_EQ(U(store.GetCities(A("東京都"))), "");
    EXPECT_EQ(store.SearchByPostalCode("1000005"), SearchProgram::NoMatch);
    // The old list's folder is gone while the new store is still running, so it was not left for
    // the end to clear.
    EXPECT_FALSE(fs::exists(left));
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Cache())) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{ListCache(folder).filename().string(), "大阪府.dat"}));
    EXPECT_TRUE(recorder.Reports().empty());
}

// An instance that starts after the list was replaced splits the new list beside the old one's
// cache, which the instance already running goes on answering from; both are removed at the end.
TEST_F(SplitTest, InstancesWithDifferentListsShareNoFile) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "旧", "1000005")});
    auto running = std::make_unique<SearchProgram>(recorder, folder.Path().string());
    running->SplitByPrefecture();
    const fs::path replacement = folder.Path() / "new.csv";
    WriteBytes(replacement, CodePage::Utf8ToAnsi(ListRecord("東京都", "港区", "芝", "", "新", "1050014")) + "\r\n");
    // The rename puts the new list in place in one step, as another file, and does not change the
    // bytes of the old one.
    fs::rename(replacement, folder.List());
    {
        SearchProgram started(recorder, folder.Path().string());
        EXPECT_EQ(U(started.SplitByPrefecture()), "東京都\n");
        EXPECT_EQ(U(started.GetCities(A("東京都"))), "港区\n");
        // Different lists have different folders, so both can hold a 東京都.dat; the running store
        // keeps finding 千代田区 in its own and knows nothing of 1050014.
        EXPECT_NE(started.ListCacheFolderPath(), running->ListCacheFolderPath());
        EXPECT_EQ(U(running->GetCities(A("東京都"))), "千代田区\n");
        EXPECT_EQ(U(running->SearchByPostalCode("1000005")), "東京都千代田区丸の内　旧");
        EXPECT_EQ(running->SearchByPostalCode("1050014"), SearchProgram::NoMatch);
    }
    // The newer instance has ended by now, and its end took nothing away from the older one's
    // folder.
    EXPECT_EQ(U(running->GetCities(A("東京都"))), "千代田区\n");
    running.reset();
    EXPECT_FALSE(fs::exists(folder.Cache()));
    EXPECT_TRUE(recorder.Reports().empty());
}

// At start, the cache folders of lists that no living instance holds are cleared; the one another
// instance holds stays whole, and so does anything a link in the cache folder points to.
TEST_F(SplitTest, StaleCacheFoldersAreClearedAtStart) {
    folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "", "乙", "1000005")});
    const fs::path outside = folder.Path() / "outside";
    fs::create_directories(outside);
    WriteBytes(outside / "keep.txt", "keep");
    // The store's own folder gets three neighbours: one with no lock on it, one that the test
    // locks below, and a link to a folder outside.
    fs::create_directories(folder.Cache() / "list-stale");
    WriteBytes(folder.Cache() / "list-stale" / "東京都.dat", "1,stale,x\r\n");
    fs::create_directories(folder.Cache() / "list-held");
    WriteBytes(folder.Cache() / "list-held" / "東京都.dat", "1,held,x\r\n");
    fs::create_directory_symlink(outside, folder.Cache() / "list-link");
    int error = 0;
    // Locks the cache folder and one list's folder. Both locks outlast the store, so its end must
    // spare list-held just as its start does.
    const auto otherCache = CacheFolderLock::Acquire(folder.Cache().string(), error);
    const auto otherList = CacheFolderLock::Acquire((folder.Cache() / "list-held").string(), error);
    {
        SearchProgram store(recorder, folder.Path().string());
        store.SplitByPrefecture();
        EXPECT_FALSE(fs::exists(folder.Cache() / "list-stale"));
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder.Cache() / "list-link")));
        EXPECT_EQ(ReadBytes(folder.Cache() / "list-held" / "東京都.dat"), "1,held,x\r\n");
    }
    EXPECT_EQ(ReadBytes(folder.Cache() / "list-held" / "東京都.dat"), "1,held,x\r\n");
    EXPECT_EQ(ReadBytes(outside / "keep.txt"), "keep");
}

} // namespace
