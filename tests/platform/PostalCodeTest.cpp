/*
 * Checks how a written postal code is reduced to seven digits and which spellings are refused.
 * Table rows pair a text and its source with the expected digits, and one parameterised test runs
 * them through SevenDigits. A separate test calls Read, which still reports the digits it found
 * when they do not make a code.
 */
#include <gtest/gtest.h>

#include "platform/PostalCode.h"
#include "support/NamedCase.h"

namespace {

struct CodeCase : NamedCase {
    const char* Written;
    // Decides how a short run of digits is taken: "10010" is refused as Text but padded to
    // "0010010" as Number, while "600042" gives "0600042" from both.
    PostalCode::Source From;
    const char* Seven; // empty: not a code
};

class PostalCodeForms : public testing::TestWithParam<CodeCase> {};

TEST_P(PostalCodeForms, ReadsTheAcceptedFormsOnly) {
    EXPECT_EQ(PostalCode::SevenDigits(GetParam().Written, GetParam().From), GetParam().Seven);
}

using enum PostalCode::Source;

INSTANTIATE_TEST_SUITE_P(
    Table, PostalCodeForms,
    testing::Values(
        CodeCase{{"Plain"}, "1000013", Text, "1000013"}, CodeCase{{"Hyphen"}, "100-0013", Text, "1000013"},
        CodeCase{{"FullWidthAndMark"}, "〒１００－００１３", Text, "1000013"},
        CodeCase{{"CircledMark"}, "〶100-0013", Text, "1000013"},
        CodeCase{{"Hyphen2010"}, "100\u20100013", Text, "1000013"},
        CodeCase{{"NonBreakingHyphen"}, "100\u20110013", Text, "1000013"},
        CodeCase{{"FigureDash"}, "100\u20120013", Text, "1000013"}, CodeCase{{"EnDash"}, "100–0013", Text, "1000013"},
        CodeCase{{"EmDash"}, "100—0013", Text, "1000013"}, CodeCase{{"HorizontalBar"}, "100―0013", Text, "1000013"},
        CodeCase{{"MinusSign"}, "100−0013", Text, "1000013"}, CodeCase{{"LongVowelMark"}, "100ー0013", Text, "1000013"},
        CodeCase{{"HalfWidthLongVowelMark"}, "100ｰ0013", Text, "1000013"},
        CodeCase{{"Blanks"}, " 〒 100 0013\t", Text, "1000013"},
        CodeCase{{"FullWidthSpace"}, "〒　100-0013　", Text, "1000013"},
        CodeCase{{"NoBreakSpace"}, "\u00A0100-0013", Text, "1000013"},
        CodeCase{{"SixDigitsSavedAsText"}, "600042", Text, "0600042"},
        CodeCase{{"SixDigitsWithAHyphenAreNoCode"}, "060-042", Text, ""},
        CodeCase{{"FiveDigitsAsTextAreAnOldCode"}, "10010", Text, ""},
        CodeCase{{"SixDigitNumber"}, "600042", Number, "0600042"},
        CodeCase{{"FiveDigitNumber"}, "10010", Number, "0010010"}, CodeCase{{"FourDigitNumber"}, "1001", Number, ""},
        CodeCase{{"EightDigits"}, "10000130", Text, ""}, CodeCase{{"Letter"}, "100-001A", Text, ""},
        CodeCase{{"Slash"}, "100/0013", Text, ""},
        CodeCase{{"BrokenUtf8"},
                 "100\xFF"
                 "0013",
                 Text,
                 ""},
        CodeCase{{"Empty"}, "", Text, ""}),
    CaseName());

// The caller that tells an old code from a broken one sees the digits and whether only a code's
// characters were there.
TEST(PostalCodeReading, TellsOldCodesFromOtherText) {
    const PostalCode::Reading old = PostalCode::Read("060-09");
    // Five digits are too few for a code, yet Read returns them with the hyphen dropped.
    EXPECT_EQ(old.Digits, "06009");
    EXPECT_TRUE(old.OnlyCodeCharacters);
    EXPECT_FALSE(PostalCode::Read("不明").OnlyCodeCharacters);
    EXPECT_TRUE(PostalCode::Read("").Digits.empty());
}

} // namespace
