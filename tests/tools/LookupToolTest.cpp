/*
 * Runs the lookup tool with given arguments and checks what it prints, what it reports as an error
 * and its exit status. Tests that need data write the sample list into a temporary folder and pass
 * that folder with --dir; others leave the list out or give arguments the tool refuses. Status 0
 * goes with an answer, 1 with nothing found and 2 with a refused argument or a list that cannot be
 * opened, while a closed pipe has a status of its own. Several tests also check that the cache
 * folder is gone once the tool has ended.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "SampleList.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

struct OneShotCase : NamedCase {
    std::vector<std::string> Arguments;
    std::string Out;
    int Status;
    // Only a part of the error text is compared, so a case can name the telling words, such as
    // U+20BB7, and leave the rest of the message free.
    std::string ErrPart;
};

class OneShotTest : public testing::TestWithParam<OneShotCase> {
protected:
    // Each test gets its own folder and list, so a cache left by one run cannot answer the next.
    void SetUp() override { folder_.WriteList(SampleListLines()); }

    ToolResult Run(std::vector<std::string> arguments) {
        // --dir goes in front of the caller's arguments, so {"code", "1008002"} runs as --dir, the
        // folder, code, 1008002. Callers may still put --json before or after the subcommand.
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        return RunTool(arguments);
    }

    TempFolder folder_;
};

TEST_P(OneShotTest, PrintsTheAnswerAndRemovesTheCache) {
    const OneShotCase& c = GetParam();
    const ToolResult result = Run(c.Arguments);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Status, c.Status) << result.Err;
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
    // This holds for refused and fruitless queries too, not only for answered ones.
    EXPECT_FALSE(std::filesystem::exists(folder_.Cache()));
}

const std::string NothingFound = "該当するデータが見つかりませんでした！";

INSTANTIATE_TEST_SUITE_P(
    Subcommands, OneShotTest,
    testing::Values(
        OneShotCase{"prefectures", {"prefectures"}, "東京都\n大阪府\n沖縄県\n", 0, ""},
        OneShotCase{"cities", {"cities", "東京都"}, "千代田区\n中央区\n", 0, ""},
        OneShotCase{"citiesOfUnknownPrefecture", {"cities", "北海道"}, "", 1, NothingFound},
        OneShotCase{"citiesOfPathLikePrefecture", {"cities", "../東京都"}, "", 1, NothingFound},
        OneShotCase{
            "places", {"places", "東京都", "千代田区"}, "丸の内１丁目　株式会社Ａ\n丸の内２丁目　株式会社Ｂ\n", 0, ""},
        OneShotCase{"placesOfCityElsewhere", {"places", "大阪府", "千代田区"}, "", 1, NothingFound},
        OneShotCase{"find", {"find", "東京都", "千代田区", "丸の内２丁目　株式会社Ｂ"}, "1008002\n", 0, ""},
        OneShotCase{
            "findSeveralCodes", {"find", "東京都", "中央区", "銀座２丁目　株式会社Ｄ"}, "1048001\n1048002\n", 0, ""},
        OneShotCase{"findIbmExtension", {"find", "東京都", "中央区", "銀座３丁目　株式会社髙島屋"}, "1048003\n", 0, ""},
        OneShotCase{"findNothing", {"find", "東京都", "中央区", "銀座９丁目　株式会社Ｚ"}, "", 1, NothingFound},
        OneShotCase{"code", {"code", "1048001"}, "東京都\t中央区\t銀座２丁目　株式会社Ｄ\n", 0, ""},
        OneShotCase{"codeInTwoPrefectures",
                    {"code", "1008002"},
                    "東京都\t千代田区\t丸の内２丁目　株式会社Ｂ\n大阪府\t大阪市北区\t梅田２丁目　株式会社Ｂ\n",
                    0,
                    ""},
        OneShotCase{"codeNowhere", {"code", "9999999"}, "", 1, NothingFound},
        OneShotCase{"codeOfFiveDigits", {"code", "12345"}, "", 2, "郵便番号は 7 桁の数字です"},
        OneShotCase{"codeOfSixDigits", {"code", "104800"}, "", 2, "(a postal code has seven digits"},
        OneShotCase{"codeAsWritten", {"code", "〒104-8001"}, "東京都\t中央区\t銀座２丁目　株式会社Ｄ\n", 0, ""},
        OneShotCase{"codeInFullWidth", {"code", "１０４－８００１"}, "東京都\t中央区\t銀座２丁目　株式会社Ｄ\n", 0, ""},
        OneShotCase{"notUtf8", {"cities", "\xff\xfe"}, "", 2, "UTF-8"},
        OneShotCase{"notInCodePage932", {"cities", "𠮷野家"}, "", 2, "U+20BB7"},
        OneShotCase{"controlCharacter", {"code", "100\t8001"}, "", 2, "U+0009"},
        OneShotCase{"missingArgument", {"find", "東京都", "千代田区"}, "", 2, "--help"},
        OneShotCase{"unknownSubcommand", {"zip", "1008001"}, "", 2, "--help"}),
    CaseName());

// TEST_F borrows the fixture for its list and Run alone. No parameter is set here, so GetParam
// must not be called.
TEST_F(OneShotTest, JsonNamesTheArgumentsAndSplitsRecordsIntoColumns) {
    const ToolResult result = Run({"code", "1008002", "--json"});
    const nlohmann::json answer = nlohmann::json::parse(result.Out);
    EXPECT_EQ(answer["operation"], "code");
    EXPECT_EQ(answer["arguments"]["code"], "1008002");
    EXPECT_EQ(answer["found"], true);
    // An assertion rather than an expectation, because the lines below index the second item, and
    // reading past the end of a const JSON array is undefined.
    ASSERT_EQ(answer["items"].size(), 2u);
    // The 大阪府 record comes second in the list and also second in the answer.
    EXPECT_EQ(answer["items"][1]["prefecture"], "大阪府");
    EXPECT_EQ(answer["items"][1]["city"], "大阪市北区");
    EXPECT_EQ(answer["items"][1]["place"], "梅田２丁目　株式会社Ｂ");
}

TEST_F(OneShotTest, JsonOfNothingFoundIsAnEmptyList) {
    const ToolResult result = Run({"--json", "find", "東京都", "中央区", "銀座９丁目　株式会社Ｚ"});
    const nlohmann::json answer = nlohmann::json::parse(result.Out);
    // Comparing with an empty array means that a null or a missing list would fail, so readers can
    // loop over items without a special case.
    EXPECT_EQ(answer["items"], nlohmann::json::array());
    EXPECT_EQ(answer["found"], false);
    EXPECT_EQ(answer["arguments"]["place"], "銀座９丁目　株式会社Ｚ");
    EXPECT_EQ(result.Status, 1);
}

TEST(LookupToolHelp, IsInJapaneseAndEnglish) {
    const ToolResult result = RunTool({"--help"});
    EXPECT_EQ(result.Status, 0);
    for (const char* part : {"使い方", "Usage", "batch", "終了ステータス", "exit status", "--dir", "--json"}) {
        EXPECT_NE(result.Out.find(part), std::string::npos) << part;
    }
}

struct StartFailureCase : NamedCase {
    // True leaves an empty data folder, false leaves out the folder as well; both must end in the
    // same report.
    bool DataFolder;
    std::vector<std::string> Arguments;
};
class StartFailureTest : public testing::TestWithParam<StartFailureCase> {};

// Without a list the data store reports a data error while starting: the report goes to
// standard error, nothing is answered, the status is 2 and no cache folder stays behind.
TEST_P(StartFailureTest, ReportsTheDataErrorAndEndsWithStatus2) {
    const StartFailureCase& c = GetParam();
    TempFolder folder;
    if (c.DataFolder) {
        folder.MakeDataFolder();
    }
    std::vector<std::string> arguments{"--dir", folder.Path().string()};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    // The input holds a valid batch query, so in the batch case the empty output shows that
    // nothing is answered once the start has failed.
    const ToolResult result = RunTool(arguments, "code\t1008001\n");
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("例外 - ミルテア"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("JIGYOSYO.CSV は開けません。"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("例外（EFOpenError）が発生したため、アプリケーションを終了します！"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

INSTANTIATE_TEST_SUITE_P(Lists, StartFailureTest,
                         testing::Values(StartFailureCase{"noListPrefectures", true, {"prefectures"}},
                                         StartFailureCase{"noListBatch", true, {"batch"}},
                                         StartFailureCase{"noDataFolderCode", false, {"code", "1008001"}}),
                         CaseName());

TEST(LookupToolArguments, UnknownSubcommandIsNamedInJapaneseAndEnglish) {
    const ToolResult result = RunTool({"--json", "zip", "1008001"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("不明なサブコマンド「zip」です。"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("unknown subcommand \"zip\""), std::string::npos) << result.Err;
    // A wrong subcommand must not also be reported as a missing one;
    // MissingSubcommandIsStillCalledMissing checks the opposite case.
    EXPECT_EQ(result.Err.find("A subcommand is required"), std::string::npos) << result.Err;
}

// What the command line answers without a list: the version, and each option's choices said once.
struct CommandLineCase : NamedCase {
    std::vector<std::string> Arguments;
    std::vector<std::string> OutParts;
    // Text that must be absent, such as a brace, which would show the choices listed a second time
    // in another form.
    std::string NotInOut;
};
class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, AnswersPlainly) {
    const CommandLineCase& c = GetParam();
    TempFolder folder;
    folder.WriteList(SampleListLines());
    std::vector<std::string> arguments{"--dir", folder.Path().string()};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const ToolResult result = RunTool(arguments);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    for (const std::string& part : c.OutParts) {
        // Parts are searched for, not compared whole, so the other help text can change. The blank
        // that ends "utf-8|cp932 " makes sure that no further choice follows.
        EXPECT_NE(result.Out.find(part), std::string::npos) << part << " in\n" << result.Out;
    }
    EXPECT_EQ(result.Out.find(c.NotInOut), std::string::npos) << result.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Tool, CommandLineTest,
    testing::Values(CommandLineCase{"version",
                                    {"--version"},
                                    {"miltea-lookup 5.", "事業所の個別郵便番号", "地域の郵便番号", "edition unknown"},
                                    "subcommand"},
                    CommandLineCase{"checkEncodingChoices", {"check", "--help"}, {"--encoding utf-8|cp932 "}, "{"},
                    CommandLineCase{"searchKindChoices", {"search", "--help"}, {"--kind all|office|area "}, "{"}),
    CaseName());

TEST(LookupToolArguments, MissingSubcommandIsStillCalledMissing) {
    const ToolResult result = RunTool({"--json"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("A subcommand is required"), std::string::npos) << result.Err;
}

// `… | head -1`: the reader goes away after the first line of a long answer; the tool ends with
// the status of a closed pipe, says nothing and leaves no cache behind.
TEST(LookupToolOutput, ReaderThatStopsEarlyEndsTheToolQuietly) {
    TempFolder folder;
    std::vector<std::string> lines;
    for (int i = 0; i < 4000; ++i) {
        // The number makes every place differ. An answer line takes 32 to 35 bytes in UTF-8, about
        // 139,000 in all, which exceeds the 65,536 bytes a Linux pipe holds by default, so the
        // tool is still writing when head leaves.
        lines.push_back(ListRecord("東京都", "千代田区", "丸の内", std::to_string(i) + "番", "株式会社Ａ", "1008001"));
    }
    folder.WriteList(lines);
    const std::string errors = folder / "errors.txt";
    // PIPESTATUS is a bash array, so plain sh will not do. Its element 0 is the status of the
    // tool; without it the shell would end with that of head. The paths arrive as $1 to $3, so the
    // shell does not parse their characters.
    const char* script =
        "\"$1\" --dir \"$2\" places 東京都 千代田区 2>\"$3\" | head -1 >/dev/null; exit ${PIPESTATUS[0]}";
    const pid_t shell = fork();
    if (shell == 0) {
        // The second "bash" fills $0, which puts the tool path in $1. The list of arguments must
        // end with a null of pointer type, hence the cast.
        execl("/bin/bash", "bash", "-c", script, "bash", MILTEA_LOOKUP_PATH, folder.Path().c_str(), errors.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers inherited from the test
        // process, and 127 fails the status check below.
        _exit(127);
    }
    int status = 0;
    waitpid(shell, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Shells report death by a signal as 128 plus its number; SIGPIPE is 13 on Linux, which gives
    // 141.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
    EXPECT_EQ(ReadBytes(errors), "");
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

TEST(LookupToolDir, EmptyFolderNameIsRefused) {
    const ToolResult result = RunTool({"--dir", "", "prefectures"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("--dir"), std::string::npos) << result.Err;
}

} // namespace
