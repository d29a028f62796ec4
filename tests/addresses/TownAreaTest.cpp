/*
 * Checks how ParseTownArea takes apart the town column of Japan Post's list, where a name may
 * carry a note in brackets or a whole sentence may stand in place of a name. Each row gives a town
 * and its city together with the full expected result. One parameterized test compares the kind,
 * the base name, the note, the number ranges and the sub-areas. A row therefore also pins what
 * must stay empty.
 */
#include <gtest/gtest.h>

#include "addresses/TownArea.h"
#include "support/NamedCase.h"

namespace {

using Kind = TownArea::Kind;
using Note = TownArea::Note;

struct TownCase : NamedCase {
    const char* Town;
    // The same word reads differently by city: 利島村一円 in 利島村 covers the whole village, while 一円 in
    // 犬上郡多賀町 is a town's own name. The city may carry its district, as in 北都留郡小菅村, where the town
    // text says only 小菅村.
    const char* City;
    // Only Named rows have a base name. For the other kinds Base is empty and the entire town text
    // is expected in NoteText.
    Kind TownKind;
    // A note that mixes numbers and names counts as BanchiRanges and fills both lists, as 下甑町瀬々野浦
    // shows. A note that is not fully understood is Unread and yields no ranges: １丁目「１１を除く」 must
    // not pass for a plain 1丁目, and neither may a note whose bracket is left open.
    Note NoteKind;
    // Only the last bracket is split off, so 名駅ミッドランドスクエア（高層棟）（２階） keeps （高層棟） in its base. With
    // nothing before the bracket, as in （）, the whole text stays the name.
    const char* Base;
    // The note without its outer brackets, with full-width digits and either wave dash left as the
    // list writes them. It is empty for a plain name.
    const char* NoteText;
    // Both ends are inclusive, and a single number n is the range {n, n}: １、３丁目 gives {1, 1} and
    // {3, 3}, while １～３、５～７番地 gives {1, 3} and {5, 7}. Of a number with a branch only the first
    // part counts, so ８８－２ becomes {88, 88}. The same field holds 丁目, 番地 and floors, which
    // NoteKind tells apart.
    std::vector<TownArea::Range> Ranges;
    // Names from the note, split at 、 and kept in their order. Kyoto's street directions are
    // separated by the same mark but belong to Note::Streets and leave this list empty.
    std::vector<std::string> SubAreas;
};

class TownAreaTest : public testing::TestWithParam<TownCase> {};

TEST_P(TownAreaTest, ReadsTheNote) {
    const TownCase& row = GetParam();
    const TownArea area = ParseTownArea(row.Town, row.City);
    EXPECT_EQ(area.TownKind, row.TownKind);
    EXPECT_EQ(area.NoteKind, row.NoteKind);
    EXPECT_EQ(area.Base, row.Base);
    EXPECT_EQ(area.NoteText, row.NoteText);
    // A differing count must stop the test here, because the loop indexes both lists by the
    // expected size.
    ASSERT_EQ(area.Ranges.size(), row.Ranges.size());
    for (std::size_t i = 0; i < row.Ranges.size(); ++i) {
        EXPECT_EQ(area.Ranges[i].From, row.Ranges[i].From) << i;
        EXPECT_EQ(area.Ranges[i].To, row.Ranges[i].To) << i;
    }
    EXPECT_EQ(area.SubAreas, row.SubAreas);
}

// Upper end of a range that has none: １７００番地～ gives {1700, Open} and ６６４番地以降 gives {664, Open}.
// Being the largest 32-bit value, it lets a plain From ≤ n ≤ To test work without a special case.
constexpr std::uint32_t Open = UINT32_MAX;

// Patterns as Japan Post's list writes them.
INSTANTIATE_TEST_SUITE_P(
    RealPatterns, TownAreaTest,
    testing::Values(
        TownCase{{"CityDefault"},
                 "以下に掲載がない場合",
                 "札幌市中央区",
                 Kind::CityDefault,
                 Note::None,
                 "",
                 "以下に掲載がない場合",
                 {},
                 {}},
        TownCase{{"PlainName"}, "旭ケ丘", "札幌市中央区", Kind::Named, Note::None, "旭ケ丘", "", {}, {}},
        TownCase{{"ChomeRange"},
                 "大通西（１～１９丁目）",
                 "札幌市中央区",
                 Kind::Named,
                 Note::ChomeRanges,
                 "大通西",
                 "１～１９丁目",
                 {{1, 19}},
                 {}},
        TownCase{{"ChomeRangeWaveDash"},
                 "北六条東（１〜７丁目）",
                 "札幌市東区",
                 Kind::Named,
                 Note::ChomeRanges,
                 "北六条東",
                 "１〜７丁目",
                 {{1, 7}},
                 {}},
        TownCase{{"ChomeList"},
                 "本町（１、３丁目）",
                 "某市",
                 Kind::Named,
                 Note::ChomeRanges,
                 "本町",
                 "１、３丁目",
                 {{1, 1}, {3, 3}},
                 {}},
        TownCase{{"AnyChome"}, "旭町（丁目）", "某市", Kind::Named, Note::AnyChome, "旭町", "丁目", {}, {}},
        TownCase{{"Others"}, "協和（その他）", "千歳市", Kind::Named, Note::Others, "協和", "その他", {}, {}},
        TownCase{{"AnyBanchi"}, "上町（番地）", "某市", Kind::Named, Note::AnyBanchi, "上町", "番地", {}, {}},
        TownCase{{"BanchiOpenRange"},
                 "大畑（１７００番地～）",
                 "某市",
                 Kind::Named,
                 Note::BanchiRanges,
                 "大畑",
                 "１７００番地～",
                 {{1700, Open}},
                 {}},
        TownCase{{"BanchiRangeList"},
                 "高野（１～３、５～７番地）",
                 "某市",
                 Kind::Named,
                 Note::BanchiRanges,
                 "高野",
                 "１～３、５～７番地",
                 {{1, 3}, {5, 7}},
                 {}},
        TownCase{{"BanchiWithGo"},
                 "協和（８８－２、２７１－１０、１７５２番地）",
                 "千歳市",
                 Kind::Named,
                 Note::BanchiRanges,
                 "協和",
                 "８８－２、２７１－１０、１７５２番地",
                 {{88, 88}, {271, 271}, {1752, 1752}},
                 {}},
        TownCase{{"SubAreaList"},
                 "上八川甲（枝川、大久保、木ノ瀬）",
                 "吾川郡いの町",
                 Kind::Named,
                 Note::SubAreas,
                 "上八川甲",
                 "枝川、大久保、木ノ瀬",
                 {},
                 {"枝川", "大久保", "木ノ瀬"}},
        TownCase{{"BanchiAndSubArea"},
                 "下甑町瀬々野浦（１７００番地～、内川内）",
                 "薩摩川内市",
                 Kind::Named,
                 Note::BanchiRanges,
                 "下甑町瀬々野浦",
                 "１７００番地～、内川内",
                 {{1700, Open}},
                 {"内川内"}},
        TownCase{{"ExceptBuildings"},
                 "霞が関（次のビルを除く）",
                 "千代田区",
                 Kind::Named,
                 Note::ExceptBuildings,
                 "霞が関",
                 "次のビルを除く",
                 {},
                 {}},
        TownCase{{"BuildingFloor"},
                 "丸の内グラントウキョウノースタワー（２３階）",
                 "千代田区",
                 Kind::Named,
                 Note::Floor,
                 "丸の内グラントウキョウノースタワー",
                 "２３階",
                 {{23, 23}},
                 {}},
        TownCase{{"BuildingBasementOrUnknown"},
                 "霞が関霞が関ビル（地階・階層不明）",
                 "千代田区",
                 Kind::Named,
                 Note::FloorUnknown,
                 "霞が関霞が関ビル",
                 "地階・階層不明",
                 {},
                 {}},
        TownCase{{"TwoBracketsFloorLast"},
                 "名駅ミッドランドスクエア（高層棟）（２階）",
                 "名古屋市中村区",
                 Kind::Named,
                 Note::Floor,
                 "名駅ミッドランドスクエア（高層棟）",
                 "２階",
                 {{2, 2}},
                 {}},
        TownCase{{"WholeVillage"}, "利島村一円", "利島村", Kind::WholeCity, Note::None, "", "利島村一円", {}, {}},
        TownCase{{"TownNamedIchien"}, "一円", "犬上郡多賀町", Kind::Named, Note::None, "一円", "", {}, {}},
        TownCase{{"NumberAfterCity"},
                 "岡谷市の次に番地がくる場合",
                 "岡谷市",
                 Kind::NumberAfterCity,
                 Note::None,
                 "",
                 "岡谷市の次に番地がくる場合",
                 {},
                 {}},
        TownCase{{"NumberRangeAfterCity"},
                 "小菅村の次に１～６６３番地がくる場合",
                 "北都留郡小菅村",
                 Kind::NumberAfterCity,
                 Note::None,
                 "",
                 "小菅村の次に１～６６３番地がくる場合",
                 {{1, 663}},
                 {}},
        TownCase{{"NumberFromAfterCity"},
                 "小菅村の次に６６４番地以降がくる場合",
                 "北都留郡小菅村",
                 Kind::NumberAfterCity,
                 Note::None,
                 "",
                 "小菅村の次に６６４番地以降がくる場合",
                 {{664, Open}},
                 {}},
        TownCase{{"KyotoStreets"},
                 "一町目（上長者町通堀川東入、東堀川通上長者町上る）",
                 "京都市上京区",
                 Kind::Named,
                 Note::Streets,
                 "一町目",
                 "上長者町通堀川東入、東堀川通上長者町上る",
                 {},
                 {}},
        TownCase{{"ExceptionsInsideNote"},
                 "土樋（１丁目「１１を除く」）",
                 "仙台市青葉区",
                 Kind::Named,
                 Note::Unread,
                 "土樋",
                 "１丁目「１１を除く」",
                 {},
                 {}},
        TownCase{
            {"BracketLeftOpen"}, "協和（８８－２、", "千歳市", Kind::Named, Note::Unread, "協和", "８８－２、", {}, {}},
        TownCase{{"OnlyABracket"}, "（）", "某市", Kind::Named, Note::None, "（）", "", {}, {}}),
    CaseName());

} // namespace
