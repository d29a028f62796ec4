#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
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

    // A list long enough that drawing it takes a while.
    std::string LongList() {
        const std::string path = folder_ / "long.csv";
        std::ofstream list(path);
        list << "会社名,郵便番号,住所\r\n";
        for (int row = 0; row < 5000; ++row) {
            list << "株式会社見本商事" << row << ",100-0013,東京都千代田区霞が関1丁目3番2号\r\n";
        }
        return path;
    }

    // The names in the folder that are temporary files.
    std::vector<std::string> Temporaries() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            if (entry.path().filename().string().find(".tmp.") != std::string::npos) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    TempFolder folder_;
};

bool WaitUntil(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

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

// A customer list without codes, as most are: each row's code is looked up as the check does (the
// establishment whose name and address agree, else the address's area code), printed, and given a
// barcode; a row that cannot be placed still gets its label, and the run ends with a count per reason.
TEST_F(LabelsToolTest, RowsWithoutACodeAreLookedUpAndNeverStopTheRun) {
    WriteAnsi(folder_.Data() / "KEN_ALL.CSV",
              "13101,\"100  \",\"1000013\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ｶｽﾐｶﾞｾｷ\",\"東京都\",\"千代田区\",\"霞が関\","
              "0,0,1,0,0,0\r\n");
    const std::string list = folder_ / "nocodes.csv";
    std::ofstream(list) << "会社名,郵便番号,住所\r\n"
                           "株式会社Ａ,,東京都千代田区丸の内１丁目\r\n"
                           "見本商事,,東京都千代田区霞が関1丁目3番2号\r\n"
                           "どこか商店,,月の裏側\r\n"
                           "遠く商店,,遠い国の町\r\n";
    const std::string pdf = folder_ / "out.pdf";
    const ToolResult result = Run({"labels", list, "--output", pdf});
    EXPECT_EQ(result.Status, 1) << result.Err;
    EXPECT_NE(result.Err.find("4 枚"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("2 件はバーコードなし: 住所から番号を決められません"), std::string::npos) << result.Err;
    const std::string text = PdfText(pdf);
    for (const char* expected : {"100-8001", "100-0013", "どこか商店", "遠く商店", "住所から番号を決められません"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(result.Err.find("KEN_ALL"), std::string::npos) << result.Err;

    // Without the list of ordinary codes only establishments are found, and the tool says why.
    std::filesystem::remove(folder_.Data() / "KEN_ALL.CSV");
    const ToolResult withoutAreas = Run({"labels", list, "--output", pdf});
    EXPECT_EQ(withoutAreas.Status, 1) << withoutAreas.Err;
    EXPECT_NE(withoutAreas.Err.find("3 件はバーコードなし"), std::string::npos) << withoutAreas.Err;
    EXPECT_NE(withoutAreas.Err.find("KEN_ALL.CSV"), std::string::npos) << withoutAreas.Err;
}

// A list written by `check --output` carries the code the check settled on: labels use it, not
// the code the list had.
TEST_F(LabelsToolTest, ACheckedListsSettledCodeIsUsed) {
    const std::string list = folder_ / "checked.csv";
    std::ofstream(list) << "会社名,郵便番号,住所,判定,郵便番号（確認後）,種別,信頼度,根拠\r\n"
                           "株式会社Ａ,100-8002,東京都千代田区丸の内１丁目,変更あり,1008001,個別,95,\r\n";
    const std::string pdf = folder_ / "out.pdf";
    const ToolResult result = Run({"labels", list, "--output", pdf});
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("100-8001"), std::string::npos) << text;
    EXPECT_EQ(text.find("100-8002"), std::string::npos) << text;
}

// By default the honorific is decided per row: 御中 for a name with a legal form, a row naming a
// department and a row whose code is an establishment's own, 様 for a person.
TEST_F(LabelsToolTest, HonorificIsDecidedPerRow) {
    const std::string list = folder_ / "people.csv";
    std::ofstream(list) << "氏名,部署,郵便番号,住所\r\n"
                           "見本太郎,,100-0013,東京都千代田区霞が関1丁目3番2号\r\n"
                           "見本商事（株）,,100-0013,東京都千代田区霞が関1丁目3番2号\r\n"
                           "見本花子,経理課,100-0013,東京都千代田区霞が関1丁目3番2号\r\n"
                           "丸の内受付,,1008001,東京都千代田区丸の内１丁目\r\n";
    const std::string pdf = folder_ / "out.pdf";
    // One label a page, so the text reads label by label.
    const ToolResult result = Run({"labels", list, "--output", pdf, "--layout", "chou3"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    std::string text = PdfText(pdf);
    for (const std::string blank : {"\n", " ", "　"}) {
        for (std::size_t at = text.find(blank); at != std::string::npos; at = text.find(blank, at)) {
            text.erase(at, blank.size());
        }
    }
    for (const char* expected : {"見本太郎様", "見本商事（株）御中", "経理課御中", "丸の内受付御中"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(text.find("見本太郎御中"), std::string::npos) << text;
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

// The output is never the list read, however its path is written, nor the postal-code list, nor
// anything that is no regular file: each is refused before a label is made and left as it was.
TEST_F(LabelsToolTest, RefusesAnOutputThatIsTheListOrNoRegularFile) {
    const std::string list = folder_ / "list.csv";
    const std::string before = ReadBytes(list);
    std::filesystem::create_directory(folder_.Path() / "sub");
    std::filesystem::create_hard_link(list, folder_.Path() / "hard.csv");
    // A copy of /dev/null where the tests may make a device (CI runs as root); else /dev/null.
    const std::string device = ::geteuid() == 0 ? folder_ / "null" : std::string("/dev/null");
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    }
    const std::vector<std::pair<std::string, std::string>> cases{{list, "同じファイル"},
                                                                 {folder_ / "sub/../list.csv", "同じファイル"},
                                                                 {folder_ / "hard.csv", "同じファイル"},
                                                                 {device, "通常のファイルではありません"},
                                                                 {folder_ / "sub", "フォルダー"},
                                                                 {folder_.List().string(), "郵便番号の一覧です"}};
    const std::string business = ReadBytes(folder_.List());
    for (const auto& [output, message] : cases) {
        const ToolResult result = Run({"labels", list, "--output", output});
        EXPECT_EQ(result.Status, 2) << output;
        EXPECT_NE(result.Err.find(message), std::string::npos) << result.Err;
    }
    EXPECT_EQ(ReadBytes(list), before);
    EXPECT_EQ(ReadBytes(folder_.List()), business);
    struct stat status {};
    ASSERT_EQ(::stat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_TRUE(std::filesystem::is_directory(folder_.Path() / "sub"));
}

// A link planted at the output's name (in a shared folder, by another user) is replaced by the
// PDF; the file it points to is left alone. A PDF replaced keeps its mode.
TEST_F(LabelsToolTest, ReplacesALinkAtTheNameAndKeepsTheModeOfAFileReplaced) {
    const std::string victim = folder_ / "victim.txt";
    WriteBytes(victim, "precious");
    std::filesystem::create_symlink(victim, folder_.Path() / "out.pdf");
    ASSERT_EQ(Run({"labels", folder_ / "list.csv", "--output", folder_ / "out.pdf"}).Status, 1);
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(folder_.Path() / "out.pdf"));
    EXPECT_NE(PdfText(folder_ / "out.pdf").find("株式会社見本商事"), std::string::npos);
    ::chmod((folder_ / "out.pdf").c_str(), 0600);
    ASSERT_EQ(Run({"labels", folder_ / "list.csv", "--output", folder_ / "out.pdf"}).Status, 1);
    struct stat status {};
    ASSERT_EQ(::stat((folder_ / "out.pdf").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_TRUE(Temporaries().empty());
}

// The tool killed while the helper draws: the helper ends with it, the output stays as it was
// and no temporary file is left.
TEST_F(LabelsToolTest, TheHelperEndsWithAKilledToolAndLeavesTheOutputAsItWas) {
    const std::string pdf = folder_ / "out.pdf";
    WriteBytes(pdf, "old");
    RunningTool tool({"--dir", folder_.Path().string(), "labels", LongList(), "--output", pdf}, folder_ / "err.txt");
    ASSERT_TRUE(WaitUntil([&] { return !Temporaries().empty(); })) << "the helper never started the PDF";
    const std::vector<pid_t> helpers = ChildProcesses(tool.Pid());
    ASSERT_EQ(helpers.size(), 1u);
    tool.Signal(SIGKILL);
    EXPECT_EQ(tool.Wait(), 128 + SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return ProcessEnded(helpers.front()); })) << "the helper outlived the tool";
    EXPECT_TRUE(WaitUntil([&] { return Temporaries().empty(); }));
    EXPECT_EQ(ReadBytes(pdf), "old");
}

// Interrupted while the helper draws, the tool says only that it was interrupted, ends with the
// signal's status, and the output stays as it was.
TEST_F(LabelsToolTest, AnInterruptionLeavesTheOutputAsItWasAndSaysSo) {
    const std::string pdf = folder_ / "out.pdf";
    WriteBytes(pdf, "old");
    const std::string errors = folder_ / "err.txt";
    RunningTool tool({"--dir", folder_.Path().string(), "labels", LongList(), "--output", pdf}, errors);
    ASSERT_TRUE(WaitUntil([&] { return !Temporaries().empty(); })) << "the helper never started the PDF";
    const std::vector<pid_t> helpers = ChildProcesses(tool.Pid());
    ASSERT_EQ(helpers.size(), 1u);
    tool.Signal(SIGTERM);
    EXPECT_EQ(tool.Wait(), 128 + SIGTERM);
    EXPECT_EQ(ReadBytes(errors), "中断しました。(interrupted)\n");
    EXPECT_TRUE(ProcessEnded(helpers.front()));
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(ReadBytes(pdf), "old");
}

} // namespace
