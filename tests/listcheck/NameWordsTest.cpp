// Names agree by words: one holding the other counts only when it adds department or branch
// words; words that make another entity (駅, 前, 附属高等学校, 病院, 店, 大学 after a school
// corporation's name) make another name. Each pair is tried both ways.

#include <gtest/gtest.h>

#include "listcheck/NameKey.h"
#include "listcheck/NameWords.h"
#include "support/NamedCase.h"

namespace {

using Relation = NameWords::Relation;

// Expected is the relation with Row as the first argument, Reversed the one with the two names
// swapped. RowIsWhole and RowIsDepartment turn into each other; Same, Sibling, Near and Other stay
// as they are, so a new case should keep to that.
struct RelationCase : NamedCase {
    const char* Row;
    const char* Own;
    Relation Expected;
    Relation Reversed;
};

class NameRelation : public testing::TestWithParam<RelationCase> {};

// Both names go through the same folding first, because Relate works on folded keys and not on the
// text as written.
TEST_P(NameRelation, ComparesWordsNotCharacters) {
    NameKey names;
    NameKey::Keys row, own;
    names.Fold(GetParam().Row, row);
    names.Fold(GetParam().Own, own);
    // Dice's coefficient decides only between names neither of which holds the other.
    EXPECT_EQ(NameWords::Relate(row.Whole, own.Whole, 0.0), GetParam().Expected) << row.Whole << " / " << own.Whole;
    // Swapping the arguments catches a rule that looks at one side only.
    EXPECT_EQ(NameWords::Relate(own.Whole, row.Whole, 0.0), GetParam().Reversed);
}

// Several cases come in pairs that differ by a word. 三越 日本橋本店 is a department of 三越, but セブン-イレブン
// 霞が関店 is another name than セブン-イレブン: 本店 counts as a branch word and a plain 店 does not. 例商事 本店
// and 例商事 本町支店 are siblings through the shared 例商事, while 東支店 and 東本社 share only 東, too little to
// make them one organisation. A single letter is still enough when it is the other's whole name,
// as with Ｂ 総務部 and 株式会社Ｂ.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NameRelation,
    testing::Values(
        RelationCase{{"Same"}, "株式会社 例商事 御中", "例商事（株）", Relation::Same, Relation::Same},
        RelationCase{{"Faculty"}, "東京大学", "東京大学　工学部", Relation::RowIsWhole, Relation::RowIsDepartment},
        RelationCase{
            {"AdmissionsOffice"}, "獨協大学", "獨協大学　入試部", Relation::RowIsWhole, Relation::RowIsDepartment},
        RelationCase{
            {"Branch"}, "例商事 東京支店 経理課", "例商事 東京支店", Relation::RowIsDepartment, Relation::RowIsWhole},
        RelationCase{
            {"Campus"}, "玉川大学 玉川キャンパス", "玉川大学", Relation::RowIsDepartment, Relation::RowIsWhole},
        RelationCase{{"PartInBrackets"},
                     "名古屋大学",
                     "名古屋大学（理、工を除く東山地区）",
                     Relation::RowIsWhole,
                     Relation::RowIsDepartment},
        RelationCase{
            {"TwoDepartments"}, "東京大学 工学部", "東京大学　本部事務組織", Relation::Sibling, Relation::Sibling},
        RelationCase{{"TwoBranches"}, "例商事 本店", "例商事 本町支店", Relation::Sibling, Relation::Sibling},
        RelationCase{{"StationBeforeUniversity"}, "東京農工大学前駅", "東京農工大学", Relation::Other, Relation::Other},
        RelationCase{
            {"AttachedHighSchool"}, "金沢学院大学", "金沢学院大学付属高等学校", Relation::Other, Relation::Other},
        RelationCase{{"UniversityHospital"}, "東京大学医学部附属病院", "東京大学", Relation::Other, Relation::Other},
        RelationCase{
            {"UniversityOfItsCorporation"}, "文化学園大学", "学校法人　文化学園", Relation::Other, Relation::Other},
        RelationCase{{"AnotherCompany"}, "トヨタ自動車九州", "トヨタ自動車", Relation::Other, Relation::Other},
        RelationCase{{"ShopOfAChain"}, "セブン-イレブン 霞が関店", "セブン-イレブン", Relation::Other, Relation::Other},
        RelationCase{{"HeadShop"}, "三越 日本橋本店", "三越", Relation::RowIsDepartment, Relation::RowIsWhole},
        RelationCase{{"AfterItsOperator"}, "南和広域医療企業団五條病院", "五條病院", Relation::Near, Relation::Near},
        RelationCase{{"NationalUniversityCorporation"},
                     "国立大学法人　奈良教育大学",
                     "奈良教育大学",
                     Relation::Same,
                     Relation::Same},
        RelationCase{{"OneLetterCompany"}, "Ｂ 総務部", "株式会社Ｂ", Relation::RowIsDepartment, Relation::RowIsWhole},
        RelationCase{{"SectionInCharge"},
                     "ＮＴＴビジネスソリューションズ株式会社高岡営業担当",
                     "ＮＴＴビジネスソリューションズ",
                     Relation::RowIsDepartment,
                     Relation::RowIsWhole},
        RelationCase{{"ShortSharedStart"}, "東支店", "東本社", Relation::Other, Relation::Other}),
    CaseName());

} // namespace
