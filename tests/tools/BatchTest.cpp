#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SampleList.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class BatchTest : public testing::Test {
protected:
    void SetUp() override { folder_.WriteList(SampleListLines()); }

    ToolResult Batch(const std::string& input, bool json = false) {
        std::vector<std::string> arguments{"--dir", folder_.Path().string(), "batch"};
        if (json) {
            arguments.push_back("--json");
        }
        ToolResult result = RunTool(arguments, input);
        EXPECT_FALSE(std::filesystem::exists(folder_.Cache()));
        return result;
    }

    TempFolder folder_;
};

// The operations act on the data store exactly as the window's calls do: places and find answer
// from the prefecture loaded last, which a search by code replaces.
TEST_F(BatchTest, KeepsTheDataStoreStateFromLineToLine) {
    const ToolResult result = Batch("cities\t東京都\n"
                                    "places\t千代田区\n"
                                    "find\t中央区\t銀座２丁目　株式会社Ｄ\n"
                                    "code\t5308001\n"
                                    "places\t千代田区\n"
                                    "find\t大阪市北区\t梅田１丁目　株式会社Ｅ\n"
                                    "code\t1008002\n");
    const std::vector<std::string> expected{
        "千代田区\t中央区",
        "丸の内１丁目　株式会社Ａ\t丸の内２丁目　株式会社Ｂ",
        "1048001\t1048002",
        "大阪府大阪市北区梅田１丁目　株式会社Ｅ",
        "",
        "5308001",
        "東京都千代田区丸の内２丁目　株式会社Ｂ\t大阪府大阪市北区梅田２丁目　株式会社Ｂ",
    };
    EXPECT_EQ(Lines(result.Out), expected);
    EXPECT_EQ(result.Status, 1) << result.Err;
}

TEST_F(BatchTest, AllFoundGivesStatus0AndAcceptsCrLfAndBlankLines) {
    const ToolResult result = Batch("cities\t大阪府\r\n\nfind\t大阪市北区\t梅田２丁目　株式会社Ｂ\r\n");
    EXPECT_EQ(Lines(result.Out), (std::vector<std::string>{"大阪市北区", "1008002"}));
    EXPECT_EQ(result.Status, 0) << result.Err;
}

// Each bad line gets an empty answer, a message naming its line and status 2; the lines after it
// are still answered.
TEST_F(BatchTest, BadLinesAreReportedAndTheBatchGoesOn) {
    const ToolResult result = Batch("zip\t1008001\n"
                                    "find\t千代田区\n"
                                    "cities\t\xff\n"
                                    "cities\t𠮷\n"
                                    "code\t1048003\n");
    EXPECT_EQ(Lines(result.Out), (std::vector<std::string>{"", "", "", "", "東京都中央区銀座３丁目　株式会社髙島屋"}));
    EXPECT_EQ(result.Status, 2);
    for (const char* part : {"1 行目", "zip", "2 行目", "find<TAB>", "3 行目", "UTF-8", "4 行目", "U+20BB7"}) {
        EXPECT_NE(result.Err.find(part), std::string::npos) << part << "\n" << result.Err;
    }
    EXPECT_EQ(result.Err.find("5 行目"), std::string::npos) << result.Err;
}

TEST_F(BatchTest, JsonGivesOneObjectPerLineWithErrorsMarked) {
    const ToolResult result = Batch("cities\t東京都\nfind\t中央区\t銀座２丁目　株式会社Ｄ\ncode\n", true);
    const std::vector<std::string> lines = Lines(result.Out);
    ASSERT_EQ(lines.size(), 3u);
    const nlohmann::json found = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(found["operation"], "find");
    EXPECT_EQ(found["arguments"], (nlohmann::json{{"city", "中央区"}, {"place", "銀座２丁目　株式会社Ｄ"}}));
    EXPECT_EQ(found["items"], (nlohmann::json{"1048001", "1048002"}));
    EXPECT_EQ(found["found"], true);
    EXPECT_EQ(found["line"], 2);
    const nlohmann::json failed = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(failed["found"], false);
    EXPECT_EQ(failed["line"], 3);
    EXPECT_TRUE(failed.contains("error"));
}

// A record line with two fields makes places and find fail with the string list's index error,
// which nothing in the data store catches: that line fails, the batch goes on.
TEST_F(BatchTest, UnguardedFailureFailsOnlyItsLine) {
    const ToolResult result = Batch("cities\t沖縄県\n"
                                    "places\t" +
                                    BrokenCity +
                                    "\n"
                                    "find\t" +
                                    BrokenCity +
                                    "\tx\n"
                                    "cities\t大阪府\n");
    EXPECT_EQ(Lines(result.Out), (std::vector<std::string>{BrokenCity, "", "", "大阪市北区"}));
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("2 行目"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("EStringListError"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("3 行目"), std::string::npos) << result.Err;
}

// A prefecture file that cannot be loaded is a data error: the report goes to standard error, the
// answer the data store still gives is printed, and the batch ends there with status 2.
TEST(BatchDataError, DataErrorEndsTheBatchAfterItsAnswer) {
    TempFolder folder;
    folder.WriteList(SampleListLines());
    const std::string errors = folder / "errors.txt";
    RunningTool tool({"--dir", folder.Path().string(), "batch"}, errors);
    tool.Send("cities\t東京都\n");
    ASSERT_EQ(tool.ReadLine(), "千代田区\t中央区");
    // The list's cache folder is the one folder inside the cache folder.
    for (const auto& list : std::filesystem::directory_iterator(folder.Cache())) {
        std::filesystem::remove(list.path() / "大阪府.dat");
    }
    tool.Send("cities\t大阪府\ncode\t1008001\n");
    EXPECT_EQ(tool.ReadLine(), "千代田区\t中央区");
    EXPECT_EQ(tool.ReadLine(), "");
    EXPECT_EQ(tool.Wait(), 2);
    const std::string err = ReadBytes(errors);
    EXPECT_NE(err.find("例外 - ミルテア"), std::string::npos) << err;
    EXPECT_NE(err.find("大阪府.dat は開けません。"), std::string::npos) << err;
    EXPECT_NE(err.find("例外（EFOpenError）が発生したため、アプリケーションを終了します！"), std::string::npos);
}

// A prefecture the list lacks has no cities, whatever was asked before; the places after it are
// none either.
TEST_F(BatchTest, PrefectureTheListLacksIsNotFound) {
    const ToolResult result = Batch("cities\t東京都\ncities\t火星\nplaces\t千代田区\ncities\t北海道\n", true);
    const std::vector<std::string> lines = Lines(result.Out);
    ASSERT_EQ(lines.size(), 4u) << result.Out;
    for (std::size_t line = 1; line < 4; ++line) {
        const nlohmann::json answer = nlohmann::json::parse(lines[line]);
        EXPECT_EQ(answer["found"], false) << lines[line];
        EXPECT_EQ(answer["items"], nlohmann::json::array()) << lines[line];
    }
    EXPECT_EQ(result.Status, 1) << result.Err;
}

TEST_F(BatchTest, EmptyInputAnswersNothing) {
    const ToolResult result = Batch("");
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Status, 0);
}

// The write system calls a process has made so far, as the kernel counts them.
long WriteCalls(pid_t pid) {
    std::istringstream io(ReadBytes("/proc/" + std::to_string(pid) + "/io"));
    for (std::string name; io >> name;) {
        long count = 0;
        io >> count;
        if (name == "syscw:") {
            return count;
        }
    }
    return -1;
}

// Into a pipe, lines that wait in the input are answered in a few large writes, and the answers
// are flushed as soon as the input runs dry, so a caller that waits for them gets them; each next
// line sent after that is answered at once.
TEST(BatchOutput, PipeGetsFewWritesAndEveryAnswerBeforeTheInputWaits) {
    TempFolder folder;
    folder.WriteList(SampleListLines());
    RunningTool tool({"--dir", folder.Path().string(), "batch"});
    tool.Send("code\t1048001\n");
    ASSERT_EQ(tool.ReadLine(), "東京都中央区銀座２丁目　株式会社Ｄ");
    const long before = WriteCalls(tool.Pid());
    ASSERT_GE(before, 0);
    const int lines = 500;
    std::string input;
    for (int line = 0; line < lines; ++line) {
        input += line % 2 == 0 ? "code\t1008001\n" : "cities\t大阪府\n";
    }
    tool.Send(input);
    for (int line = 0; line < lines; ++line) {
        ASSERT_EQ(tool.ReadLine(), line % 2 == 0 ? "東京都千代田区丸の内１丁目　株式会社Ａ" : "大阪市北区") << line;
    }
    EXPECT_LT(WriteCalls(tool.Pid()) - before, lines / 10);
    tool.Send("cities\t東京都\n");
    EXPECT_EQ(tool.ReadLine(), "千代田区\t中央区");
}

class BatchSignalTest : public testing::TestWithParam<int> {};

// A signal while the batch waits for input ends the tool through normal destruction.
TEST_P(BatchSignalTest, RemovesTheCacheAndReportsTheSignal) {
    TempFolder folder;
    folder.WriteList(SampleListLines());
    RunningTool tool({"--dir", folder.Path().string(), "batch"});
    tool.Send("cities\t大阪府\n");
    ASSERT_EQ(tool.ReadLine(), "大阪市北区");
    ASSERT_TRUE(std::filesystem::exists(folder.Cache()));
    tool.Signal(GetParam());
    EXPECT_EQ(tool.Wait(), 128 + GetParam());
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchSignalTest, testing::Values(SIGINT, SIGTERM, SIGHUP));

// Two signals during a long split end it between groups, and the tool still removes the cache.
TEST(BatchSignals, TwoSignalsDuringTheSplitStillRemoveTheCache) {
    TempFolder folder;
    std::vector<std::string> lines;
    for (int record = 0; record < 40000; ++record) {
        lines.push_back(ListRecord(record % 2 == 0 ? "東京都" : "大阪府", "千代田区", "丸の内", "１丁目",
                                   "株式会社ミルテア" + std::to_string(record), std::to_string(1000000 + record)));
    }
    folder.WriteList(lines);
    RunningTool tool({"--dir", folder.Path().string(), "batch"});
    // The list is loaded and split at the first line that needs it.
    tool.Send("code\t1000000\n");
    for (int wait = 0; wait < 2000 && !std::filesystem::exists(folder.Cache()); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(std::filesystem::exists(folder.Cache())) << "the split never began";
    tool.Signal(SIGINT);
    // Apart, so the second is not merged into the first while it is pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tool.Signal(SIGINT);
    EXPECT_EQ(tool.Wait(), 128 + SIGINT);
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

// A reader that goes away ends the batch quietly with the status of a closed pipe.
TEST(BatchOutput, ClosedOutputEndsTheBatchQuietlyWithTheClosedPipeStatus) {
    TempFolder folder;
    folder.WriteList(SampleListLines());
    const std::string errors = folder / "errors.txt";
    RunningTool tool({"--dir", folder.Path().string(), "batch"}, errors);
    tool.Send("cities\t大阪府\n");
    ASSERT_EQ(tool.ReadLine(), "大阪市北区");
    tool.CloseOutput();
    tool.Send("cities\t東京都\ncities\t東京都\n");
    EXPECT_EQ(tool.Wait(), 128 + SIGPIPE);
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
    EXPECT_EQ(ReadBytes(errors), "");
}

struct LongLineCase : NamedCase {
    std::string Input;
    std::string Output;
    std::string Errors;
};

class BatchLongLineTest : public BatchTest, public testing::WithParamInterface<LongLineCase> {};

// Lines up to 64 KiB are answered; a longer one, of any length, is refused and the batch goes on.
TEST_P(BatchLongLineTest, LinesOver64KiBAreRefused) {
    const ToolResult result = Batch(GetParam().Input);
    EXPECT_EQ(result.Out, GetParam().Output);
    EXPECT_EQ(result.Err, GetParam().Errors);
}

const std::string TooLong = "行が長すぎます。1 行は 65536 バイトまでです。(line longer than 65536 bytes)\n";

INSTANTIATE_TEST_SUITE_P(
    Lengths, BatchLongLineTest,
    testing::Values(LongLineCase{"Exactly64KiB", "code\t" + std::string(65536 - 5, '1') + "\ncode\t1008001\n",
                                 "\n東京都千代田区丸の内１丁目　株式会社Ａ\n", ""},
                    LongLineCase{"Exactly64KiBBeforeCrLf", "code\t" + std::string(65536 - 5, '1') + "\r\n", "\n", ""},
                    LongLineCase{"OneByteMore", "code\t" + std::string(65536 - 4, '1') + "\ncode\t1008001\n",
                                 "\n東京都千代田区丸の内１丁目　株式会社Ａ\n", "1 行目 (line 1): " + TooLong},
                    LongLineCase{"TenMegabytesWithoutLineFeed", std::string(10'000'000, 'x'), "\n",
                                 "1 行目 (line 1): " + TooLong},
                    LongLineCase{"TenMegabytesThenMore", std::string(10'000'000, 'x') + "\ncode\t1008001\n",
                                 "\n東京都千代田区丸の内１丁目　株式会社Ａ\n", "1 行目 (line 1): " + TooLong}),
    CaseName());

} // namespace
