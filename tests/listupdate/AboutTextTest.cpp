/*
 * Tests the text that names the edition of the data in use, and the recognition of the bundled
 * samples. WithDataLine is checked through a table of texts before and after, EditionOfText by
 * reading back what EditionText writes and by lines that must give no date, and IsSample on the
 * sample files themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "listupdate/AboutText.h"
#include "listupdate/BundledSamples.h"
#include "listupdate/EditionDate.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"

namespace {

struct AboutCase {
    const char* Case;
    std::string Before;
    std::string After;
};

// GoogleTest finds this overload by its name and argument type, and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const AboutCase& value, std::ostream* out) {
    *out << value.Case;
}

class AboutTextTest : public testing::TestWithParam<AboutCase> {};

TEST_P(AboutTextTest, ChangesOnlyTheSecondNonEmptyLine) {
    EXPECT_EQ(WithDataLine(GetParam().Before, "NEW"), GetParam().After);
}

// The last three cases fix what happens without a second line: it is added with the line break the
// text already uses, with CR LF when there is none, and an empty text stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, AboutTextTest,
                         testing::Values(AboutCase{"LineFeeds", "Version 5.0.0\nOLD\nthird\nfourth\n",
                                                   "Version 5.0.0\nNEW\nthird\nfourth\n"},
                                         AboutCase{"CrLf", "V\r\nOLD\r\nthird\r\n", "V\r\nNEW\r\nthird\r\n"},
                                         AboutCase{"EmptyLinesBetween", "\nV\n\r\n\nOLD\nx", "\nV\n\r\n\nNEW\nx"},
                                         AboutCase{"SecondLineLast", "V\nOLD", "V\nNEW"},
                                         AboutCase{"OneLine", "V\n", "V\nNEW\n"},
                                         AboutCase{"OneLineWithoutBreak", "V", "V\r\nNEW"}, AboutCase{"Empty", "", ""}),
                         [](const testing::TestParamInfo<AboutCase>& info) { return info.param.Case; });

// The data line an update writes gives its date back; the sample's line and a day not in the
// calendar give none.
TEST(EditionOfText, ReadsTheDateOfJapanPostsDataLineOnly) {
    EXPECT_EQ(EditionOfText(EditionText({2026, 2, 25}, 22419)), (EditionDate{2026, 2, 25}));
    for (const char* line : {"データ：同梱の見本 JIGYOSYO.CSV", "データ：日本郵便 2026年2月30日版（1件）",
                             "データ：日本郵便 2026年2月版（1件）", "データ：日本郵便 年1月1日版", ""}) {
        EXPECT_EQ(EditionOfText(CodePage::Utf8ToAnsi(line)), std::nullopt) << line;
    }
}

// The samples shipped in data/ are told by their content: one byte changed is a list like any other.
TEST(BundledSamples, AreToldByTheirContent) {
    for (const char* name : {"JIGYOSYO.CSV", "KEN_ALL.CSV"}) {
        std::string bytes = ReadBytes(std::filesystem::path(MILTEA_SAMPLE_DATA) / name);
        EXPECT_TRUE(BundledSamples::IsSample(bytes)) << name;
        // Flips one bit in the middle, so the length and both ends stay the same and only a check
        // of the whole content can tell the difference.
        bytes[bytes.size() / 2] ^= 1;
        EXPECT_FALSE(BundledSamples::IsSample(bytes)) << name;
    }
}

} // namespace
