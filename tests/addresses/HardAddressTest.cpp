#include <gtest/gtest.h>

#include <memory>

#include "addresses/AddressBook.h"
#include "support/NamedCase.h"
#include "support/RealAddressLists.h"
#include "support/TempFolder.h"

// Addresses as people write them, against Japan Post's real list: one table per kind of writing
// that the list does not hold as such. Each row gives the code and the confidence it may have.
namespace {

const AddressBook& RealBook() {
    static const TempFolder folder;
    static const AddressBook book =
        AddressBook::Open(ExtractOnlyMember(RealKenAllZip(), folder.Path()), folder.Path() / "cache");
    return book;
}

struct HardCase : NamedCase {
    const char* Address;
    const char* Code;
    int LeastConfidence = 0;
    int MostConfidence = 100;
};

class HardAddressTest : public testing::TestWithParam<HardCase> {};

TEST_P(HardAddressTest, ChoosesJapanPostsCode) {
    if (!HasRealAddressLists()) {
        GTEST_SKIP() << "Japan Post's ken_all ZIPs are not in ../shared/data";
    }
    const HardCase& row = GetParam();
    const std::optional<AddressMatch> match = RealBook().Find(row.Address);
    ASSERT_TRUE(match.has_value()) << row.Address;
    EXPECT_EQ(match->Place.Code, row.Code) << match->Place.City << match->Place.Town;
    EXPECT_GE(match->Confidence, row.LeastConfidence);
    EXPECT_LE(match->Confidence, row.MostConfidence);
}

// 大字・字・小字 before any part of the town; the list writes the town without them.
INSTANTIATE_TEST_SUITE_P(
    AzaAnywhere, HardAddressTest,
    testing::Values(
        HardCase{{"OazaAfterTownCho"}, "佐賀県佐賀市本庄町大字本庄888番地5", "8400027", 90},
        HardCase{{"OazaAndAzaBothInside"}, "青森県北津軽郡中泊町大字小泊字朝間1-25", "0370512", 90},
        HardCase{{"OazaNotStoppingAtTheShorterTown"}, "佐賀県多久市東多久町大字別府4156番地7", "8460012", 90},
        HardCase{{"AzaInside"}, "秋田県横手市大雄字田根森東94番地3", "0130325", 90},
        HardCase{{"KoazaInside"}, "福島県伊達市保原町小字西町189-1", "9600652", 90},
        HardCase{{"OazaBeforeTheSecondOfTwoSameWords"}, "青森県青森市浪岡大字浪岡稲村162番地8", "0381311", 90},
        HardCase{{"AzaWrittenListHasNone"}, "宮城県本吉郡南三陸町志津川字沼田14-3", "9860725", 90},
        HardCase{{"AzaLeftOutListHasNone"}, "宮城県本吉郡南三陸町志津川沼田14-3", "9860725", 90},
        HardCase{{"JiInTheNameItself"}, "秋田県横手市十文字町植田", "0190513", 90},
        HardCase{{"OazaAndAzaAtTheStart"}, "高知県吾川郡いの町大字上八川甲字木ノ瀬100", "7812401", 90}),
    CaseName());

// Kyoto: the streets and the direction before the town, in every spelling, choose among towns of
// one name; a street's name is never the town.
INSTANTIATE_TEST_SUITE_P(
    KyotoStreets, HardAddressTest,
    testing::Values(HardCase{{"AgaruKatakana"}, "京都市中京区御幸町通錦小路上ル船屋町382", "6048051", 95},
                    HardCase{{"AgaruHiragana"}, "京都市中京区御幸町通錦小路あがる船屋町", "6048051", 95},
                    HardCase{{"AgaruOkurigana"}, "京都市中京区東洞院通御池上がる船屋町", "6040836", 95},
                    HardCase{{"AgaruAsListed"}, "京都府京都市中京区東洞院通御池上る船屋町", "6040836", 95},
                    HardCase{{"SagaruKatakana"}, "京都市中京区東洞院通押小路下ル船屋町", "6040836", 95},
                    HardCase{{"SagaruHiragana"}, "京都市中京区東洞院通押小路さがる船屋町", "6040836", 95},
                    HardCase{{"SagaruOkurigana"}, "京都市中京区御幸町通蛸薬師下がる船屋町", "6048051", 95},
                    HardCase{{"SagaruAsListed"}, "京都市中京区御幸町通蛸薬師下る船屋町", "6048051", 95},
                    HardCase{{"HigashiIri"}, "京都市中京区錦小路通御幸町東入船屋町", "6048051", 95},
                    HardCase{{"HigashiIriKatakana"}, "京都市中京区押小路通東洞院東入ル船屋町", "6040836", 95},
                    HardCase{{"HigashiIriHiragana"}, "京都市中京区蛸薬師通御幸町東入る船屋町", "6048051", 95},
                    HardCase{{"NishiIri"}, "京都市中京区押小路通東洞院西入船屋町", "6040836", 95},
                    HardCase{{"NishiIriKatakana"}, "京都市中京区押小路通寺町西入ル亀屋町", "6040941", 95},
                    HardCase{{"NishiIriHiragana"}, "京都市中京区御池通御幸町西入る亀屋町", "6040941", 95},
                    HardCase{{"ToriWithOkurigana"}, "京都市下京区大宮通り松原下ル上五条町396", "6008377", 90},
                    HardCase{{"ToriLeftOut"}, "京都市東山区東大路五条下る常盤町457", "6050874", 95},
                    HardCase{{"OnlyTheStreetMatches"}, "京都市下京区室町通五条下る大黒町215番地", "6008161", 80, 90},
                    HardCase{{"StreetNameIsAlsoATown"}, "京都市下京区烏丸通仏光寺上る二帖半敷町655番地", "6008412", 90},
                    HardCase{{"StreetNameIsAlsoATownNoTownAfter"}, "京都市下京区正面通大宮西入ル375", "6000000", 0, 40},
                    HardCase{{"SameNamedTownsNoStreet"}, "京都市中京区船屋町382", "6040836", 0, 60}),
    CaseName());

// The notes that split one town between codes, read against the address; without the deciding
// detail, no one code is sure.
INSTANTIATE_TEST_SUITE_P(
    TownNotes, HardAddressTest,
    testing::Values(HardCase{{"ChomeRangeBesideSubArea"}, "岩手県盛岡市上田二丁目20番13号", "0200066", 95},
                    HardCase{{"NorthPartAfterChome"}, "北海道札幌市白石区本通14丁目北1番1号", "0030027", 95},
                    HardCase{{"SouthPartAfterChome"}, "札幌市白石区本通14丁目南1-1", "0030026", 95},
                    HardCase{{"NeitherPartWritten"}, "札幌市白石区本通14丁目", "0030026", 0, 60},
                    HardCase{{"BanchiAfterAzaName"}, "宮崎県宮崎市大字恒久字御城方5743番地2", "8800916", 95},
                    HardCase{{"ChomeWritten"}, "宮崎市恒久2丁目3-4", "8800913", 95},
                    HardCase{{"ChomeByThreeNumbers"}, "宮崎市恒久2-3-4", "8800913", 0, 85},
                    HardCase{{"BanchiByOneNumber"}, "宮崎市恒久1234", "8800916", 0, 85},
                    HardCase{{"NoNumberToChooseBy"}, "宮崎市恒久", "8800913", 0, 60},
                    HardCase{{"ChomeBesideAListedOne"}, "高知県高知市高須2丁目17-28", "7818104", 95},
                    HardCase{{"NumberAfterATownOfTheCity"}, "長崎県西海市大島町1895番地3", "8572427", 90},
                    HardCase{
                        {"SubAreaListWithExceptions"}, "青森県上北郡六戸町大字犬落瀬字堀切沢59-107", "0330071", 95},
                    HardCase{{"ChomeItemOfADetailedNote"}, "東京都江戸川区西瑞江五丁目1番地6", "1340015", 95},
                    HardCase{{"ChomeSplitByBanNotRead"}, "東京都江戸川区西瑞江4丁目5", "1320015", 0, 60}),
    CaseName());

// Variant kanji and kana in the city, the town and a 字, the list holding either form.
INSTANTIATE_TEST_SUITE_P(
    VariantForms, HardAddressTest,
    testing::Values(HardCase{{"CityStandardListVariant"}, "福岡県糟屋郡須恵町大字旅石115-483", "8112221", 90},
                    HardCase{{"CityAsListed"}, "福岡県糟屋郡須惠町旅石", "8112221", 90},
                    HardCase{{"TownVariantListStandard"}, "静岡市駿河区馬渕4-16-12", "4228063", 90},
                    HardCase{{"TownStandardListVariant"}, "静岡県静岡市駿河区馬淵4-16-12", "4228063", 90},
                    HardCase{{"TownVariantAfterTownCho"}, "徳島県鳴門市大麻町桧字東山田57番地1", "7790225", 90},
                    HardCase{{"TownStandardForVariant"}, "鹿児島県姶良市東餅田字中ノ丸433番13号", "8995421", 90},
                    HardCase{{"ToriWithoutRi"}, "山口県周南市代々木通1丁目14", "7450073", 90},
                    HardCase{{"SmallKeInTheTown"}, "茨城県龍ケ崎市馴馬町", "3010004", 90},
                    HardCase{{"CityNewFormOfOldKanji"}, "茨城県竜ケ崎市馴馬町", "3010004", 90}),
    CaseName());

// Parts left out: 市 before the ward, the ward where the town is the city's only one of its name,
// 町 at the end of the town, the prefecture.
INSTANTIATE_TEST_SUITE_P(
    OmittedParts, HardAddressTest,
    testing::Values(HardCase{{"CityWithoutShi"}, "神奈川県横浜鶴見区末広町1-7-29", "2300045", 90},
                    HardCase{{"CityWithoutShiNoPrefecture"}, "名古屋中村区名駅南1丁目", "4500003", 90},
                    HardCase{{"WardLeftOut"}, "福岡県福岡市博多駅東1-19-18", "8120013", 80, 90},
                    HardCase{{"WardLeftOutNoPrefecture"}, "札幌市大通西5丁目", "0600042", 80, 90},
                    HardCase{{"ChoLeftOut"}, "京都市左京区北白川瓜生山2-116", "6068271", 80, 90},
                    HardCase{{"ChoLeftOutAfterOaza"}, "大分県日田市大字上野1番地の1", "8770062", 80, 90},
                    HardCase{{"NoPrefecture"}, "盛岡市上田二丁目20番13号", "0200066", 95},
                    HardCase{{"TokyoWithoutTo"}, "東京千代田区霞が関1-3-2", "1000013", 90},
                    HardCase{{"PrefectureWithoutKen"}, "岩手盛岡市上田二丁目20", "0200066", 95},
                    HardCase{{"PrefectureWithoutFuBeforeItsCity"}, "大阪大阪市北区梅田1", "5300001", 90},
                    HardCase{{"CityStartingLikeAPrefecture"}, "大阪狭山市狭山1丁目", "5890005", 90},
                    HardCase{{"WardUnknownTownUnknown"}, "福岡県福岡市どこにもない町1", "8100000", 0, 20},
                    HardCase{{"OnlyThePrefectureKnown"}, "岩手県どこにもない村1", "0200000", 0, 5}),
    CaseName());

// Names the list no longer has: a ward reorganised away (浜松市中区 → 中央区, 北区 → 浜名区), a
// city merged into another (浜北市 → 浜松市浜名区); the town is looked up where the known part of
// the name allows.
INSTANTIATE_TEST_SUITE_P(
    FormerNames, HardAddressTest,
    testing::Values(HardCase{{"FormerWard"}, "静岡県浜松市中区城北3-5-1", "4328011", 60, 80},
                    HardCase{{"FormerWardTownInAnotherNewWard"}, "静岡県浜松市北区都田町1230", "4312102", 60, 80},
                    HardCase{{"FormerWardNoPrefecture"}, "浜松市中区城北3-5-1", "4328011", 60, 80},
                    HardCase{{"FormerCityInItsPrefecture"}, "静岡県浜北市貴布祢100", "4340038", 60, 80},
                    HardCase{{"FormerCityTownNameElsewhereToo"}, "埼玉県大宮市桜木町1丁目", "3300854", 30, 60}),
    CaseName());

// 地割 of Iwate, in the town's name or in its note, written with or without 第 and in kanji; 線
// and 条 of Hokkaido in a note, never one taken for the other.
INSTANTIATE_TEST_SUITE_P(
    ChiwariAndSen, HardAddressTest,
    testing::Values(HardCase{{"ChiwariListedInTheName"}, "岩手県和賀郡西和賀町湯本30地割80番地8", "0295505", 90},
                    HardCase{{"ChiwariInKanji"}, "西和賀町湯本二十九地割5", "0295505", 90},
                    HardCase{{"ChiwariInAnotherName"}, "和賀郡西和賀町湯本31地割5", "0295500", 0, 40},
                    HardCase{{"ChiwariWithDaiInANameRange"}, "岩手県九戸郡洋野町種市第23地割27番地2", "0287914", 70},
                    HardCase{{"ChiwariWithoutDaiInANameRange"}, "洋野町種市23地割27", "0287914", 70},
                    HardCase{{"ChiwariRangeInTheNote"}, "岩手県宮古市川井第10地割5", "0282402", 95},
                    HardCase{{"ChiwariInKanjiOutsideTheNote"}, "岩手県宮古市川井第五地割", "0282302", 80, 90},
                    HardCase{{"SenInTheNote"}, "北海道河東郡士幌町字士幌西2線167番地", "0801219", 95},
                    HardCase{{"JoInTheNote"}, "北海道河東郡士幌町士幌西2条", "0801218", 95},
                    HardCase{{"JoChomeOfSapporo"}, "札幌市東区北六条東3丁目", "0600906", 95}),
    CaseName());

// A town whose name starts another's (北郷 and 北郷五条, 桜 and 桜台, 本町 and 本町通): the whole
// name written decides, a name that goes on past the list's is not taken for the shorter one, and
// a 条 written as a bare first number is read by how many numbers follow.
INSTANTIATE_TEST_SUITE_P(
    TownNamePrefixes, HardAddressTest,
    testing::Values(HardCase{{"LongerName"}, "秋田県秋田市桜台3丁目5", "0100059", 90},
                    HardCase{{"ShorterName"}, "秋田県秋田市桜3丁目5", "0100042", 90},
                    HardCase{{"KatakanaGaAsListed"}, "秋田県秋田市桜ケ丘3丁目5", "0100043", 90},
                    HardCase{{"NameGoesOnPastTheList"}, "宮城県仙台市太白区茂庭ケ丘1-2", "9820251", 0, 50},
                    HardCase{{"PartTheListLeavesOut"}, "福島県双葉郡富岡町夜の森北2-9", "9791161", 90},
                    HardCase{{"HonchoDori"}, "愛知県一宮市本町通3丁目", "4910856", 90},
                    HardCase{{"HonchoDoriWithRi"}, "愛知県一宮市本町通り3丁目", "4910856", 90},
                    HardCase{{"Honcho"}, "愛知県一宮市本町3丁目", "4910859", 90},
                    HardCase{{"JoWritten"}, "札幌市白石区北郷5条3丁目1-1", "0030835", 90},
                    HardCase{{"JoInKanji"}, "札幌市白石区北郷五条三丁目", "0030835", 90},
                    HardCase{{"JoLeftOutFourNumbers"}, "札幌市白石区北郷5-3-1-1", "0030835", 80, 85},
                    HardCase{{"JoLeftOutThreeNumbersEitherFits"}, "札幌市白石区北郷5-3-1", "0030849", 0, 80},
                    HardCase{{"ChomeOfTheShorterName"}, "札幌市白石区北郷3丁目1-1", "0030849", 90},
                    HardCase{{"LotLetterAfterTheName"}, "高知県吾川郡いの町足谷甲100", "7812613", 90}),
    CaseName());

// A 区 of a city without wards (地域自治区, former towns): written where the list has none, left
// out where the list writes it, its name left out, or one name under several such 区.
INSTANTIATE_TEST_SUITE_P(
    LocalWards, HardAddressTest,
    testing::Values(HardCase{{"AsListed"}, "新潟県上越市安塚区和田100", "9420525", 95},
                    HardCase{{"KuLeftOut"}, "新潟県上越市安塚和田100", "9420525", 80, 85},
                    HardCase{{"WardNameLeftOut"}, "兵庫県姫路市若宮町1", "6728095", 80, 85},
                    HardCase{{"KuLeftOutAnotherCity"}, "福島県南相馬市原町矢川原1", "9750057", 80, 85},
                    HardCase{{"NameUnderSeveralWards"}, "福島県南相馬市本町1", "9750008", 0, 80},
                    HardCase{{"WardTheListDoesNotWrite"}, "新潟県上越市高田区本城町1-1", "9430835", 80, 85},
                    HardCase{{"WardTheListDoesNotWriteNoPrefecture"}, "上越市直江津区中央1丁目", "9420001", 80, 85}),
    CaseName());

} // namespace
