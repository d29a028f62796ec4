#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "ToolProcess.h"
#include "platform/CodePage.h"
#include "sheets/SheetFile.h"
#include "support/FileBytes.h"
#include "support/ListRecord.h"
#include "support/TempFolder.h"

namespace {

class CheckToolTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList({ListRecord("北海道", "札幌市中央区", "北四条西", "４丁目１番地", "伊藤組土建　（株）", "0608554"),
                           ListRecord("東京都", "港区", "芝公園", "１－１", "ミルテア株式会社", "1058799")});
    }

    ToolResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string(), "check"});
        return RunTool(arguments);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_ / name;
        WriteBytes(path, bytes);
        return path;
    }

    TempFolder folder_;
};

const std::string List = "No,取引先,所在地,〒\r\n"
                         "1,伊藤組土建(株) 御中,札幌市中央区北4条西4-1,0608554\r\n"
                         "\r\n"
                         "3,ﾐﾙﾃｱ,東京都港区芝公園一丁目1番,105-0011\r\n";

TEST_F(CheckToolTest, WritesOneAnswerPerDataRowAndExitsOneWhenSomeAreNotRight) {
    const ToolResult text = Run({Write("list.csv", List)});
    EXPECT_EQ(text.Status, 1) << text.Err;
    EXPECT_EQ(text.Out, "1\tok\t0608554\t100\t事業所名と住所が一致\n"
                        "3\tindividual\t1058799\t100\t事業所名と住所が一致、指定の番号は事業所の番号ではない\n");
    const ToolResult json = Run({folder_ / "list.csv", "--json"});
    const auto second = nlohmann::json::parse(json.Out.substr(json.Out.find('\n') + 1));
    EXPECT_EQ(second["row"], 3);
    EXPECT_EQ(second["status"], "individual");
    EXPECT_EQ(second["code"], "1058799");
    EXPECT_EQ(second["code_kind"], "individual");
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
    EXPECT_EQ(result.Out, "");
    const std::string written = CodePage::AnsiToUtf8(ReadBytes(output));
    EXPECT_EQ(written, "No,取引先,所在地,〒,判定,郵便番号（確認後）,種別,信頼度,根拠\r\n"
                       "1,伊藤組土建(株) 御中,札幌市中央区北4条西4-1,0608554,正しい,0608554,個別,100,事業所名と住所が一致\r\n"
                       "\r\n"
                       "3,ﾐﾙﾃｱ,東京都港区芝公園一丁目1番,105-0011,個別番号あり,1058799,個別,100,"
                       "事業所名と住所が一致、指定の番号は事業所の番号ではない\r\n");
    const std::string book = folder_ / "checked.xlsx";
    ASSERT_EQ(Run({input, "--output", book, "--name-column", "取引先", "--address-columns", "所在地"}).Status, 1);
    const Table rows = SheetFile::Read(book, {}).Rows();
    EXPECT_EQ(rows.Cell(3, 5), "1058799");
    EXPECT_FALSE(rows.IsNumber(3, 5));
}

TEST_F(CheckToolTest, ExitsTwoWhenTheFileOrItsColumnsCannotBeReadAndNeverOverwritesTheInput) {
    const std::string input = Write("list.csv", List);
    struct Case {
        std::vector<std::string> Arguments;
        std::string ErrPart;
    };
    for (const Case& c : std::vector<Case>{
             {{folder_ / "missing.csv"}, "開けません"},
             {{Write("broken.csv", "住所\n\"never closed\n")}, "引用符"},
             {{Write("noheader.csv", "a,b\n")}, "--address-columns"},
             {{input, "--address-columns", "住所1"}, "「住所1」"},
             {{input, "--output", input}, "同じ名前"},
             {{input, "--encoding", "latin1"}, ""}}) {
        const ToolResult result = Run(c.Arguments);
        EXPECT_EQ(result.Status, 2) << c.Arguments.front();
        EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
    }
    EXPECT_EQ(ReadBytes(input), List);
}

} // namespace
