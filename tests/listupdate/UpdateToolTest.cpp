/*
 * Runs the command-line tool as a separate process on temporary folders and checks its exit
 * status, its messages and the bytes it leaves on disk. UpdateToolTest prepares a current list and
 * a ZIP with a newer one; the fixtures derived from it add refused files, other folder names and
 * the list of ordinary codes. Expected texts are written out in full where possible, so a change
 * of wording in the tool has to be made here too. For downloads a LocalHttpServer in this process
 * answers the tool, and the signal tests first wait for a sign that the tool is at work.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <grp.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

#include "listupdate/AboutText.h"
#include "listupdate/Download.h"
#include "listupdate/ListReplacement.h"
#include "support/LocalHttpServer.h"
#include "support/SmallLists.h"
#include "support/ToolProcess.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Shares 株式会社Ａ with SmallList(), while 株式会社Ｚ is missing there. The step from this list to
// SmallList() is the source of the counts in Summary, so a change to either list changes those
// texts as well.
const std::string CurrentList = ListBytes({Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001"),
                                           Record("東京都", "中央区", "銀座", "１丁目", "株式会社Ｚ", "1040061")});
// Ends its lines with LF alone. The tests expect the updated file to keep its first line and these
// line ends, with the data line replaced.
const std::string About = "Version 5.0.0\nデータ：同梱の見本\n";

// An application folder with a current list and about.dat, and a new edition as a ZIP beside it.
class UpdateToolTest : public testing::Test {
protected:
    void SetUp() override {
        WriteBytes(folder_.Data() / "JIGYOSYO.CSV", CurrentList);
        WriteBytes(folder_.Data() / "about.dat", About);
        // The time of the ZIP entry is what gives the edition its date: 26 May 2026 here comes
        // back as 2026年5月26日版 in Summary and in about.dat.
        zip_ = BuildZip(folder_.Path() / "jigyosyo.zip", {{"JIGYOSYO.CSV", SmallList(), LocalNoon(2026, 5, 26)}});
        // The tool inherits this environment, and a proxy named in it could take the requests
        // meant for the local server.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }
    // Puts --dir and the application folder before the test's own arguments, so a global option
    // such as --json still stands ahead of the command. The folder named is the one above the data
    // folder, not the data folder itself.
    ToolResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        return RunTool(arguments);
    }
    std::string ZipPath() const { return (folder_.Path() / "jigyosyo.zip").string(); }
    std::string List() const { return ReadBytes(folder_.Data() / "JIGYOSYO.CSV"); }

    TempFolder folder_;
    // The same bytes as the file at ZipPath(), kept in memory as the body of the server's answers.
    std::string zip_;
};

// From CurrentList to SmallList(): 株式会社Ｂ and 株式会社Ｃ are added, 株式会社Ｚ is removed and 株式会社Ａ stays, so
// 2 - 1 + 2 = 3 records.
const std::string Summary =
    "データ：日本郵便 2026年5月26日版（3件）\n"
    "現在 2 件 → 新しいデータ 3 件: 追加 2 件、削除 1 件、変更 0 件、番号の変更 0 件、変わらず 1 件\n"
    "(current 2, new 3: added 2, removed 1, changed 0, moved 0, unchanged 1)\n";

TEST_F(UpdateToolTest, UpdateFromAZipPrintsTheSummaryAndReplacesTheList) {
    const ToolResult result = Run({"update", ZipPath()});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, Summary);
    EXPECT_EQ(List(), SmallList());
    EXPECT_EQ(ReadBytes(folder_.Data() / "JIGYOSYO.previous.CSV"), CurrentList);
    // The data line is written in code page 932, whatever the encoding of the line it replaces,
    // and the mark of the new list follows it.
    EXPECT_EQ(ReadBytes(folder_.Data() / "about.dat"),
              "Version 5.0.0\n" + CodePage::Utf8ToAnsi("データ：日本郵便 2026年5月26日版（3件）") + "\n" +
                  ListMark(SmallList()) + "\n");
    EXPECT_FALSE(fs::exists(folder_.Cache()));
}

// A plain CSV file carries no edition: it is put in place only with the date stated, never one
// taken from its file's time.
TEST_F(UpdateToolTest, APlainCsvIsPutInPlaceOnlyWithTheDateStated) {
    const fs::path source = folder_.Path() / "new.csv";
    WriteBytes(source, SmallList());
    // One run without a date and one with a thirteenth month: both must be refused with the
    // expected form of the date, and the list is read back after each, so that a refusal which
    // still wrote something shows up.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"update", source.string()}, {"update", "--date", "2026-13-01", source.string()}}) {
        const ToolResult refused = Run(arguments);
        EXPECT_EQ(refused.Status, 2);
        EXPECT_NE(refused.Err.find("YYYY-MM-DD"), std::string::npos) << refused.Err;
        EXPECT_EQ(List(), CurrentList);
    }
    const ToolResult dated = Run({"update", "--date", "2026-05-26", source.string()});
    EXPECT_EQ(dated.Status, 0) << dated.Err;
    EXPECT_EQ(dated.Out, Summary);
    EXPECT_EQ(List(), SmallList());
}

// Where there was no list, none is said to be kept; the folder gets an about.dat with the edition.
TEST_F(UpdateToolTest, TellsWhatItDidInAFolderWithoutAList) {
    fs::remove(folder_.Data() / "JIGYOSYO.CSV");
    fs::remove(folder_.Data() / "about.dat");
    const ToolResult result = Run({"update", ZipPath()});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, folder_.Data().string() + "/JIGYOSYO.CSV に新しいデータを置きました。\n(the new list is in place)\n");
    EXPECT_FALSE(fs::exists(folder_.Data() / "JIGYOSYO.previous.CSV"));
    // With no about.dat to start from, the edition is read back through ListReplacement, which
    // shows that the file made by the tool can be understood by the code that uses it.
    EXPECT_EQ(ListReplacement::DataLineInUse(folder_.Data().string()),
              CodePage::Utf8ToAnsi("データ：日本郵便 2026年5月26日版（3件）"));
}

TEST_F(UpdateToolTest, DryRunComparesOnly) {
    const ToolResult text = Run({"update", "--dry-run", ZipPath()});
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out, Summary);
    // The same dry run as JSON. Lists become arrays, so the count of added records is the size of
    // the array, and names come out as UTF-8 although the list holds code page 932.
    const ToolResult json = Run({"--json", "update", "--dry-run", ZipPath()});
    const nlohmann::json object = nlohmann::json::parse(json.Out);
    EXPECT_EQ(object["added"].size(), 2u);
    EXPECT_EQ(object["removed"][0]["name"], "株式会社Ｚ");
    EXPECT_EQ(object["replaced"], false);
    // Checked once after both runs, since neither the text form nor the JSON form may touch the
    // list.
    EXPECT_EQ(List(), CurrentList);
}

// A file the update must refuse: Bytes is its whole content and Err the whole of standard error,
// compared for equality, so an extra line in the output fails the case too.
struct RefusedSource {
    const char* Case;
    std::string Bytes;
    std::string Err;
};

// GoogleTest finds this by the type of its argument and uses it to print the parameter. The case's
// name then appears in place of a dump of the structure.
void PrintTo(const RefusedSource& value, std::ostream* out) {
    *out << value.Case;
}

class RefusedSourceTest : public UpdateToolTest, public testing::WithParamInterface<RefusedSource> {};

// Each file gets the name new.csv, even those that begin like a ZIP, so the kind of file has to be
// told from its content. No date is given either: the fault in the content must be reported ahead
// of the missing date.
TEST_P(RefusedSourceTest, EndsWithStatusTwoAndLeavesTheList) {
    const fs::path source = folder_.Path() / "new.csv";
    WriteBytes(source, GetParam().Bytes);
    const ToolResult result = Run({"update", source.string()});
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Err, GetParam().Err);
    EXPECT_EQ(List(), CurrentList);
}

// ZipWithoutCsv is a complete ZIP without entries: the 4 bytes of the end record's signature and
// 18 zero bytes make its full 22. NotAZip has the signature of an entry but nothing usable after
// it. The two UTF-8 cases differ by the byte order mark: without it the encoding itself is
// refused, with it the text is read as UTF-8 and fails at the one character that code page 932
// lacks.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSourceTest,
    testing::Values(
        RefusedSource{"ShortLine", ListBytes({"1,2,3"}), "新しいデータは使えません。1 行目: 項目が 13 個ありません（3 個）。\n"},
        RefusedSource{"ZipWithoutCsv", "PK\x05\x06" + std::string(18, '\0'),
                      "ZIP ファイルの中に CSV ファイルがありません。\n"},
        RefusedSource{"NotAZip", "PK\x03\x04 but nothing after", "ZIP ファイルとして読めません。\n"},
        RefusedSource{"Utf8WithoutMark", Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社Ａ", "1008001") + "\r\n",
                      "新しいデータは使えません。文字コードが UTF-8（BOM なし）のようです。シフト JIS（コードページ 932）の"
                      "ファイルを選んでください。\n"},
        RefusedSource{"CharacterNotInCodePage",
                      "\xEF\xBB\xBF" + Record("東京都", "千代田区", "丸の内", "１丁目", "𠮷田商店", "1008001") + "\r\n",
                      "新しいデータは使えません。1 行目の「𠮷」はシフト JIS で表せません。\n"},
        RefusedSource{"Empty", "", "新しいデータは使えません。データが 1 件もありません。\n"}),
    [](const testing::TestParamInfo<RefusedSource>& info) { return info.param.Case; });

// An application folder under another name, with the new list inside it: the paths are the file
// system's own bytes throughout, and the messages show the folder as it is named.
struct FolderName {
    // Becomes the last part of the test's name, where GoogleTest accepts only ASCII letters,
    // digits and underscores. The Japanese folder name therefore needs a label of its own.
    const char* Case;
    const char* Name;
};

void PrintTo(const FolderName& value, std::ostream* out) {
    *out << value.Case;
}

class FolderNameTest : public UpdateToolTest, public testing::WithParamInterface<FolderName> {};

TEST_P(FolderNameTest, UpdatesFromAndIntoTheFolderAndNamesIt) {
    const fs::path app = folder_.Path() / GetParam().Name;
    // Makes the application folder and its data folder in one call. It lies inside the fixture's
    // temporary folder and goes away with it.
    fs::create_directories(app / "data");
    fs::copy_file(folder_.Data() / "JIGYOSYO.CSV", app / "data" / "JIGYOSYO.CSV");
    // about.dat names the list in use: the update keeps it as that edition and has nothing to say about it.
    WriteBytes(app / "data" / "about.dat",
               CodePage::Utf8ToAnsi("Version 1.0\r\nデータ：日本郵便 2026年4月24日版（2件）\r\n"));
    fs::copy_file(ZipPath(), app / "jigyosyo.zip");
    // Calls RunTool directly, as Run would name the fixture's own folder with --dir.
    const ToolResult result = RunTool({"--dir", app.string(), "update", (app / "jigyosyo.zip").string()});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(ReadBytes(app / "data" / "JIGYOSYO.CSV"), SmallList());
    EXPECT_EQ(ReadBytes(app / "data" / "JIGYOSYO.previous.CSV"), CurrentList);
    const std::string data = (app / "data").string();
    // Equality shows both that the folder's name reaches the message unchanged and that no note
    // about the previous edition comes before it.
    EXPECT_EQ(result.Err, data + "/JIGYOSYO.CSV を置き換えました。以前のデータは " + data +
                              "/JIGYOSYO.previous.CSV にあります。\n(replaced; the previous list is kept as " + data +
                              "/JIGYOSYO.previous.CSV)\n");
}

INSTANTIATE_TEST_SUITE_P(Names, FolderNameTest,
                         testing::Values(FolderName{"Ascii", "app"}, FolderName{"Japanese", "ミルテアのデータ"}),
                         [](const testing::TestParamInfo<FolderName>& info) { return info.param.Case; });

// One record of Osaka in place of two of Tokyo: said plainly, replaced only with --force.
TEST_F(UpdateToolTest, AMuchSmallerListIsReplacedOnlyWithForce) {
    const fs::path source = folder_.Path() / "osaka.csv";
    // One record against two, and none left in 東京都: the warning has to give the counts as well as
    // the prefecture that is missing.
    WriteBytes(source, ListBytes({Record("大阪府", "大阪市北区", "梅田", "１丁目", "株式会社Ｃ", "5308001")}));
    const std::string warning =
        "新しいデータは現在のデータより大幅に少なくなっています（現在 2 件 → 新しいデータ 1 件）。新しいデータには 東京都 "
        "のデータがありません。日本郵便の全国のデータか確かめてください。\n(the new list is much smaller than the current "
        "one or lacks prefectures)\n";
    const ToolResult refused = Run({"update", "--date", "2026-06-01", source.string()});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Err, warning + "置き換えていません。このデータで置き換えるときは --force を付けてください。(not "
                                     "replaced; add --force to replace anyway)\n");
    EXPECT_EQ(List(), CurrentList);
    // A refusal must come before the copy of the old list is made, or a folder whose list never
    // changed would gain a previous one.
    EXPECT_FALSE(fs::exists(folder_.Data() / "JIGYOSYO.previous.CSV"));

    const ToolResult forced = Run({"update", "--force", "--date", "2026-06-01", source.string()});
    EXPECT_EQ(forced.Status, 0) << forced.Err;
    // Only the start is compared: with --force the warning is still given, and the report of the
    // replacement follows it.
    EXPECT_TRUE(forced.Err.starts_with(warning)) << forced.Err;
    EXPECT_EQ(ReadBytes(folder_.Data() / "JIGYOSYO.previous.CSV"), CurrentList);
    EXPECT_EQ(List(), ReadBytes(source));
}

// Three wrong calls: a file that does not exist, no source at all, and two sources at once, a
// download and a ZIP.
TEST_F(UpdateToolTest, RefusesAMissingSourceOrTwo) {
    EXPECT_EQ(Run({"update", (folder_.Path() / "missing.zip").string()}).Status, 2);
    EXPECT_EQ(Run({"update"}).Status, 2);
    EXPECT_EQ(Run({"update", "--download", ZipPath()}).Status, 2);
    EXPECT_EQ(List(), CurrentList);
}

TEST_F(UpdateToolTest, DownloadsFromTheAddressGiven) {
    // Serves the ZIP at a single path and answers 404 elsewhere. The space at the end of the
    // prefix closes the path, so a longer one that merely begins the same way does not match.
    LocalHttpServer server([this](LocalHttpServer&, int socket, const std::string& request) {
        const bool known = request.starts_with("GET /jigyosyo.zip ");
        LocalHttpServer::Send(socket, known ? LocalHttpServer::Answer("200 OK", zip_)
                                            : LocalHttpServer::Answer("404 Not Found", "", "text/plain"));
    });
    const ToolResult missing = Run({"update", "--download", "--url", server.Url("/old.zip")});
    EXPECT_EQ(missing.Status, 2);
    // The message must show the address tried, both when the download starts and in the
    // explanation of the failure, so that the user can compare it with the current one.
    EXPECT_EQ(missing.Err, "取得します (downloading): " + server.Url("/old.zip") +
                               "\nデータを取得できません。サーバーがエラー 404 を返しました。日本郵便のダウンロードのアドレスが"
                               "変わったのかもしれません。日本郵便のサイトで新しいアドレスを確かめて、取得先に指定してください。"
                               "（試したアドレス: " +
                               server.Url("/old.zip") + "）\n");
    EXPECT_EQ(List(), CurrentList);

    // An address given as the source is downloaded, not looked for as a file.
    const ToolResult found = Run({"update", server.Url()});
    EXPECT_EQ(found.Status, 0) << found.Err;
    EXPECT_EQ(found.Out, Summary);
    EXPECT_EQ(List(), SmallList());
}

// Japan Post's list of ordinary codes, in its 15-field form: a ken_all.zip is taken as jigyosyo.zip is,
// and 日本郵便から取得 fetches both lists from addresses side by side.
std::string KenAllBytes(std::initializer_list<const char*> codes) {
    // Each record has 15 fields: the area number, the old code, the code, three of kana, three of
    // names and six flags. The town's name ends in the code, so records of different codes differ
    // and a lookup can be recognised by its town. The same code gives the same bytes in either
    // list and counts as unchanged.
    std::string bytes;
    for (const char* code : codes) {
        bytes += CodePage::Utf8ToAnsi(std::string("13101,\"100  \",\"") + code +
                                      "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"町" + code +
                                      "\",0,0,0,0,0,0") +
                 "\r\n";
    }
    return bytes;
}

class AddressListToolTest : public UpdateToolTest {
protected:
    // The base comes first, since it makes the data folder and the business list that these tests
    // expect to stay. The new list drops 1000001, keeps 1000002 and adds 1000003 and 1000004.
    void SetUp() override {
        UpdateToolTest::SetUp();
        WriteBytes(folder_.Data() / "KEN_ALL.CSV", KenAllBytes({"1000001", "1000002"}));
        kenAllZip_ = BuildZip(folder_.Path() / "ken_all.zip",
                              {{"KEN_ALL.CSV", KenAllBytes({"1000002", "1000003", "1000004"}), LocalNoon(2026, 1, 30)}});
    }
    std::string KenAll() const { return ReadBytes(folder_.Data() / "KEN_ALL.CSV"); }
    std::string Data() const { return folder_.Data().string(); }

    std::string kenAllZip_;
};

// The counts follow from the two lists in SetUp: two added, one removed, and three records with a
// code each.
const std::string KenAllSummary = "地域の郵便番号：追加 2、削除 1、変更 0（全 3 件、3 番号）\n"
                                  "(ordinary codes: added 2, removed 1, changed 0, 3 records, 3 codes)\n";

TEST_F(AddressListToolTest, UpdateFromKenAllZipReplacesTheOrdinaryList) {
    const ToolResult result = Run({"update", (folder_.Path() / "ken_all.zip").string()});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, KenAllSummary);
    // The list replaced carries no date: it is not kept as an edition, and the update says how to.
    const std::string notKept = "置き換える前のデータ（" + Data() +
                                "/KEN_ALL.previous.CSV）は履歴に記録できませんでした。データの版の日付がわかりません。"
                                "日本郵便の ZIP ファイルのまま追加するか、版の日付を指定してください（miltea-lookup "
                                "history add --date YYYY-MM-DD）。\n";
    EXPECT_EQ(result.Err, notKept + Data() + "/KEN_ALL.CSV を置き換えました。以前のデータは " + Data() +
                              "/KEN_ALL.previous.CSV にあります。\n(replaced; the previous list is kept as " + Data() +
                              "/KEN_ALL.previous.CSV)\n");
    EXPECT_EQ(KenAll(), KenAllBytes({"1000002", "1000003", "1000004"}));
    // The kind of list is told from the ZIP, so an update of the ordinary codes must leave the
    // business list as it was.
    EXPECT_EQ(List(), CurrentList);

    // Looks up a code that only the new list has, in a new process: this shows that the replaced
    // file is read by a lookup and not merely in place.
    const ToolResult area = Run({"area", "1000004"});
    EXPECT_EQ(area.Status, 0) << area.Err;
    EXPECT_NE(area.Out.find("町1000004"), std::string::npos) << area.Out;
}

// A second update from the same ZIP, of either list, says so and leaves every file as the first left
// it: the copy of the list before the first update stays the previous one.
TEST_F(AddressListToolTest, AnUpdateToTheSameContentChangesNothing) {
    const fs::path data = folder_.Data();
    for (const auto& [zip, list, previous] :
         {std::tuple{ZipPath(), "JIGYOSYO.CSV", "JIGYOSYO.previous.CSV"},
          std::tuple{(folder_.Path() / "ken_all.zip").string(), "KEN_ALL.CSV", "KEN_ALL.previous.CSV"}}) {
        SCOPED_TRACE(list);
        // An assertion that ends the test, because without a first update there is nothing for the
        // second one to repeat.
        ASSERT_EQ(Run({"update", zip}).Status, 0);
        std::map<std::string, std::string> before;
        // Records every path below the data folder with its content. Folders get an empty text, so
        // one that appears or disappears also makes the two maps differ.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
            before[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "";
        }
        // Taken after the first update. If the second run copied the list again, the previous file
        // would hold the new list and the one from before the first update would be lost.
        const std::string previousBytes = ReadBytes(data / previous);

        const ToolResult again = Run({"update", zip});
        EXPECT_EQ(again.Status, 0) << again.Err;
        EXPECT_NE(again.Err.find("同じ内容です。置き換えませんでした。"), std::string::npos) << again.Err;
        // The two messages share their beginning, but 置き換えませんでした does not contain 置き換えました, so this
        // search finds just a claim that the list was replaced.
        EXPECT_EQ(again.Err.find("置き換えました"), std::string::npos) << again.Err;
        std::map<std::string, std::string> after;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data)) {
            after[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "";
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(ReadBytes(data / previous), previousBytes);

        // A third run, this time as JSON. It tells an update that was not needed from a dry run by
        // same_content, as replaced is false in both.
        const nlohmann::json json = nlohmann::json::parse(Run({"--json", "update", zip}).Out);
        EXPECT_EQ(json["replaced"], false);
        EXPECT_EQ(json["same_content"], true);
    }
}

TEST_F(AddressListToolTest, DownloadFetchesBothListsAndSaysWhichWasUpdated) {
    // Atomic because Run blocks this thread until the tool ends, so the handler reads the flag on
    // another one. Declared before the server, it also outlives the handler that refers to it.
    std::atomic<bool> kenAllThere = true;
    LocalHttpServer server([&](LocalHttpServer&, int socket, const std::string& request) {
        std::string answer = LocalHttpServer::Answer("404 Not Found", "", "text/plain");
        if (request.starts_with("GET /download/office/zip/jigyosyo.zip ")) {
            answer = LocalHttpServer::Answer("200 OK", zip_);
        } else if (kenAllThere && request.starts_with("GET /download/kogaki/zip/ken_all.zip ")) {
            answer = LocalHttpServer::Answer("200 OK", kenAllZip_);
        }
        LocalHttpServer::Send(socket, answer);
    });
    const std::string business = server.Url("/download/office/zip/jigyosyo.zip");
    // Never passed to the tool, which is given the business address alone and has to derive this
    // one from it.
    const std::string ordinary = server.Url("/download/kogaki/zip/ken_all.zip");

    // The business list is fetched and put in place first. When the second download fails, that
    // list stays updated and the status is still 2, so a caller cannot take half an update for a
    // whole one.
    kenAllThere = false;
    const ToolResult failed = Run({"update", "--download", "--url", business});
    EXPECT_EQ(failed.Status, 2);
    EXPECT_EQ(List(), SmallList());
    EXPECT_EQ(KenAll(), KenAllBytes({"1000001", "1000002"}));
    const std::string failure = "取得します (downloading): " + ordinary +
                                "\nデータを取得できません。サーバーがエラー 404 を返しました。" + "日本郵便のダウンロードのアドレスが"
                                "変わったのかもしれません。日本郵便のサイトで新しいアドレスを確かめて、取得先に指定してください。"
                                "（試したアドレス: " + ordinary + "）\n地域の郵便番号のデータ（KEN_ALL）は更新できませんでした。"
                                "事業所の郵便番号のデータは更新しました。(the business list was updated)\n"
                                "(the ordinary codes' list was not updated)\n";
    // Compares the end only, as the messages about the business list come before this part.
    EXPECT_TRUE(failed.Err.ends_with(failure)) << failed.Err;

    kenAllThere = true;
    // The business list already has this content from the run before, which must not keep the
    // ordinary list from being updated.
    const ToolResult both = Run({"update", "--download", "--url", business});
    EXPECT_EQ(both.Status, 0) << both.Err;
    EXPECT_TRUE(both.Out.ends_with(KenAllSummary)) << both.Out;
    EXPECT_EQ(KenAll(), KenAllBytes({"1000002", "1000003", "1000004"}));
}

// `count` codes of one prefecture from `first` on, in KEN_ALL.CSV's form.
std::string KenAllCodes(const std::string& prefecture, int first, int count) {
    // For example, 東京都 from 1000001 with a count of 3 gives the codes 1000001 to 1000003. The area
    // number stays 13101 for any prefecture: these cases differ in the prefecture's name.
    std::string bytes;
    for (int code = first; code < first + count; ++code) {
        const std::string digits = std::to_string(code);
        bytes += CodePage::Utf8ToAnsi("13101,\"100  \",\"" + digits + "\",\"ｶﾅ\",\"ｶﾅ\",\"ｶﾅ\",\"" + prefecture +
                                      "\",\"市\",\"町" + digits + "\",0,0,0,0,0,0") +
                 "\r\n";
    }
    return bytes;
}

// One step from Current to New. Replaced decides the expected status, the list found afterwards
// and whether a previous copy exists; Warning can be set in either outcome, since --force replaces
// the list but does not silence it.
struct SmallerKenAll {
    const char* Case;
    std::string Current;
    std::string New;
    bool Force;
    std::string Warning; // empty: none, and the list is replaced without being asked
    bool Replaced;
};

void PrintTo(const SmallerKenAll& value, std::ostream* out) {
    *out << value.Case;
}

class SmallerKenAllTest : public UpdateToolTest, public testing::WithParamInterface<SmallerKenAll> {};

// A list of ordinary codes much smaller than the one in use, or lacking a prefecture of it, is held
// to the business list's rule: said with its counts, put in place only with --force.
TEST_P(SmallerKenAllTest, IsReplacedOnlyWithForce) {
    const SmallerKenAll& c = GetParam();
    WriteBytes(folder_.Data() / "KEN_ALL.CSV", c.Current);
    // Both lists are plain ones, dated as stated: the one in use kept as an earlier edition first.
    ASSERT_EQ(Run({"history", "add", "--date", "2026-04-01", (folder_.Data() / "KEN_ALL.CSV").string()}).Status, 0);
    const fs::path source = folder_.Path() / "KEN_ALL.CSV";
    WriteBytes(source, c.New);
    std::vector<std::string> arguments = {"update", "--date", "2026-05-01", source.string()};
    if (c.Force) {
        // Goes directly after the command word, ahead of --date and the file.
        arguments.insert(arguments.begin() + 1, "--force");
    }
    const ToolResult result = Run(arguments);
    EXPECT_EQ(result.Status, c.Replaced ? 0 : 2) << result.Err;
    const std::string warning =
        c.Warning.empty() ? ""
                          : c.Warning + "\n(the new list is much smaller than the current one or lacks prefectures)\n";
    if (c.Replaced) {
        // The replacement's report must follow the warning at once. That holds because the list in
        // use was added to the history above; otherwise a note that it could not be kept would
        // stand between them.
        EXPECT_TRUE(result.Err.starts_with(warning + folder_.Data().string() + "/KEN_ALL.CSV を置き換えました。"))
            << result.Err;
    } else {
        EXPECT_EQ(result.Err, warning +
                                  "置き換えていません。このデータで置き換えるときは --force を付けてください。(not "
                                  "replaced; add --force to replace anyway)\n");
    }
    // Compares whole contents, so a refused list must leave the old bytes and an accepted one must
    // arrive complete.
    EXPECT_EQ(ReadBytes(folder_.Data() / "KEN_ALL.CSV"), c.Replaced ? c.New : c.Current);
    EXPECT_EQ(fs::exists(folder_.Data() / "KEN_ALL.previous.CSV"), c.Replaced);
    EXPECT_EQ(List(), CurrentList);
}

const std::string MuchSmallerWarning = "新しいデータは現在のデータより大幅に少なくなっています（現在 20 件 → "
                                       "新しいデータ 18 件）。日本郵便の全国のデータか確かめてください。";

// Going from 20 to 18 codes loses a tenth and is held back, while 20 to 19 loses a twentieth and
// passes without a word. LacksAPrefecture has 3 codes on both sides: there the loss of 大阪府 alone
// is the reason, and the warning gives no counts. NineteenOfTwenty starts at 1000002, so the code
// dropped is the first one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmallerKenAllTest,
    testing::Values(
        SmallerKenAll{"MuchSmaller", KenAllCodes("東京都", 1000001, 20), KenAllCodes("東京都", 1000001, 18), false,
                      MuchSmallerWarning, false},
        SmallerKenAll{"LacksAPrefecture", KenAllCodes("東京都", 1000001, 2) + KenAllCodes("大阪府", 5300001, 1),
                      KenAllCodes("東京都", 1000001, 3), false,
                      "新しいデータは現在のデータより少なくなっています。新しいデータには 大阪府 のデータがありません。"
                      "日本郵便の全国のデータか確かめてください。",
                      false},
        SmallerKenAll{"MuchSmallerWithForce", KenAllCodes("東京都", 1000001, 20), KenAllCodes("東京都", 1000001, 18),
                      true, MuchSmallerWarning, true},
        SmallerKenAll{"NineteenOfTwenty", KenAllCodes("東京都", 1000001, 20), KenAllCodes("東京都", 1000002, 19), false,
                      "", true}),
    [](const testing::TestParamInfo<SmallerKenAll>& info) { return info.param.Case; });

TEST(DownloadAddressTest, TheOrdinaryListLiesBesideTheBusinessList) {
    EXPECT_EQ(Download::AddressListAddress(Download::JapanPostAddress), Download::JapanPostAddressListAddress);
    // A mirror keeps its host, port and leading folders; just office becomes kogaki and the file
    // name changes.
    EXPECT_EQ(Download::AddressListAddress("http://127.0.0.1:8080/mirror/office/zip/jigyosyo.zip"),
              "http://127.0.0.1:8080/mirror/kogaki/zip/ken_all.zip");
    EXPECT_EQ(Download::AddressListAddress("https://example.jp/jigyosyo.zip"), "");
}

// libcurl is loaded by the download helper only: a lookup, and the tool's own start, go without it.
TEST(ToolLibrariesTest, TheToolDoesNotLoadLibcurl) {
    ::setenv("LD_DEBUG", "libs", 1);
    // With LD_DEBUG=libs the glibc loader writes its search for each library to standard error.
    // The variable is set for this run alone, as it would fill the messages other tests compare.
    const ToolResult result = RunTool({"--help"});
    ::unsetenv("LD_DEBUG");
    // Proves that the loader's report is there at all. Without this check, the missing libcurl
    // below would also be found in an empty output.
    EXPECT_NE(result.Err.find("find library=libstdc++"), std::string::npos) << "the loader did not report";
    EXPECT_EQ(result.Err.find("libcurl"), std::string::npos);
}

TEST_F(UpdateToolTest, ASignalCancelsTheDownloadAndChangesNothing) {
    // Promises 1000000 bytes and sends 10 every 20 ms, which would take over half an hour, so the
    // download is sure to be unfinished when the signal comes. The loop ends when the tool closes
    // the connection or the server is being stopped.
    LocalHttpServer server([](LocalHttpServer& server, int socket, const std::string&) {
        LocalHttpServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
        while (!server.Stopping() && LocalHttpServer::Send(socket, std::string(10, 'x'))) {
            std::this_thread::sleep_for(20ms);
        }
    });
    RunningTool tool({"--dir", folder_.Path().string(), "update", "--download", "--url", server.Url()});
    // Waits up to 250 times 20 ms, five seconds, for the first request. A signal sent before it
    // would test the start of the tool and not the download.
    for (int wait = 0; wait < 250 && server.Requests() == 0; ++wait) {
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(100ms);
    tool.Signal(SIGINT);
    // 128 plus the signal's number is the status a shell reports for a program ended by a signal,
    // 130 for SIGINT.
    EXPECT_EQ(tool.Wait(), 128 + SIGINT);
    EXPECT_EQ(List(), CurrentList);
}

// A list long enough that checking it takes a good part of a second.
std::string LongList(int records) {
    // The codes count up from 1000000, so 300000 records end at 1299999: all have seven digits and
    // no two records are the same.
    std::string bytes;
    for (int i = 0; i < records; ++i) {
        bytes += CodePage::Utf8ToAnsi(Record("東京都", "千代田区", "丸の内", "１丁目", "株式会社" + std::to_string(i),
                                             std::to_string(1000000 + i))) +
                 "\r\n";
    }
    return bytes;
}

TEST_F(UpdateToolTest, ASignalWhileTheListIsCheckedSaysSoAndChangesNothing) {
    const fs::path source = folder_.Path() / "long.csv";
    WriteBytes(source, LongList(300000));
    const fs::path errors = folder_.Path() / "errors.txt";
    // Standard error goes to a file, which is read after the tool has ended.
    RunningTool tool({"--dir", folder_.Path().string(), "update", source.string()}, errors.string());
    // Sent as soon as the tool takes it: reading and checking the list take far longer than that.
    ASSERT_TRUE(tool.WaitUntilCatching(SIGTERM));
    // Were this sent before the tool catches it, the default action would end the process with the
    // same status 143 but without the message checked below. A run that got through the list
    // uncancelled would end with 2, as no date is given.
    tool.Signal(SIGTERM);
    EXPECT_EQ(tool.Wait(), 128 + SIGTERM);
    EXPECT_EQ(ReadBytes(errors), "更新を中止しました。データは変わっていません。(update cancelled; nothing was changed)\n");
    EXPECT_EQ(List(), CurrentList);
    EXPECT_FALSE(fs::exists(folder_.Data() / "JIGYOSYO.previous.CSV"));
}

// miltea-lookup run as an ordinary user (nobody when this is root) with its per-user folders under
// `home`: its exit status and standard error. Nothing when no ordinary user can be taken.
std::optional<ToolResult> RunAsOrdinaryUser(const std::vector<std::string>& arguments, const fs::path& home) {
    // Only root can become another user. For anyone else this stays null, and the child runs as
    // the user it already is.
    const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::getuid() == 0 && (nobody == nullptr || nobody->pw_uid == 0)) {
        return std::nullopt;
    }
    int errors[2];
    if (::pipe(errors) != 0) {
        return std::nullopt;
    }
    // Opened while this process may still read it: the build folder may lie in a folder the
    // ordinary user cannot enter (a checkout in a private temporary folder), and the program is
    // run from what was opened.
    const int tool = ::open(MILTEA_LOOKUP_PATH, O_RDONLY | O_CLOEXEC);
    if (tool < 0) {
        ::close(errors[0]);
        ::close(errors[1]);
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(errors[0]);
        // The order matters: the extra groups and the group go first, because after the change of
        // user the process no longer has the right to change them. Setting the real, effective and
        // saved ids together leaves no way back to root. If any step fails the child ends with 126
        // and the tool is not run.
        if (nobody && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
                       ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)) {
            ::_exit(126);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::dup2(errors[1], STDERR_FILENO);
        // The exec call takes pointers to char that are not const, hence the casts. They point
        // into the caller's strings, which stay alive until the program is replaced.
        std::vector<char*> argv{const_cast<char*>(MILTEA_LOOKUP_PATH)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::fexecve(tool, argv.data(), environ);
        ::_exit(127);
    }
    ::close(tool);
    ::close(errors[1]);
    ToolResult result;
    char buffer[4096];
    // The end of the data comes when the last write end is closed, so the parent's own had to be
    // closed first or this would wait forever. Reading comes before waitpid because a child that
    // fills the pipe would otherwise block while the parent waits for it.
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
        result.Err.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(errors[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.Status = ShellStatus(status);
    return result;
}

// A folder named with --dir that cannot be written is updated or the update fails; the user's own
// data folder, which later runs without --dir would read, is left alone.
TEST_F(UpdateToolTest, ANamedFolderThatCannotBeWrittenFailsAndNothingElseIsWritten) {
    const fs::path home = folder_.Path() / "home";
    fs::create_directory(home);
    // The ordinary user's home is theirs; run by an ordinary user, it is already.
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0) << "cannot hand the home folder to nobody";
    }
    const auto readable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    // The ordinary user must be able to enter the folder and read the list and the ZIP, so that
    // the update gets as far as writing and fails there.
    fs::permissions(folder_.Path(), readable | fs::perms::owner_write);
    // No write permission even for the owner: when the tests are run by an ordinary user, the tool
    // runs as the owner of this folder.
    fs::permissions(folder_.Data(), readable);
    fs::permissions(ZipPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::optional<ToolResult> result = RunAsOrdinaryUser({"--dir", folder_.Path().string(), "update", ZipPath()}, home);
    // Given back before the first assertion that can end the test, so that the temporary folder
    // can be emptied in every case.
    fs::permissions(folder_.Data(), fs::perms::owner_all);
    ASSERT_TRUE(result) << "no ordinary user to run as";
    EXPECT_EQ(result->Status, 2) << result->Err;
    // The new list is first written under a name of its own beside the old one, which is where the
    // missing permission shows. The end of that name varies, so the message is checked in two
    // parts around it.
    EXPECT_NE(result->Err.find("データを置き換えられません。ファイル " + folder_.Data().string() + "/JIGYOSYO.CSV.new."),
              std::string::npos)
        << result->Err;
    EXPECT_NE(result->Err.find("を作成できません。アクセスが拒否されました。"), std::string::npos) << result->Err;
    EXPECT_EQ(List(), CurrentList);
    EXPECT_FALSE(fs::exists(home / "share" / "miltea")) << "the user's folder was written";
}

TEST(DiffToolTest, PrintsTheComparisonAsTextOrJson) {
    // The comparison takes its two files by path and needs no application folder, so the fixture
    // is not used here.
    TempFolder folder;
    WriteBytes(folder.Path() / "old.csv", CurrentList);
    BuildZip(folder.Path() / "new.zip", {{"JIGYOSYO.CSV", SmallList(), 0}});
    const std::vector<std::string> lists{(folder.Path() / "old.csv").string(), (folder.Path() / "new.zip").string()};

    const ToolResult text = RunTool({"diff", lists[0], lists[1]});
    EXPECT_EQ(text.Status, 0) << text.Err;
    // Each record's line has the code, name, address, post office and a number, separated by tabs.
    // The order of the two files decides the signs: what only the second has is marked with a
    // plus, what only the first has with a minus.
    EXPECT_EQ(text.Out,
              "古いデータ 2 件 → 新しいデータ 3 件: 追加 2 件、削除 1 件、変更 0 件、番号の変更 0 件、変わらず 1 件\n"
              "(old 2, new 3: added 2, removed 1, changed 0, moved 0, unchanged 1)\n"
              "追加 (added) 2\n"
              "+ 1048001\t株式会社Ｂ\t東京都中央区銀座２丁目\t銀座\t0\n"
              "+ 5308001\t株式会社Ｃ\t大阪府大阪市北区梅田１丁目\t銀座\t0\n"
              "削除 (removed) 1\n"
              "- 1040061\t株式会社Ｚ\t東京都中央区銀座１丁目\t銀座\t0\n"
              "変更 (changed) 0\n"
              "番号の変更 (moved) 0\n");

    const ToolResult json = RunTool({"--json", "diff", lists[0], lists[1]});
    const nlohmann::json object = nlohmann::json::parse(json.Out);
    EXPECT_EQ(object["old"], 2);
    EXPECT_EQ(object["new"], 3);
    EXPECT_EQ(object["unchanged"], 1);
    EXPECT_EQ(object["added"][1]["prefecture"], "大阪府");
    // Lines are counted from 1 in the file the record comes from: 株式会社Ｃ is the third line of the
    // new list, though it is the second record added.
    EXPECT_EQ(object["added"][1]["line"], 3);

    EXPECT_EQ(RunTool({"diff", lists[0], (folder.Path() / "missing.csv").string()}).Status, 2);
    // With neither file there, the message names the first one, the one read first.
    const ToolResult neither =
        RunTool({"diff", (folder.Path() / "first.csv").string(), (folder.Path() / "second.csv").string()});
    EXPECT_EQ(neither.Status, 2);
    EXPECT_NE(neither.Err.find("first.csv"), std::string::npos) << neither.Err;
    EXPECT_EQ(neither.Err.find("second.csv"), std::string::npos) << neither.Err;
}

} // namespace
