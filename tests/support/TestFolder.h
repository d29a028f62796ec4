#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/FatalDataErrorReport.h"
#include "platform/CodePage.h"

// A temporary application folder with a data/ folder, removed with everything in it at the end.
class TestFolder {
public:
    TestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "miltea-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(Data());
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path Data() const { return root_ / "data"; }
    std::filesystem::path Cache() const { return Data() / "prefectures"; }
    // The folder as the data store's ANSI path.
    std::string AnsiRoot() const { return CodePage::Utf8ToAnsi(root_.string()); }

    // Writes the input list: each UTF-8 line converted to code page 932 and ended by CR LF.
    void WriteList(std::initializer_list<std::string_view> utf8Lines) const {
        std::string bytes;
        for (const std::string_view line : utf8Lines) {
            bytes += CodePage::Utf8ToAnsi(line);
            bytes += "\r\n";
        }
        WriteBytes(Data() / "JIGYOSYO.CSV", bytes);
    }

    static void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::filesystem::path root_;
};

// One record of Japan Post's list in its 13-field form, as UTF-8 text.
inline std::string Record(std::string_view prefecture, std::string_view city, std::string_view town,
                          std::string_view detail, std::string_view name, std::string_view code) {
    std::string line = "13101,\"ｶﾅ\",\"";
    line.append(name).append("\",\"").append(prefecture).append("\",\"").append(city).append("\",\"");
    line.append(town).append("\",\"").append(detail).append("\",\"").append(code);
    line.append("\",\"100  \",\"銀座\",0,0,0");
    return line;
}

// Records every fatal data error report and termination request of the data stores given it.
class ReportRecorder : public DataErrorPresenter {
public:
    struct Report {
        ReportOwner Owner;
        std::string Text;
        std::string Caption;
    };

    std::string Title() const override { return "ミルテア"; }
    void ShowErrorBox(ReportOwner owner, const std::string& text, const std::string& caption) override {
        reports_.push_back({owner, text, caption});
    }
    void RequestTermination() override { ++terminations_; }

    const std::vector<Report>& Reports() const { return reports_; }
    int Terminations() const { return terminations_; }

private:
    std::vector<Report> reports_;
    int terminations_ = 0;
};
