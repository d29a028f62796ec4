/*
 * Checks KanjiNumerals from single characters up to whole runs. The first test pins which
 * characters count as a digit or a unit, and the second feeds complete runs to Value and compares
 * the number, or the lack of one, that comes back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "addresses/KanjiNumerals.h"

namespace {

// Every character that counts, with its value, and characters that look alike but do not count.
TEST(KanjiNumeralsTest, EveryFormOfADigitOrUnit) {
    const std::u32string_view kanji = U"〇一二三四五六七八九";
    // The position in the string is the expected value: 〇 stands at 0 and 九 at 9, so reordering
    // the characters breaks the test.
    for (std::size_t value = 0; value < kanji.size(); ++value) {
        EXPECT_EQ(KanjiNumerals::Digit(kanji[value]), static_cast<int>(value));
        EXPECT_TRUE(KanjiNumerals::IsNumeral(kanji[value]));
        EXPECT_EQ(KanjiNumerals::ArabicDigit(U'0' + value), static_cast<int>(value));
        // ArabicDigit takes both the ASCII digits and the full-width ones from U+FF10, yet
        // IsNumeral refuses an ASCII digit.
        EXPECT_EQ(KanjiNumerals::ArabicDigit(U'\uFF10' + value), static_cast<int>(value));
        EXPECT_FALSE(KanjiNumerals::IsNumeral(U'0' + value));
    }
    EXPECT_EQ(KanjiNumerals::Digit(U'零'), 0);
    EXPECT_EQ(KanjiNumerals::Unit(U'十'), 10);
    EXPECT_EQ(KanjiNumerals::Unit(U'百'), 100);
    EXPECT_EQ(KanjiNumerals::Unit(U'千'), 1000);
    // 壱・弐・参 stand in names (参宮) more than in numbers: not read as numerals.
    for (const char32_t other : {U'壱', U'弐', U'参', U'万', U'丁', U'〆', U'ー', U'a'}) {
        EXPECT_FALSE(KanjiNumerals::IsNumeral(other));
        EXPECT_FALSE(KanjiNumerals::Digit(other).has_value());
        // Unit reports "no unit" as 0, while Digit needs an empty optional, because 0 is a real
        // digit.
        EXPECT_EQ(KanjiNumerals::Unit(other), 0);
        EXPECT_FALSE(KanjiNumerals::ArabicDigit(other).has_value());
    }
}

TEST(KanjiNumeralsTest, ValueOfARun) {
    // Runs come in two notations: with units, 三百十二 is 3 × 100 + 10 + 2 = 312, and by position, 一〇五
    // is 105. One foreign character refuses the whole run, as in 二丁. The long row of digits is
    // refused although its value would fit in 32 bits.
    const std::pair<std::u32string_view, std::optional<std::uint32_t>> rows[] = {
        {U"一", 1},
        {U"九", 9},
        {U"十", 10},
        {U"十一", 11},
        {U"二十", 20},
        {U"二十三", 23},
        {U"百", 100},
        {U"百五", 105},
        {U"三百十二", 312},
        {U"千", 1000},
        {U"千二百", 1200},
        {U"一〇", 10},
        {U"一〇五", 105},
        {U"二〇三", 203},
        {U"零", 0},
        {U"〇", 0},
        {U"", std::nullopt},
        {U"丁", std::nullopt},
        {U"二丁", std::nullopt},
        {U"一〇〇〇〇〇〇〇", std::nullopt},
    };
    for (const auto& [run, value] : rows) {
        EXPECT_EQ(KanjiNumerals::Value(run), value) << run.size();
    }
}

} // namespace
