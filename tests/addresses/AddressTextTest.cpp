/*
 * Checks address folding, which brings different spellings of one address to one comparable text.
 * A table of inputs pins the exact folded text, while pairs of variant spellings need only fold
 * alike, whichever form comes out. The last test follows a position in the folded text back to the
 * original, since folding drops blanks and changes byte lengths.
 */
#include <gtest/gtest.h>

#include "addresses/AddressText.h"
#include "support/NamedCase.h"

namespace {

// The base is filled first, so each row opens with the case's name in its own braces, then the
// input and its expected fold.
struct FoldCase : NamedCase {
    const char* Text;
    const char* Folded;
};

class FoldTest : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, GivesTheCommonForm) {
    EXPECT_EQ(AddressText::Fold(GetParam().Text), GetParam().Folded);
}

// Rows with similar input mark where a rule stops: 二十三 becomes 23 before 番地, but 九 in 九段 stays; の
// becomes a dash in 3の1, but not after 番地.
INSTANTIATE_TEST_SUITE_P(
    Addresses, FoldTest,
    testing::Values(FoldCase{{"FullWidthDigitsAndDash"}, "霞が関１－３－２", "霞ケ関1-3-2"},
                    FoldCase{{"MinusSignAndLongVowelAfterDigit"}, "1−3ー2", "1-3-2"},
                    FoldCase{{"LongVowelInKatakanaKept"}, "ノースタワー", "ノースタワー"},
                    FoldCase{{"SmallKeAndKatakanaKe"}, "霞ヶ関 霞ケ関", "霞ケ関霞ケ関"},
                    FoldCase{{"GaBetweenKanjiOnly"}, "自由が丘ながの", "自由ケ丘ながの"},
                    FoldCase{{"KatakanaNoAfterKanjiOnly"}, "丸ノ内アノース", "丸の内アノース"},
                    FoldCase{{"KanjiNumeralsBeforeUnits"}, "五丁目二十三番地四号", "5丁目23番地4号"},
                    FoldCase{{"KanjiNumeralsInNamesKept"}, "九段南三田", "九段南三田"},
                    FoldCase{{"KanjiNumeralsBeforeJo"}, "北六条東", "北6条東"},
                    FoldCase{{"HalfWidthKanaWithVoicing"}, "ｶﾞｽﾐﾋﾟﾙ", "ガスミピル"},
                    FoldCase{{"BlanksOfEveryWidth"}, " 千代田区　霞が関\t1 ", "千代田区霞ケ関1"},
                    FoldCase{{"NoBetweenNumbers"}, "3番地の1", "3番地の1"},
                    FoldCase{{"NoAsDashAfterDigit"}, "3の1", "3-1"},
                    FoldCase{{"WaveDashAndFullWidthTilde"}, "１〜１９丁目、２～３", "1~19丁目、2~3"},
                    FoldCase{{"HalfWidthMiddleDot"}, "ﾁｶｲ･ｶｲｿｳ", "チカイ・カイソウ"},
                    FoldCase{{"LettersUpperCase"}, "ｊｐタワー 23f", "JPタワー23F"},
                    FoldCase{{"BrokenBytesDropped"}, "千\xff代田", "千代田"}),
    CaseName());

// Either form of each pair may be in the list and the other in the address: both fold alike.
TEST(VariantKanjiTest, BothFormsFoldAlike) {
    const std::pair<const char*, const char*> pairs[] = {
        {"須恵町", "須惠町"}, {"馬淵", "馬渕"},           {"大麻町檜", "大麻町桧"}, {"東餅田", "東餠田"},
        {"龍ケ崎", "竜ケ崎"}, {"大澤", "大沢"},           {"曾根", "曽根"},         {"髙島", "高島"},
        {"螢池", "蛍池"},     {"代々木通り", "代々木通"}, {"霞ヶ関", "霞が関"},     {"桜ガ丘", "桜ケ丘"},
    };
    for (const auto& [one, other] : pairs) {
        // The pair is printed because every failure in the loop reports the same source line.
        EXPECT_EQ(AddressText::Fold(one), AddressText::Fold(other)) << one << " / " << other;
    }
    // Two characters that are not variants of each other stay apart.
    EXPECT_NE(AddressText::Fold("南鍛治町"), AddressText::Fold("南鍛冶町"));
}

TEST(FoldMapTest, EachFoldedByteKnowsWhereItCameFrom) {
    const std::string text = "千代田区 霞が関１丁目";
    AddressText::Folded folded;
    AddressText::Fold(text, folded);
    // Stops here on a mismatch, as the offset below is counted in this exact text.
    ASSERT_EQ(folded.Text, "千代田区霞ケ関1丁目");
    // Offsets are UTF-8 bytes: seven characters give 21, which must map to 22 in the source, past
    // the dropped one-byte blank.
    const std::size_t town = std::string("千代田区霞ケ関").size();
    EXPECT_EQ(text.substr(0, folded.SourceEndOf(town)), "千代田区 霞が関");
    EXPECT_EQ(text.substr(folded.SourceEndOf(town)), "１丁目");
}

} // namespace
