/*
 * Tests the area and address commands of miltea-lookup by running the real program on a temporary
 * folder and checking its output, messages and exit status. Each test starts with both sample
 * lists in the data folder, and some then remove or replace one to see what the tool does without
 * it. The statuses expected here are 0 for an answer, 1 for nothing found, and 2 for a missing
 * list or a batch with a faulty line.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SampleList.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

// A program folder with the sample business list and the sample list of ordinary codes.
class AddressToolTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList(SampleListLines());
        std::filesystem::copy_file(MILTEA_SAMPLE_ADDRESS_LIST, folder_.Data() / "KEN_ALL.CSV");
    }
    ToolResult Run(std::vector<std::string> arguments, const std::string& input = "") {
        // The folder option goes before the command and its other options, so the tool reads this
        // test's lists.
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        return RunTool(arguments, input);
    }

    TempFolder folder_;
};

struct AddressCase : NamedCase {
    std::vector<std::string> Arguments;
    std::string Out;
    int Status;
};

class AddressCommandTest : public AddressToolTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressCommandTest, PrintsPlacesOnePerLine) {
    // Output is compared before the status, and the tool's error text is shown when the status
    // differs.
    const ToolResult result = Run(GetParam().Arguments);
    EXPECT_EQ(result.Out, GetParam().Out);
    EXPECT_EQ(result.Status, GetParam().Status) << result.Err;
}

// The cases cover a code with a hyphen, which is printed without it, and an address split over
// several arguments with ASCII digits, which still matches the full-width floor ３６階. That floor
// scores 100, and the entry for an unknown floor follows with 80. A city name alone, 府中市, fits two
// prefectures, so both are printed with a low 20. Nothing found means empty output and status 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressCommandTest,
    testing::Values(
        AddressCase{{"area"}, {"area", "100-6036"}, "1006036\t東京都\t千代田区\t霞が関霞が関ビル（３６階）\n", 0},
        AddressCase{{"areaNone"}, {"area", "9999999"}, "", 1},
        AddressCase{{"addressWords"},
                    {"address", "千代田区霞が関3-2-5", "霞が関ビル", "36階"},
                    "1006036\t東京都\t千代田区\t霞が関霞が関ビル（３６階）\t100\n"
                    "1006090\t東京都\t千代田区\t霞が関霞が関ビル（地階・階層不明）\t80\n",
                    0},
        AddressCase{
            {"addressWithCandidates"},
            {"address", "府中市"},
            "1830000\t東京都\t府中市\t以下に掲載がない場合\t20\n7260000\t広島県\t府中市\t以下に掲載がない場合\t20\n",
            0},
        AddressCase{{"addressNone"}, {"address", "大阪府大阪市北区"}, "", 1}),
    CaseName());

// The address writes the block as 五丁目 while the list has the range １～１９丁目, so the full confidence
// of 100 needs the kanji numeral to be read as 5 and found inside the range. The town comes back
// whole and also split into its base and the note without the parentheses.
TEST_F(AddressToolTest, JsonItemsCarryEveryFieldAndANumericConfidence) {
    const ToolResult result = Run({"--json", "address", "札幌市中央区大通西五丁目"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const nlohmann::json answer = nlohmann::json::parse(result.Out);
    EXPECT_EQ(answer["operation"], "address");
    EXPECT_EQ(answer["found"], true);
    const nlohmann::json& item = answer["items"][0];
    EXPECT_EQ(item["code"], "0600042");
    EXPECT_EQ(item["prefecture"], "北海道");
    EXPECT_EQ(item["city"], "札幌市中央区");
    EXPECT_EQ(item["town"], "大通西（１～１９丁目）");
    EXPECT_EQ(item["town_base"], "大通西");
    EXPECT_EQ(item["note"], "１～１９丁目");
    EXPECT_EQ(item["reading_prefecture"], "ﾎｯｶｲﾄﾞｳ");
    EXPECT_EQ(item["reading_city"], "ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ");
    EXPECT_EQ(item["reading_town"], "ｵｵﾄﾞｵﾘﾆｼ(1-19ﾁｮｳﾒ)");
    // The comparison with a number fails if the confidence is written as a JSON string.
    EXPECT_EQ(item["confidence"], 100);
}

TEST_F(AddressToolTest, BatchAnswersAreaAndAddressLinesBesideTheOthers) {
    // The third line finds nothing and the fourth has one field too many. Only the fourth makes
    // the status 2, and neither keeps the other lines from being answered.
    const ToolResult result = Run({"--json", "batch"}, "area\t1000301\naddress\t利島村\naddress\t架空市\narea\t1\t2\n");
    EXPECT_EQ(result.Status, 2) << result.Err;
    std::vector<nlohmann::json> answers;
    std::istringstream lines(result.Out);
    for (std::string line; std::getline(lines, line);) {
        answers.push_back(nlohmann::json::parse(line));
    }
    // The loop yields an answer for each input line, so the indexes below match the lines; the
    // assertion stops the test before an index could run past the end.
    ASSERT_EQ(answers.size(), 4U);
    EXPECT_EQ(answers[0]["items"][0]["town"], "利島村一円");
    EXPECT_EQ(answers[1]["operation"], "address");
    EXPECT_EQ(answers[1]["items"][0]["code"], "1000301");
    EXPECT_EQ(answers[2]["found"], false);
    EXPECT_TRUE(answers[3].contains("error"));
}

// A batch of ordinary codes alone runs without the business list; the first line that needs that
// list gets the data error a batch without it gets at start, and the batch stops there.
TEST_F(AddressToolTest, BatchLoadsTheBusinessListOnlyForALineThatNeedsIt) {
    std::filesystem::remove(folder_.List());
    const ToolResult addresses = Run({"batch"}, "area\t1000301\naddress\t利島村\n");
    EXPECT_EQ(addresses.Status, 0) << addresses.Err;
    EXPECT_EQ(addresses.Err, "");
    // The same place is printed twice: the area line has four fields, and the address line adds
    // its confidence, 95.
    EXPECT_EQ(addresses.Out, "1000301\t東京都\t利島村\t利島村一円\n1000301\t東京都\t利島村\t利島村一円\t95\n");

    const ToolResult mixed = Run({"batch"}, "area\t1000301\ncode\t1008001\naddress\t利島村\n");
    EXPECT_EQ(mixed.Status, 2);
    // One line feed means that only the area line before the code line was answered; the address
    // line after it was not reached.
    EXPECT_EQ(std::count(mixed.Out.begin(), mixed.Out.end(), '\n'), 1) << mixed.Out;
    EXPECT_NE(mixed.Err.find("JIGYOSYO.CSV は開けません。"), std::string::npos) << mixed.Err;
    EXPECT_NE(mixed.Err.find("例外（EFOpenError）が発生したため、アプリケーションを終了します！"), std::string::npos);
    // The business list's cache folder must not appear either, neither from the ordinary codes nor
    // from the failed load.
    EXPECT_FALSE(std::filesystem::exists(folder_.Cache()));
}

// The first run has to leave exactly one .idx file in the data folder. An unchanged write time
// after the second run shows that the index was not written again.
TEST_F(AddressToolTest, KeepsTheIndexBesideTheListAndReusesIt) {
    ASSERT_EQ(Run({"area", "1000301"}).Status, 0);
    std::vector<std::filesystem::path> indexes;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Data())) {
        if (entry.path().extension() == ".idx") {
            indexes.push_back(entry.path());
        }
    }
    // An assertion, since front() below needs an element.
    ASSERT_EQ(indexes.size(), 1U);
    const auto written = std::filesystem::last_write_time(indexes.front());
    EXPECT_EQ(Run({"area", "1000301"}).Status, 0);
    EXPECT_EQ(std::filesystem::last_write_time(indexes.front()), written);
}

TEST_F(AddressToolTest, MissingListSaysWhereToPutIt) {
    // Only the list of ordinary codes goes; the business list stays, so the error can come from
    // nothing else.
    std::filesystem::remove(folder_.Data() / "KEN_ALL.CSV");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"area", "1000301"}, std::vector<std::string>{"address", "利島村"}}) {
        const ToolResult result = Run(arguments);
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Out, "");
        EXPECT_NE(result.Err.find("KEN_ALL.CSV"), std::string::npos) << result.Err;
        EXPECT_NE(result.Err.find(folder_.Data().string()), std::string::npos) << result.Err;
    }
    // A batch reports the missing list too, with the request to put it in place.
    const ToolResult batch = Run({"batch"}, "address\t利島村\n");
    EXPECT_EQ(batch.Status, 2);
    EXPECT_NE(batch.Err.find("置いてください"), std::string::npos) << batch.Err;
}

TEST_F(AddressToolTest, Utf8ListIsReadToo) {
    // With the code page 932 file gone, the UTF-8 file is the only source. It holds the same
    // sample converted, so the answer must equal that of the area case above.
    std::filesystem::remove(folder_.Data() / "KEN_ALL.CSV");
    WriteBytes(folder_.Data() / "utf_ken_all.csv", CodePage::AnsiToUtf8(ReadBytes(MILTEA_SAMPLE_ADDRESS_LIST)));
    const ToolResult result = Run({"area", "1006036"});
    EXPECT_EQ(result.Out, "1006036\t東京都\t千代田区\t霞が関霞が関ビル（３６階）\n");
    EXPECT_EQ(result.Status, 0) << result.Err;
}

} // namespace
