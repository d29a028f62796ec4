/*
 * Runs the command-line tool on a temporary folder holding the sample business list and compares
 * its output, exit status and error text with fixed values. Table rows carry the arguments and the
 * expected result of one run; separate tests cover JSON output and batch input. A derived fixture
 * adds the list of ordinary codes to the same folder, and each hit line then gains a fifth field
 * with its kind.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "SampleList.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

// Out must match exactly, while ErrPart need only occur somewhere in the error text. In the rows
// below, Status is 0 for hits, 1 when the search gives no hit and 2 when the arguments are
// refused.
struct SearchCase : NamedCase {
    std::vector<std::string> Arguments;
    std::string Out;
    int Status;
    std::string ErrPart;
};

class SearchToolTest : public testing::TestWithParam<SearchCase> {
protected:
    void SetUp() override { folder_.WriteList(SampleListLines()); }

    // The arguments are taken by value because the folder option has to go in front of the command
    // word: {"search", "髙島屋"} is run as --dir, the folder's path, search, 髙島屋.
    ToolResult Run(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        ToolResult result = RunTool(arguments, input);
        // No run may leave a cache behind, whatever its outcome. This is an EXPECT because ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_FALSE(std::filesystem::exists(folder_.Cache()));
        return result;
    }

    TempFolder folder_;
};

TEST_P(SearchToolTest, PrintsOneEstablishmentPerLineInRankOrder) {
    const SearchCase& c = GetParam();
    const ToolResult result = Run(c.Arguments);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Status, c.Status) << result.Err;
    // An empty ErrPart is found at position 0, so such rows accept any error text.
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
}

// Both records share code and name and differ only in address. A search for the name or the code
// therefore returns both, Tokyo first, and a limit of 1 keeps only Tokyo.
const std::string TokyoB = "1008002\t株式会社Ｂ\t東京都千代田区丸の内２丁目\t銀座\n";
const std::string OsakaB = "1008002\t株式会社Ｂ\t大阪府大阪市北区梅田２丁目\t銀座\n";

// Width and case do not matter: "2丁目" finds ２丁目 and "b" finds Ｂ. Every word must match, so
// "everyWord" leaves out 1048003, which lies in ３丁目. "〒100-800" is matched as the start of a code,
// 100800, and gives 1008001 and both records of 1008002.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchToolTest,
    testing::Values(
        SearchCase{"name", {"search", "髙島屋"}, "1048003\t株式会社髙島屋\t東京都中央区銀座３丁目\t銀座\n", 0, ""},
        SearchCase{
            "everyWord",
            {"search", "銀座", "2丁目"},
            "1048001\t株式会社Ｄ\t東京都中央区銀座２丁目\t銀座\n1048002\t株式会社Ｄ\t東京都中央区銀座２丁目\t銀座\n",
            0,
            ""},
        SearchCase{"nameBeforeAddress", {"search", "b"}, TokyoB + OsakaB, 0, ""},
        SearchCase{"prefecture", {"search", "--pref", "大阪府", "ｂ"}, OsakaB, 0, ""},
        SearchCase{"limit", {"search", "--limit", "1", "Ｂ"}, TokyoB, 0, ""},
        SearchCase{"codeStart",
                   {"search", "〒100-800"},
                   "1008001\t株式会社Ａ\t東京都千代田区丸の内１丁目\t銀座\n" + TokyoB + OsakaB,
                   0,
                   ""},
        SearchCase{"nothing", {"search", "株式会社Ｚ"}, "", 1, "該当するデータが見つかりませんでした！"},
        SearchCase{"onlyLegalForms", {"search", "株式会社"}, "", 1, "名前の語句も入れてください"},
        SearchCase{"zeroLimit", {"search", "--limit", "0", "Ｂ"}, "", 2, "--limit"},
        SearchCase{"noWords", {"search"}, "", 2, "--help"},
        SearchCase{"controlCharacter", {"search", "銀\x01座"}, "", 2, "U+0001"}),
    CaseName());

// This is a TEST_F on a parameterised fixture, so no parameter is set and GetParam() must not be
// called. The first search finds nothing, as the stored reading covers only the legal form, yet it
// still has to print valid JSON.
TEST_F(SearchToolTest, JsonGivesEveryField) {
    const ToolResult result = Run({"search", "--json", "たかしまや"});
    const nlohmann::json answer = nlohmann::json::parse(result.Out);
    EXPECT_EQ(answer["operation"], "search");
    EXPECT_EQ(answer["arguments"]["words"], "たかしまや");
    EXPECT_EQ(answer["found"], false);
    const nlohmann::json found = nlohmann::json::parse(Run({"search", "--json", "髙島屋"}).Out);
    // Stops the test here if there is no item, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(found["items"].size(), 1u);
    const nlohmann::json& item = found["items"][0];
    EXPECT_EQ(item["municipality_code"], "13101");
    EXPECT_EQ(item["reading"], "ｶﾌﾞｼｷｶﾞｲｼﾔ");
    EXPECT_EQ(item["name"], "株式会社髙島屋");
    EXPECT_EQ(item["prefecture"], "東京都");
    EXPECT_EQ(item["city"], "中央区");
    EXPECT_EQ(item["town_area"], "銀座");
    EXPECT_EQ(item["address_detail"], "３丁目");
    EXPECT_EQ(item["code"], "1048003");
    // The old code keeps its padding: three digits and two spaces.
    EXPECT_EQ(item["old_code"], "104  ");
    EXPECT_EQ(item["handling_office"], "銀座");
    EXPECT_EQ(item["kind"], "事業所");
    EXPECT_EQ(item["several_codes"], "0");
    EXPECT_EQ(item["change"], "0");
    EXPECT_EQ(item["address"], "東京都中央区銀座３丁目");
}

TEST_F(SearchToolTest, BatchAnswersEachSearchOnOneLine) {
    // Each input line is a command and its argument, parted by a tab; "梅田 ｂ" is one argument with
    // two words. The failed second search leaves an empty line, so the third answer still stands
    // in third place. That one miss makes the status 1 although the other two lines are answered.
    const ToolResult result = Run({"batch"}, "search\t梅田 ｂ\nsearch\t株式会社Ｚ\ncode\t5308001\n");
    EXPECT_EQ(result.Out,
              "1008002\t株式会社Ｂ\t大阪府大阪市北区梅田２丁目\t銀座\n\n大阪府大阪市北区梅田１丁目　株式会社Ｅ\n");
    EXPECT_EQ(result.Status, 1);
}

// The same program folder with the sample list of ordinary codes beside the business list.
class BothListsToolTest : public SearchToolTest {
protected:
    void SetUp() override {
        // The base class writes the business list; without this call only the ordinary codes would
        // be there. copy_file creates no directories, so the data folder must exist by the next
        // line.
        SearchToolTest::SetUp();
        std::filesystem::copy_file(MILTEA_SAMPLE_ADDRESS_LIST, folder_.Data() / "KEN_ALL.CSV");
    }
};

class BothListsCaseTest : public BothListsToolTest {};

TEST_P(BothListsCaseTest, PrintsKindAfterEachHit) {
    const SearchCase& c = GetParam();
    const ToolResult result = Run(c.Arguments);
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Status, c.Status) << result.Err;
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
}

// Places have no name and no office, so those two fields are empty between their tabs.
// "addressFirst" finds the place although its record has no 1-3-2. The --kind rows search for a
// record of the other kind, so a filter that did nothing would give status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BothListsCaseTest,
    testing::Values(SearchCase{"place", {"search", "九段南"}, "1020074\t\t東京都千代田区九段南\t\t地域\n", 0, ""},
                    SearchCase{"officeAndPlace",
                               {"search", "銀座", "3丁目"},
                               "1048003\t株式会社髙島屋\t東京都中央区銀座３丁目\t銀座\t事業所\n",
                               0,
                               ""},
                    SearchCase{"addressFirst",
                               {"search", "千代田区霞が関1-3-2"},
                               "1000013\t\t東京都千代田区霞が関（次のビルを除く）\t\t地域\n",
                               0,
                               ""},
                    SearchCase{"kindArea", {"search", "--kind", "area", "髙島屋"}, "", 1, "見つかりませんでした"},
                    SearchCase{"kindOffice", {"search", "--kind", "office", "九段南"}, "", 1, "見つかりませんでした"},
                    SearchCase{"kindBad", {"search", "--kind", "both", "九段南"}, "", 2, "--kind"}),
    CaseName());

TEST_F(BothListsToolTest, BatchSearchFindsPlacesToo) {
    const ToolResult result = Run({"batch"}, "search\t九段南\nsearch\t髙島屋\n");
    EXPECT_EQ(result.Out, "1020074\t\t東京都千代田区九段南\t\t地域\n"
                          "1048003\t株式会社髙島屋\t東京都中央区銀座３丁目\t銀座\t事業所\n");
    EXPECT_EQ(result.Status, 0) << result.Err;
}

TEST_F(BothListsToolTest, JsonGivesThePlaceAndItsKind) {
    // The half-width kana occur in none of the fields checked below; the place is found all the
    // same.
    const nlohmann::json answer = nlohmann::json::parse(Run({"search", "--json", "--kind", "area", "ｸﾀﾞﾝ"}).Out);
    ASSERT_EQ(answer["items"].size(), 1u);
    const nlohmann::json& item = answer["items"][0];
    EXPECT_EQ(item["kind"], "地域");
    EXPECT_EQ(item["code"], "1020074");
    EXPECT_EQ(item["town_area"], "九段南");
    EXPECT_EQ(item["address"], "東京都千代田区九段南");
    EXPECT_EQ(item["name"], "");
}

} // namespace
