/*
 * Checks how BreakLines divides a text into lines no wider than a given width. Each row of the
 * table is measured with every character one unit wide, and the lines are joined into one string
 * to compare with the expected one.
 */
#include <gtest/gtest.h>

#include "labels/LineBreaks.h"
#include "platform/Utf8.h"
#include "support/NamedCase.h"

namespace {

struct BreakCase : NamedCase {
    const char32_t* Text;
    double Width;
    // How many characters at the end of the text must stay together on the last line; 0 asks for
    // nothing.
    std::size_t KeepWithEnd;
    const char32_t* Lines; // joined by |
};

class LineBreaksTest : public testing::TestWithParam<BreakCase> {};

// Every character one unit wide, so the width counts characters.
TEST_P(LineBreaksTest, BreaksWhereJapaneseRulesAllow) {
    const BreakCase& c = GetParam();
    std::u32string joined;
    for (const std::u32string& line : BreakLines(
             c.Text, c.Width, [](char32_t) { return 1.0; }, c.KeepWithEnd)) {
        joined += (joined.empty() ? U"" : U"|") + line;
    }
    // The comparison is made on UTF-32 text, so a UTF-8 copy is built for the failure message.
    std::string shown;
    for (const char32_t character : joined) {
        Utf8::Append(character, shown);
    }
    EXPECT_TRUE(joined == c.Lines) << shown;
}

// In 見本商事（東京）。 at width 7 the first seven characters would fit, but the next line would then start
// with a closing bracket, so 京 moves down with it. With the honorific, 3 covers the blank and 御中,
// and 事 goes down too.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBreaksTest,
    testing::Values(
        BreakCase{{"FitsOnOneLine"}, U"見本商事", 8, 0, U"見本商事"},
        BreakCase{{"LatinWordKeptWhole"}, U"株式会社ＢＥＳＴＯ／Ｍ商事", 10, 0, U"株式会社|ＢＥＳＴＯ／Ｍ商事"},
        BreakCase{{"NoLineStartsWithAClosingBracket"}, U"見本商事（東京）。", 7, 0, U"見本商事（東|京）。"},
        BreakCase{
            {"NoLineStartsWithABracketAndFullStop"}, U"株式会社見本（旧本社）。", 10, 0, U"株式会社見本（旧本|社）。"},
        BreakCase{
            {"NoLineStartsWithAProlongedSoundMark"}, U"東京センタービル1203号室", 5, 0, U"東京セン|タービル|1203号|室"},
        BreakCase{{"HonorificStaysWithTheName"}, U"株式会社見本商事　御中", 9, 3, U"株式会社見本商|事　御中"},
        BreakCase{{"BreaksAfterABlank"}, U"Tokyo Tower Building", 12, 0, U"Tokyo Tower|Building"},
        BreakCase{{"DigitsAndHyphensKeptWhole"}, U"霞が関1-3-2", 5, 0, U"霞が関|1-3-2"},
        BreakCase{{"AWordWiderThanTheLineIsCut"}, U"ABCDEFGHIJ", 4, 0, U"ABCD|EFGH|IJ"},
        BreakCase{{"BlanksAtLineEndsDropped"}, U"見本　　商事", 3, 0, U"見本|商事"},
        BreakCase{{"NoLineEndsWithAnOpeningBracket"}, U"見本商事（株）", 5, 0, U"見本商事|（株）"},
        BreakCase{{"Empty"}, U"", 4, 0, U""}),
    CaseName());

} // namespace
