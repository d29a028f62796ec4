#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleList.h"
#include "support/FileBytes.h"
#include "support/RequiredProgram.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

class LabelsToolTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.WriteList(SampleListLines());
        std::ofstream(folder_ / "list.csv")
            << "\xEF\xBB\xBF"
               "会社名,部署,郵便番号,住所\r\n"
               "株式会社見本商事,総務部,100-0013,東京都千代田区霞が関1丁目3番2号 郵便プラザ503室\r\n"
               "\"有限会社\"\"引用\"\"\",,1000000,東京都千代田区\r\n"
               "株式会社Ａ,,1008001,東京都千代田区丸の内１丁目\r\n";
    }

    ToolResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--dir", folder_.Path().string()});
        return RunTool(arguments);
    }

    std::string PdfText(const std::string& pdf) {
        const std::string text = folder_ / "text.txt";
        const std::string pdftotext = RequiredProgram("pdftotext", "poppler-utils");
        EXPECT_EQ(std::system(("'" + pdftotext + "' '" + pdf + "' '" + text + "'").c_str()), 0);
        return ReadBytes(text);
    }

    TempFolder folder_;
};

// Every row becomes a label; one without a barcode makes the status 1, as a lookup that found
// nothing does.
TEST_F(LabelsToolTest, WritesEveryRowThroughTheHelper) {
    const std::string pdf = folder_ / "out.pdf";
    const ToolResult result = Run(
        {"labels", folder_ / "list.csv", "--output", pdf, "--layout", "a4-21", "--honorific", "御中", "--start", "20"});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("3 枚"), std::string::npos) << result.Err;
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"株式会社見本商事", "有限会社\"引用\"", "株式会社Ａ", "100-0013", "100-8001", "御中"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// A workbook written by another program (openpyxl), its code stored as a number without its
// leading zero, is read with its columns found from the header.
TEST_F(LabelsToolTest, ReadsAWorkbookFromAnotherWriter) {
    const std::string xlsx = folder_ / "list.xlsx";
    const std::string script = "import openpyxl,sys\n"
                               "b=openpyxl.Workbook();s=b.active\n"
                               "s.append(['氏名','〒','所在地','部署'])\n"
                               "s.append(['北の見本商会',600042,'北海道札幌市中央区大通西5丁目3-1','経理課'])\n"
                               "b.save(sys.argv[1])\n";
    std::ofstream(folder_ / "make.py") << script;
    ASSERT_EQ(std::system((std::string(MILTEA_PYTHON) + " '" + (folder_ / "make.py") + "' '" + xlsx + "'").c_str()), 0);
    const std::string pdf = folder_ / "out.pdf";
    const ToolResult result = Run({"labels", xlsx, "--output", pdf, "--honorific", "none"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::string text = PdfText(pdf);
    for (const char* expected : {"北の見本商会", "経理課", "060-0042", "大通西5丁目3-1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(text.find("様"), std::string::npos);
}

// On a sheet too narrow for the barcode the labels are made, and the tool says why they lack it.
TEST_F(LabelsToolTest, NarrowSheetSaysTheBarcodeDoesNotFit) {
    const std::string pdf = folder_ / "out.pdf";
    const ToolResult result = Run({"labels", folder_ / "list.csv", "--output", pdf, "--layout", "a4-44"});
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Err.find("バーコードが入りません"), std::string::npos) << result.Err;
    EXPECT_NE(PdfText(pdf).find("株式会社見本商事"), std::string::npos);
}

TEST_F(LabelsToolTest, BadRequestsAreRefusedWithoutAFile) {
    const std::string pdf = folder_ / "out.pdf";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"labels", folder_ / "list.csv", "--output", pdf, "--layout", "a4-99"}, "--layout"},
        {{"labels", folder_ / "list.csv", "--output", pdf, "--honorific", "殿"}, "--honorific"},
        {{"labels", folder_ / "list.csv", "--output", pdf, "--start", "13"}, "--start"},
        {{"labels", folder_ / "missing.csv", "--output", pdf}, "開けません"},
        {{"labels", folder_ / "nolabels.csv", "--output", pdf}, "住所の列"},
    };
    std::ofstream(folder_ / "nolabels.csv") << "a,b\n1,2\n";
    for (const auto& [arguments, message] : cases) {
        const ToolResult result = Run(arguments);
        EXPECT_EQ(result.Status, 2) << message;
        EXPECT_NE(result.Err.find(message), std::string::npos) << result.Err;
        EXPECT_FALSE(std::filesystem::exists(pdf)) << message;
    }
}

} // namespace
