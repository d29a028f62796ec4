/*
 * Checks the keys by which differently written addresses and names are compared. AddressKey folds
 * an address to one spelling, Split also takes the prefecture off, and StartsWith compares texts
 * that are already folded. NameKey does the same for names, dropping what is not part of the name
 * itself.
 */
#include <gtest/gtest.h>

#include "listcheck/AddressKey.h"
#include "listcheck/NameKey.h"
#include "support/NamedCase.h"

namespace {

struct FoldCase : NamedCase {
    const char* Written;
    const char* Folded;
};

class AddressFolding : public testing::TestWithParam<FoldCase> {};

TEST_P(AddressFolding, WritesOneAddressOneWay) {
    AddressKey key;
    EXPECT_EQ(key.Fold(GetParam().Written), GetParam().Folded);
}

// The folded text is for comparing, not for showing: 一番町 becomes "1-町", which does no harm as long
// as both sides are folded alike. Where 号 ends the number and a floor follows, a blank keeps them
// apart, so 5号15階 does not run together as 515.
INSTANTIATE_TEST_SUITE_P(
    Spellings, AddressFolding,
    testing::Values(FoldCase{{"ChomeBanGo"}, "霞が関１丁目３番２号", "霞ガ関1-3-2"},
                    FoldCase{{"GoEndsTheNumber"}, "梅田３丁目４番５号１５階", "梅田3-4-5 15階"},
                    FoldCase{{"Hyphens"}, "霞が関1－3ー2", "霞ガ関1-3-2"},
                    FoldCase{{"KanjiNumerals"}, "北一条西六丁目一番二号", "北1条西6-1-2"},
                    FoldCase{{"KanjiTensAndZero"}, "二十三番地の四 二〇三号室", "23-4 203 室"},
                    FoldCase{{"NoBetweenNumbers"}, "中町3の2", "中町3-2"},
                    FoldCase{{"BanchiTrailing"}, "北四条西４丁目１番地", "北4条西4-1"},
                    FoldCase{{"OazaAndSmallKe"}, "大字箱根ヶ崎２３５", "箱根ガ崎235"},
                    FoldCase{{"BlankEndsANumber"}, "1-3-2 5F", "1-3-2 5f"},
                    FoldCase{{"BlankAfterChome"}, "六丁目 4-1", "6- 4-1"},
                    FoldCase{{"NumeralsInNamesStay"}, "千代田区一番町 四日市市 九十九里町 一宮市", "千代田区1-町 四日市市 九十九里町 一宮市"},
                    FoldCase{{"HalfWidthKana"}, "ｺﾞﾀﾝﾀﾞ1-2", "ゴタンダ1-2"}),
    CaseName());

// Only a prefecture at the very start is taken, once: 千葉県千葉市 leaves 千葉市, and 京都市 without its 京都府
// gives an empty prefecture.
TEST(AddressSplit, TakesThePrefectureOffTheStart) {
    AddressKey key;
    EXPECT_EQ(key.Split("東京都 千代田区霞が関1").Prefecture, "東京都");
    EXPECT_EQ(key.Split("東京都 千代田区霞が関1").Rest, "千代田区霞ガ関1");
    EXPECT_EQ(key.Split("三重県津市").Prefecture, "三重県");
    EXPECT_EQ(key.Split("千葉県千葉市").Rest, "千葉市");
    EXPECT_EQ(key.Split("京都市北区").Prefecture, "");
}

// Blanks do not count, but a number must end where the shorter text ends: 1-3-21 does not start
// with 1-3-2, while 1-3-2-5f does.
TEST(AddressStartsWith, ANumberEndsWhereTheRowsNumberEnds) {
    EXPECT_TRUE(AddressKey::StartsWith("霞ガ関1-3-2 ビル", "霞ガ関1-3-2"));
    EXPECT_TRUE(AddressKey::StartsWith("霞ガ関 1-3-2-5f", "霞ガ関1-3-2"));
    EXPECT_FALSE(AddressKey::StartsWith("霞ガ関1-3-21", "霞ガ関1-3-2"));
    EXPECT_TRUE(AddressKey::StartsWith("霞ガ関1-3-21", "霞ガ関"));
}

struct NameCase : NamedCase {
    const char* Written;
    const char* Folded;
};

class NameFolding : public testing::TestWithParam<NameCase> {};

TEST_P(NameFolding, LeavesTheNameItself) {
    NameKey key;
    EXPECT_EQ(key.Fold(GetParam().Written), GetParam().Folded);
}

// Legal forms, honorifics and departments go, but a branch such as 東京支店 stays. The first word is
// kept even if it is a department, so 総務部 alone does not fold to nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, NameFolding,
    testing::Values(NameCase{{"LegalFormAndHonorific"}, "株式会社 例商事 御中", "例商事"},
                    NameCase{{"ShortFormsAndWidth"}, "㈱ﾐﾙﾃｱ", "ミルテア"},
                    NameCase{{"Departments"}, "例商事(株) 東京支店 総務部 第二課 ご担当者様", "例商事東京支店"},
                    NameCase{{"PersonWithSama"}, "山田 太郎 様", "山田太郎"},
                    NameCase{{"FirstWordKept"}, "総務部", "総務部"}),
    CaseName());

} // namespace
