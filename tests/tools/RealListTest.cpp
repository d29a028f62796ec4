/*
 * Checks the tool against the full list by asking for all of it in batch mode. The list is parsed
 * once into memory for the whole suite, and each test gets a folder that links to the same file.
 * One test goes from codes to establishments, the other from places to codes; both build one long
 * input, then match the JSON answers to the queries by position.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/EstablishmentFields.h"
#include "platform/StringList.h"
#include "support/FileBytes.h"
#include "support/RealList.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace {

// One establishment of Japan Post's list, in UTF-8.
struct Establishment {
    std::string Prefecture;
    std::string City;
    std::string Place;
    std::string Code;
};

std::vector<Establishment> ReadRealList(const std::filesystem::path& path) {
    const std::string text = ReadBytes(path);
    std::vector<Establishment> list;
    StringList fields;
    for (const std::string_view line : SplitLines(text)) {
        fields.SetCommaText(line);
        const auto utf8 = [&fields](int i) { return CodePage::AnsiToUtf8(fields[i]); };
        using F = EstablishmentFields;
        // The place is joined the way the tool prints it: town, detail, a full-width space, then
        // the name. A change of that form in the tool must be repeated here.
        list.push_back({utf8(F::Prefecture), utf8(F::City),
                        utf8(F::TownArea) + utf8(F::AddressDetail) + "　" + utf8(F::Name), utf8(F::Code)});
    }
    return list;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> answers;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        answers.push_back(nlohmann::json::parse(line));
    }
    return answers;
}

bool Holds(const nlohmann::json& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

class RealListTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without the file list_ stays null, which SetUp takes as the sign to skip.
        if (HasRealList()) {
            list_ = new std::vector<Establishment>(ReadRealList(RealListPath()));
        }
    }
    static void TearDownTestSuite() {
        delete list_;
        list_ = nullptr;
    }

    void SetUp() override {
        if (list_ == nullptr) {
            // A skip in SetUp also keeps the test body from running, so the bodies may dereference
            // list_.
            GTEST_SKIP() << "Japan Post's list is not at " << RealListPath();
        }
        folder_.LinkList(RealListPath());
    }

    ToolResult Batch(const std::string& input) {
        ToolResult result = RunTool({"--dir", folder_.Path().string(), "--json", "batch"}, input);
        EXPECT_FALSE(std::filesystem::exists(folder_.Cache()));
        return result;
    }

    static std::vector<Establishment>* list_;
    TempFolder folder_;
};

std::vector<Establishment>* RealListTest::list_ = nullptr;

TEST_F(RealListTest, EveryCodeFindsEveryEstablishmentThatCarriesIt) {
    // The map sorts the codes, and queries and answers both follow that order. The set merges
    // records that are the same in all three parts.
    std::map<std::string, std::set<std::string>> recordsByCode;
    for (const Establishment& e : *list_) {
        recordsByCode[e.Code].insert(e.Prefecture + e.City + e.Place);
    }
    std::string input;
    for (const auto& [code, records] : recordsByCode) {
        input += "code\t" + code + "\n";
    }
    const ToolResult result = Batch(input);
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::vector<nlohmann::json> answers = JsonLines(result.Out);
    // One answer per query must be certain here, since the loop steps through expected without
    // looking for its end.
    ASSERT_EQ(answers.size(), recordsByCode.size());
    auto expected = recordsByCode.begin();
    for (const nlohmann::json& answer : answers) {
        ASSERT_EQ(answer["arguments"]["code"], expected->first);
        for (const std::string& record : expected->second) {
            // Extra items are accepted; only a missing record fails.
            EXPECT_TRUE(Holds(answer["items"], record)) << expected->first << " " << record;
        }
        ++expected;
    }
}

// After each prefecture's cities, every place entry of the prefecture is asked for by city and
// place entry; each answer holds the establishment's code.
TEST_F(RealListTest, EveryPlaceEntryFindsItsCode) {
    std::string input;
    std::vector<const Establishment*> asked;
    std::string prefecture;
    for (const Establishment& e : *list_) {
        // A batch find names no prefecture, so a cities query has to come first whenever the
        // prefecture changes.
        if (e.Prefecture != prefecture) {
            prefecture = e.Prefecture;
            input += "cities\t" + prefecture + "\n";
            // The null stands for the cities query and keeps asked in step with the answers, one
            // entry per input line.
            asked.push_back(nullptr);
        }
        input += "find\t" + e.City + "\t" + e.Place + "\n";
        // The pointers stay valid because list_ is not changed while the test runs.
        asked.push_back(&e);
    }
    const ToolResult result = Batch(input);
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::vector<nlohmann::json> answers = JsonLines(result.Out);
    ASSERT_EQ(answers.size(), asked.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (asked[i] != nullptr) {
            // The code is looked for among the items because one place can have several codes.
            EXPECT_TRUE(Holds(answers[i]["items"], asked[i]->Code)) << asked[i]->City << " " << asked[i]->Place;
        }
    }
}

} // namespace
