/*
 * Runs the postal-code tool's check command as a separate process against a small list in a
 * temporary folder, then compares its exit status, standard output, standard error and the files
 * it leaves. The fixture installs the list before each test, and its helpers write an input file
 * and put together the command line. The statuses asserted follow one scheme: 0 when all rows are
 * right, 1 when some are not, 2 when the request is refused. Later tests turn from answers to the
 * file system: refused outputs, kept modes and what a killed run leaves behind.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/CodePage.h"
#include "sheets/SheetFile.h"
#include "support/CompoundFileBuilder.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

// Keeps one temporary folder per test, which serves both as the tool's --dir and as the place for
// inputs and outputs, so tests share no files through it.
class CheckToolTest : public testing::Test {
protected:
    void SetUp() override {
        // The two establishments lie in different prefectures and have different codes. The
        // expected answers below depend on these exact names, addresses and codes.
        folder_.WriteList({ListRecord("北海道", "札幌市中央区", "北四条西", "４丁目１番地", "伊藤組土建　（株）", "0608554"),
                           ListRecord("東京都", "港区", "芝公園", "１－１", "ミルテア株式会社", "1058799")});
    }

    // Takes its arguments by value and puts the folder and subcommand in front, so a test passes
    // only what follows "check".
    ToolResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string(), "check"});
        return RunTool(arguments);
    }

    // Returns the full path, so a call can stand directly inside the argument list given to Run.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ / name;
        WriteBytes(path, bytes);
        return path;
    }

    TempFolder folder_;
};

// Row 1 writes its name and address differently from the list but has the right code. Row 2 is
// blank. Row 3 matches an establishment by name and address but carries another code, so a run
// over this text ends with status 1.
const std::string List = "No,取引先,所在地,〒\r\n"
                         "1,伊藤組土建(株) 御中,札幌市中央区北4条西4-1,0608554\r\n"
                         "\r\n"
                         "3,ﾐﾙﾃｱ,東京都港区芝公園一丁目1番,105-0011\r\n";

TEST_F(CheckToolTest, WritesOneAnswerPerDataRowAndExitsOneWhenSomeAreNotRight) {
    const ToolResult text = Run({Write("list.csv", List)});
    EXPECT_EQ(text.Status, 1) << text.Err;
    // The blank row gets no answer but still counts, so the numbers go from 1 to 3 and keep
    // pointing at the rows of the input.
    EXPECT_EQ(text.Out, "1\tok\t0608554\t100\t事業所名と住所が一致\n"
                        "3\tindividual\t1058799\t100\t事業所名と住所が一致、指定の番号は事業所の番号ではない\n");
    const ToolResult json = Run({folder_ / "list.csv", "--json"});
    // The JSON output holds one object per line, so the text after the first line feed is the
    // answer for row 3.
    const auto second = nlohmann::json::parse(json.Out.substr(json.Out.find('\n') + 1));
    EXPECT_EQ(second["row"], 3);
    EXPECT_EQ(second["status"], "individual");
    EXPECT_EQ(second["code"], "1058799");
    EXPECT_EQ(second["code_kind"], "individual");
    // The given code is reported as the input wrote it, hyphen included, while the code found is
    // plain digits.
    EXPECT_EQ(second["given_code"], "105-0011");
    EXPECT_TRUE(second["candidates"].is_array());
    // All rows right: exit 0.
    EXPECT_EQ(Run({Write("ok.csv", "会社名,住所,郵便番号\n伊藤組土建,札幌市中央区北4条西4-1,0608554\n")}).Status, 0);
}

TEST_F(CheckToolTest, WritesTheCheckedFileInTheInputsEncodingOrAsAWorkbook) {
    const std::string input = Write("list.csv", CodePage::Utf8ToAnsi(List));
    const std::string output = folder_ / "checked.csv";
    const ToolResult result = Run({input, "--output", output});
    EXPECT_EQ(result.Status, 1) << result.Err;
    // With --output the answers go to the file, and standard output stays empty.
    EXPECT_EQ(result.Out, "");
    // Decoding with the ANSI code page gives the expected text only if the output kept the input's
    // encoding. The blank row must also come through without the five added columns.
    const std::string written = CodePage::AnsiToUtf8(ReadBytes(output));
    EXPECT_EQ(written, "No,取引先,所在地,〒,判定,郵便番号（確認後）,種別,信頼度,根拠\r\n"
                       "1,伊藤組土建(株) 御中,札幌市中央区北4条西4-1,0608554,正しい,0608554,個別,100,事業所名と住所が一致\r\n"
                       "\r\n"
                       "3,ﾐﾙﾃｱ,東京都港区芝公園一丁目1番,105-0011,個別番号あり,1058799,個別,100,"
                       "事業所名と住所が一致、指定の番号は事業所の番号ではない\r\n");
    const std::string book = folder_ / "checked.xlsx";
    ASSERT_EQ(Run({input, "--output", book, "--name-column", "取引先", "--address-columns", "所在地"}).Status, 1);
    const Table rows = SheetFile::Read(book, {}).Rows();
    // Cells count from 0 with the header as row 0, so (3, 5) is the third data row under the sixth
    // heading, the confirmed code. It must be stored as text, since a number would lose the
    // leading zero of a code such as 0608554.
    EXPECT_EQ(rows.Cell(3, 5), "1058799");
    EXPECT_FALSE(rows.IsNumber(3, 5));
    // Its sheet is found by a name in other capitals, as Excel finds it; a name it lacks is told
    // with the names it has.
    EXPECT_EQ(Run({book, "--sheet", "SHEET1"}).Status, 1);
    const ToolResult missing = Run({book, "--sheet", "顧客"});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_NE(missing.Err.find("「Sheet1」"), std::string::npos) << missing.Err;
}

TEST_F(CheckToolTest, GivesTheAreaCodeFromTheListOfOrdinaryCodesBesideTheBusinessList) {
    WriteBytes(folder_.Data() / "KEN_ALL.CSV",
               CodePage::Utf8ToAnsi("13103,\"105  \",\"1050011\",\"ﾄｳｷﾖｳﾄ\",\"ﾐﾅﾄｸ\",\"ｼﾊﾞｺｳｴﾝ\",\"東京都\",\"港区\",\"芝公園\","
                                    "0,0,1,0,0,0\r\n"));
    // Neither person is in the business list, so only the address can match, through the one area
    // row written above. The first row's code agrees with 1050011 and is ok; the second has none
    // and is given it as "area", which makes the status 1.
    const ToolResult result = Run({Write("people.csv", "氏名,住所,郵便番号\n山田 太郎 様,東京都港区芝公園2-1,105-0011\n"
                                                       "山田 花子,港区芝公園3-1,\n")});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_EQ(result.Out, "1\tok\t1050011\t95\t住所のみ一致、町域名で判定\n"
                          "2\tarea\t1050011\t95\t住所のみ一致、町域名で判定、郵便番号なし\n");
    EXPECT_EQ(result.Err.find("KEN_ALL"), std::string::npos) << result.Err;
}

// With editions kept beside the list (added as plain lists with their dates stated), a code the
// list no longer has is told when it went and the establishment's code since.
TEST_F(CheckToolTest, TellsWhenAGoneCodeWentFromTheKeptEditions) {
    // Builds an edition as a plain list: each record is converted to the ANSI code page and ended
    // with CR LF.
    const auto edition = [&](const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += CodePage::Utf8ToAnsi(line) + "\r\n";
        }
        return Write(name, bytes);
    };
    // This record is the same in both editions, so the only difference between them is the other
    // establishment's code, 1058700 before and 1058799 after.
    const std::string itoh = ListRecord("北海道", "札幌市中央区", "北四条西", "４丁目１番地", "伊藤組土建　（株）", "0608554");
    const std::string before =
        edition("before.csv", {itoh, ListRecord("東京都", "港区", "芝公園", "１－１", "ミルテア株式会社", "1058700")});
    const std::string after =
        edition("after.csv", {itoh, ListRecord("東京都", "港区", "芝公園", "１－１", "ミルテア株式会社", "1058799")});
    const std::string list = Write("gone.csv", "取引先,所在地,〒\nﾐﾙﾃｱ,東京都港区芝公園一丁目1番,105-8700\n");
    // Without kept editions the old code is merely not the establishment's. The same input is run
    // again below, so the changed answer can come only from the history.
    EXPECT_EQ(Run({list}).Out, "1\tindividual\t1058799\t100\t事業所名と住所が一致、指定の番号は事業所の番号ではない\n");
    // The newer edition is added first, so the answer has to follow the stated dates and not the
    // order of adding.
    for (const auto& [file, date] : {std::pair{after, "2026-02-25"}, {before, "2026-01-27"}}) {
        const ToolResult added = RunTool({"--dir", folder_.Path().string(), "history", "add", "--date", date, file});
        ASSERT_EQ(added.Status, 0) << added.Err;
    }
    EXPECT_EQ(Run({list}).Out, "1\tchanged\t1058799\t100\t事業所名と住所が一致、"
                               "2026年2月25日版でなくなった番号、新しい番号 〒105-8799\n");
}

TEST_F(CheckToolTest, ExitsTwoWhenTheFileOrItsColumnsCannotBeReadAndNeverOverwritesTheInput) {
    const std::string input = Write("list.csv", List);
    struct Case {
        std::vector<std::string> Arguments;
        std::string ErrPart;
    };
    // The unicode.csv bytes need their explicit length of 10, because the literal contains NULs
    // and would otherwise end after 7 bytes. Both compound files are named .xlsx, so it is the
    // streams inside that tell the old format from a protected book. An empty ErrPart matches any
    // message, which leaves only the status checked for that encoding.
    for (const Case& c : std::vector<Case>{
             {{folder_ / "missing.csv"}, "開けません"},
             {{Write("broken.csv", "住所\n\"never closed\n")}, "引用符"},
             {{Write("noheader.csv", "a,b\n")}, "--address-columns"},
             {{input, "--address-columns", "住所1"}, "「住所1」"},
             {{input, "--output", input}, "同じ名前"},
             {{input, "--encoding", "latin1"}, ""},
             // What a file is, not that its headers are missing.
             {{Write("empty.csv", "\xEF\xBB\xBF")}, "空のファイルです。"},
             {{Write("unicode.csv", std::string("\xFF\xFE\x4F\x4F\x40\x62\r\0\n\0", 10))}, "UTF-16 の CSV は読めません"},
             {{Write("old.xlsx", BuildCompoundFile({"Workbook"}))}, "Excel 97-2003 形式（.xls）は読めません。"},
             {{Write("locked.xlsx", BuildCompoundFile({"EncryptionInfo", "EncryptedPackage"}))},
              "パスワードで保護されたブックは読めません。"},
             {{input, "--encoding", "cp932"}, "UTF-8 で書かれていますが"}}) {
        const ToolResult result = Run(c.Arguments);
        EXPECT_EQ(result.Status, 2) << c.Arguments.front();
        EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
    }
    // Several cases name this input, one of them also as the output, and none may have altered it.
    EXPECT_EQ(ReadBytes(input), List);
}

// Uses lstat, so a link would be measured itself and not its target. The mask drops the file type
// and keeps the permission, set-id and sticky bits. If the call fails, the expectation is recorded
// and 0 is returned.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// An output that is no regular file is refused, in both formats, before anything is written, and
// left as it was: a device (a copy of /dev/null where the tests may make one, as root in CI), a
// folder, the list of postal codes read. A name whose format is not written is refused naming it.
TEST_F(CheckToolTest, RefusesAnOutputThatIsNoRegularFileOrNamesAFormatNotWritten) {
    const std::string input = Write("list.csv", List);
    const bool root = ::geteuid() == 0;
    const std::string device = root ? folder_ / "null" : std::string("/dev/null");
    const std::string deviceBook = root ? folder_ / "null.xlsx" : std::string("/dev/null");
    for (const std::string& node : {device, deviceBook}) {
        // The node is made only when running as root; otherwise the short circuit skips mknod and
        // both names stand for /dev/null itself.
        ASSERT_TRUE(!root || ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) << node;
    }
    std::filesystem::create_directory(folder_.Path() / "answers");
    const std::vector<std::pair<std::string, std::string>> cases{
        {device, "通常のファイルではありません"},
        {deviceBook, "通常のファイルではありません"},
        {folder_ / "answers", "フォルダーです"},
        {folder_ / "answers/", "フォルダーです"},
        {folder_ / "checked.xls", "Excel 97-2003 形式（.xls）"},
        {folder_.List().string(), "郵便番号の一覧です"}};
    const std::string list = ReadBytes(folder_.List());
    for (const auto& [output, message] : cases) {
        const ToolResult result = Run({input, "--output", output});
        EXPECT_EQ(result.Status, 2) << output;
        EXPECT_NE(result.Err.find(message), std::string::npos) << result.Err;
    }
    // A tool that put a new file in place of the output would leave a regular file here, so the
    // type is checked as well as the refusal.
    for (const std::string& node : {device, deviceBook}) {
        struct stat status {};
        ASSERT_EQ(::stat(node.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode)) << node;
    }
    // An empty folder also shows that no temporary file was left inside it.
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path() / "answers"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "checked.xls"));
    EXPECT_EQ(ReadBytes(folder_.List()), list);
}

// A file replaced keeps its mode: an answer file of the user's alone stays so, in both formats,
// and so does the input overwritten; a new one gets what the umask allows.
TEST_F(CheckToolTest, AReplacedFileKeepsItsMode) {
    const std::string input = Write("list.csv", List);
    for (const char* name : {"private.csv", "private.xlsx"}) {
        Write(name, "old");
        ::chmod((folder_ / name).c_str(), 0600);
        EXPECT_EQ(Run({input, "--output", folder_ / name}).Status, 1);
        EXPECT_EQ(ModeOf(folder_ / name), 0600u) << name;
    }
    ::chmod(input.c_str(), 0640);
    // Writing over the input takes --overwrite; without it the same request is refused with status
    // 2, as tested above.
    EXPECT_EQ(Run({input, "--output", input, "--overwrite"}).Status, 1);
    EXPECT_EQ(ModeOf(input), 0640u);
    // The child process inherits this umask, so a new file asking for 0666 ends up as 0600. It
    // belongs to the whole test process and is restored right after the run, before the result is
    // checked.
    const mode_t previous = ::umask(077);
    EXPECT_EQ(Run({input, "--output", folder_ / "new.csv"}).Status, 1);
    ::umask(previous);
    EXPECT_EQ(ModeOf(folder_ / "new.csv"), 0600u);
}

// Killed while it writes, the check leaves a temporary file that only its user may read; the next
// write into the folder removes it.
TEST_F(CheckToolTest, AKilledChecksTemporaryFileIsPrivateAndTheNextWriteRemovesIt) {
    // The many rows keep the write going long enough for the polling below to see the temporary
    // file and kill the tool in time.
    std::string rows = "会社名,住所,郵便番号\r\n";
    for (int row = 0; row < 100000; ++row) {
        rows += "伊藤組土建,札幌市中央区北4条西4-1,0608554\r\n";
    }
    const std::string input = Write("long.csv", rows);
    // Lists the temporary files belonging to checked.csv, recognised by their prefix. It reads the
    // folder afresh at each call, so it serves both for waiting and for the checks afterwards.
    const auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            if (entry.path().filename().string().starts_with("checked.csv.tmp.")) {
                names.push_back(entry.path());
            }
        }
        return names;
    };
    {
        RunningTool tool({"--dir", folder_.Path().string(), "check", input, "--output", folder_ / "checked.csv"});
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (temporaries().empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // SIGKILL cannot be caught, so the tool has no chance to clean up, and the temporary file
        // must still be there.
        tool.Signal(SIGKILL);
        EXPECT_EQ(tool.Wait(), 128 + SIGKILL);
    }
    const std::vector<std::string> left = temporaries();
    ASSERT_EQ(left.size(), 1u) << "the check ended before it was killed";
    EXPECT_EQ(ModeOf(left.front()), 0600u);
    const std::string small = Write("small.csv", List);
    // This run writes to a different name in the same folder, so the leftover is removed although
    // it belongs to another output.
    EXPECT_EQ(Run({small, "--output", folder_ / "other.csv"}).Status, 1);
    EXPECT_TRUE(temporaries().empty());
    // The killed run must not have left a partial file under the real name.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "checked.csv"));
}

} // namespace
