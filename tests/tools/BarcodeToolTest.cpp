/*
 * Tests the barcode command of miltea-lookup, both alone and as batch lines, by running the
 * program on a temporary folder. The folder starts with the sample business list only; tests that
 * need the list of ordinary codes write KEN_ALL.CSV themselves, since its presence changes where
 * an address is split. A barcode is checked as its row of 23 symbols: start, seven digits of the
 * code, thirteen places for the address number, a check digit and stop.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SampleList.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

class BarcodeToolTest : public testing::Test {
protected:
    void SetUp() override { folder_.WriteList(SampleListLines()); }

    ToolResult Run(std::vector<std::string> arguments, const std::string& input = "") {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        return RunTool(arguments, input);
    }

    TempFolder folder_;
};

TEST_F(BarcodeToolTest, AreaCodeTakesTheAddressNumber) {
    const ToolResult result = Run({"barcode", "100-0013", "東京都千代田区霞が関1丁目3番2号 郵便プラザ503室"});
    // The address gives 1-3-2-503, nine symbols, so four CC4 fill the thirteen places. The check
    // digit brings the sum to a multiple of 19: the digits make 19, three hyphens at 10 make 30
    // and four CC4 at 14 make 56, together 105, and 9 more gives 114.
    EXPECT_EQ(result.Out, "STC 1 0 0 0 0 1 3 1 - 3 - 2 - 5 0 3 CC4 CC4 CC4 CC4 9 SPC\n");
    EXPECT_EQ(result.Status, 0) << result.Err;
}

// The establishment list decides: its codes carry no address number, whatever the address says.
TEST_F(BarcodeToolTest, JsonOfAnEstablishmentsCodeAndOfADefaultCode) {
    const nlohmann::json individual = nlohmann::json::parse(Run({"--json", "barcode", "1008001", "丸の内1-1"}).Out);
    EXPECT_EQ(individual["code"], "1008001");
    EXPECT_EQ(individual["address_number"], "");
    ASSERT_EQ(individual["symbols"].size(), 23U);
    // Index 0 is the start symbol and 1 to 7 are the code, so index 8 is the first place of the
    // address number. A filler there means that the number is empty.
    EXPECT_EQ(individual["symbols"][8], "CC4");
    EXPECT_TRUE(individual["reason"].is_null());

    // A code ending in 00 gets no barcode: status 1, null symbols and a reason that mentions the
    // 00.
    const ToolResult result = Run({"--json", "barcode", "1000000", "東京都千代田区1-1"});
    EXPECT_EQ(result.Status, 1);
    const nlohmann::json none = nlohmann::json::parse(result.Out);
    EXPECT_TRUE(none["symbols"].is_null());
    EXPECT_NE(none["reason"].get<std::string>().find("00"), std::string::npos);
}

// The manual's worked example of a town area named with a number: 北六条東 ends where the list of
// ordinary codes says, where the plain rule would take its 6 for the street number.
TEST_F(BarcodeToolTest, TheListOfOrdinaryCodesSplitsTheTownArea) {
    const std::vector<std::string> arguments{"--json", "barcode", "060-0906",
                                             "北海道札幌市東区北6条東4丁目 郵便センター6号館"};
    // No KEN_ALL.CSV exists yet, so the split falls before the first numeral and the 6 of 北6条東 is
    // taken into the number.
    EXPECT_EQ(nlohmann::json::parse(Run(arguments).Out)["address_number"], "6-4-6");
    // The list has the town with a kanji numeral, 北六条東, while the address has an ASCII 6; the two
    // must match for the town to end after 東, which leaves 4-6.
    WriteAnsi(folder_.Data() / "KEN_ALL.CSV",
              "01103,\"060  \",\"0600906\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾋｶﾞｼｸ\",\"ｷﾀ6ｼﾞｮｳﾋｶﾞｼ(1-7ﾁｮｳﾒ)\",\"北海道\","
              "\"札幌市東区\",\"北六条東（１～７丁目）\",1,0,1,0,0,0\r\n");
    const nlohmann::json barcode = nlohmann::json::parse(Run(arguments).Out);
    EXPECT_EQ(barcode["address_number"], "4-6");
    EXPECT_EQ(barcode["symbols"][8], "4");
    EXPECT_EQ(barcode["split"], "town-list");
}

// Where the list of ordinary codes does not know the address's town, and whenever the list is the
// bundled sample, the address is split before its first numeral, and the answer says so.
TEST_F(BarcodeToolTest, AnUnknownTownOrTheBundledSampleSplitsBeforeTheFirstNumeral) {
    const std::vector<std::string> kyobashi{"barcode", "1040031", "東京都中央区京橋1-1-1"};
    const std::vector<std::string> kitaRokujo{"barcode", "060-0906", "北海道札幌市東区北6条東4丁目 郵便センター6号館"};
    // This list holds a single town in Sapporo, so it cannot know 京橋 but does know 北6条東.
    WriteAnsi(folder_.Data() / "KEN_ALL.CSV",
              "01103,\"060  \",\"0600906\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾋｶﾞｼｸ\",\"ｷﾀ6ｼﾞｮｳﾋｶﾞｼ(1-7ﾁｮｳﾒ)\",\"北海道\","
              "\"札幌市東区\",\"北六条東（１～７丁目）\",1,0,1,0,0,0\r\n");
    const ToolResult unknownTown = Run(kyobashi);
    // The fallback is no failure: the barcode is printed with status 0, and the note about the
    // split goes to standard error.
    EXPECT_EQ(unknownTown.Status, 0) << unknownTown.Err;
    EXPECT_EQ(unknownTown.Out, "STC 1 0 4 0 0 3 1 1 - 1 - 1 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 8 SPC\n");
    EXPECT_NE(unknownTown.Err.find("最初の数字の前"), std::string::npos) << unknownTown.Err;
    std::vector<std::string> json = kitaRokujo;
    json.insert(json.begin(), "--json");
    // The same list file does split the town it knows, so the fallback above depends on the
    // address and not on the file.
    EXPECT_EQ(nlohmann::json::parse(Run(json).Out)["split"], "town-list");

    // Overwriting is needed because the one-town list is already there under the same name.
    std::filesystem::copy_file(MILTEA_SAMPLE_ADDRESS_LIST, folder_.Data() / "KEN_ALL.CSV",
                               std::filesystem::copy_options::overwrite_existing);
    const nlohmann::json sample = nlohmann::json::parse(Run(json).Out);
    EXPECT_EQ(sample["address_number"], "6-4-6");
    // The address that was split by the list a moment ago now falls back, and its number grows
    // from 4-6 to 6-4-6.
    EXPECT_EQ(sample["split"], "first-numeral");
    EXPECT_EQ(Run(kyobashi).Status, 0);
}

TEST_F(BarcodeToolTest, BatchAnswersEachLineAndGivesTheReasonWhereThereIsNoBarcode) {
    // The second line has an address without a number, so its reason goes to the output. The third
    // lacks the address field, so it is an error reported with its line number, and it sets the
    // status to 2.
    const ToolResult result = Run({"batch"}, "barcode\t1000013\t東京都千代田区霞が関1-3-2\n"
                                             "barcode\t1000013\t東京都千代田区霞が関\n"
                                             "barcode\t1000013\n");
    const std::string firstLine = result.Out.substr(0, result.Out.find('\n'));
    EXPECT_EQ(firstLine, "STC 1 0 0 0 0 1 3 1 - 3 - 2 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 9 SPC");
    EXPECT_NE(result.Out.find("分けられない"), std::string::npos) << result.Out;
    EXPECT_NE(result.Err.find("3 行目"), std::string::npos) << result.Err;
    EXPECT_EQ(result.Status, 2);
}

// Each line's item is the object that the one-shot command writes, symbols as an array or null.
TEST_F(BarcodeToolTest, BatchJsonItemIsTheOneShotObject) {
    // Two of these should give a barcode, the first with an address number and the second, an
    // establishment's code, without. The other two should give none: a code ending in 00 and an
    // address without a number.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"100-0013", "東京都千代田区霞が関1丁目3番2号 郵便プラザ503室"},
        {"1008001", "丸の内1-1"},
        {"1000000", "東京都千代田区1-1"},
        {"1000013", "東京都千代田区霞が関"},
    };
    std::string input;
    for (const auto& [code, address] : cases) {
        input += "barcode\t" + code + "\t" + address + "\n";
    }
    const ToolResult batch = Run({"--json", "batch"}, input);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < batch.Out.size();) {
        const std::size_t end = batch.Out.find('\n', start);
        lines.push_back(batch.Out.substr(start, end - start));
        start = end + 1;
    }
    // The answers are matched to the cases by position, so the counts have to agree first.
    ASSERT_EQ(lines.size(), cases.size()) << batch.Out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [code, address] = cases[i];
        const nlohmann::json answer = nlohmann::json::parse(lines[i]);
        const nlohmann::json oneShot = nlohmann::json::parse(Run({"--json", "barcode", code, address}).Out);
        EXPECT_EQ(answer["operation"], "barcode");
        // Batch lines are counted from 1, the cases from 0.
        EXPECT_EQ(answer["line"], i + 1);
        EXPECT_EQ(answer["found"], oneShot["symbols"].is_array()) << lines[i];
        // A line without a barcode still carries one item, which holds the reason, although its
        // found is false.
        ASSERT_EQ(answer["items"].size(), 1U) << lines[i];
        EXPECT_EQ(answer["items"][0], oneShot) << code << " " << address;
    }
    // The loop only compares the two forms with each other, so it would also pass if no case gave
    // a barcode. These two checks make sure that both an array and a null occurred.
    EXPECT_TRUE(nlohmann::json::parse(lines[0])["items"][0]["symbols"].is_array());
    EXPECT_TRUE(nlohmann::json::parse(lines[2])["items"][0]["symbols"].is_null());
}

} // namespace
