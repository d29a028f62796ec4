/*
 * Checks how an address book turns a written Japanese address into a postal code, and a postal
 * code back into its places. One sample list, opened once, serves the table of cases and several
 * single tests. Tests that need particular codes or number ranges first write a small list file of
 * their own and open a book on it. The expected confidences are part of the contract here, so a
 * change to the scoring can fail these tests even when the chosen codes stay the same.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "addresses/AddressBook.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

// The local static opens the list on the first call and keeps it for the whole run, so the tests
// share one const book instead of reading the file again.
const AddressBook& Sample() {
    static const AddressBook book = AddressBook::Open(MILTEA_SAMPLE_ADDRESS_LIST, "");
    return book;
}

struct FindCase : NamedCase {
    const char* Address;
    const char* Code;
    // Both bounds are inclusive: 100 and 100 ask for exactly 100, while 85 and 95 leave the
    // scoring some room.
    int LeastConfidence;
    int MostConfidence;
    // What of the address the town area's name ends with.
    const char* UpToTown;
    // A row that leaves this out expects false, so an answer marked as a city's default fails it
    // even if the code happens to be right.
    bool CityDefault = false;
};

class FindTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindTest, ChoosesTheCode) {
    const FindCase& row = GetParam();
    // A missing match has to end the row at the assertion below, because the checks after it
    // dereference the optional.
    const std::optional<AddressMatch> match = Sample().Find(row.Address);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->Place.Code, row.Code);
    EXPECT_GE(match->Confidence, row.LeastConfidence);
    EXPECT_LE(match->Confidence, row.MostConfidence);
    // TownEnd counts bytes of the address as the caller wrote it, not of a normalised form. For
    // 千代田区霞ヶ関1-3-2 it must be 21, seven characters of three bytes each, and the small ヶ stays as
    // written.
    EXPECT_EQ(std::string(row.Address).substr(0, match->TownEnd), row.UpToTown);
    EXPECT_EQ(match->CityDefault, row.CityDefault);
    EXPECT_FALSE(match->Reasons.empty());
    // A candidate may share the answer's code or its town, but not both, or the answer would be
    // offered again as its own alternative.
    for (const AddressPlace& candidate : match->Candidates) {
        EXPECT_FALSE(candidate.Code == match->Place.Code && candidate.Town == match->Place.Town);
    }
    // Each candidate has its own confidence, never above the answer's.
    ASSERT_EQ(match->CandidateConfidences.size(), match->Candidates.size());
    for (const int confidence : match->CandidateConfidences) {
        EXPECT_GE(confidence, 0);
        EXPECT_LE(confidence, match->Confidence);
    }
}

// Neighbouring rows probe the two sides of a rule. For 大通西, 5丁目 and 19丁目 give 0600042, while 20丁目
// and 28丁目 give 0640820; 30丁目 lies in neither range and still gets 0600042, but only at 40 to 60.
// In the same way 協和1752番地 is matched in full, while 協和10番地 falls to 0691182 at 80 to 90.
INSTANTIATE_TEST_SUITE_P(
    SampleList, FindTest,
    testing::Values(
        FindCase{{"PrefectureAndChome"}, "東京都千代田区霞が関１丁目", "1000013", 90, 100, "東京都千代田区霞が関"},
        FindCase{{"NoPrefectureSmallKeHyphens"}, "千代田区霞ヶ関1-3-2", "1000013", 90, 100, "千代田区霞ヶ関"},
        FindCase{{"BuildingFloor"}, "千代田区霞が関3-2-5 霞が関ビル 36階", "1006036", 100, 100, "千代田区霞が関"},
        FindCase{
            {"BuildingWithoutFloor"}, "千代田区霞が関三丁目2番5号　霞が関ビル", "1006090", 85, 95, "千代田区霞が関"},
        FindCase{{"BuildingBasement"}, "千代田区霞が関3-2-5霞が関ビル地下1階", "1006090", 85, 95, "千代田区霞が関"},
        FindCase{{"BuildingUnlistedFloor"}, "千代田区霞が関3-2-5霞が関ビル40階", "1006090", 50, 85, "千代田区霞が関"},
        FindCase{{"BuildingFloorAsF"},
                 "東京都千代田区丸ノ内１－９－１グラントウキョウ ノースタワー23F",
                 "1006723",
                 100,
                 100,
                 "東京都千代田区丸ノ内"},
        FindCase{{"ChomeFullWidth"}, "札幌市中央区大通西５丁目", "0600042", 100, 100, "札幌市中央区大通西"},
        FindCase{{"ChomeKanji"}, "北海道札幌市中央区大通西五丁目", "0600042", 100, 100, "北海道札幌市中央区大通西"},
        FindCase{{"ChomeHyphen"}, "札幌市中央区大通西5-1", "0600042", 100, 100, "札幌市中央区大通西"},
        FindCase{{"ChomeOtherRange"}, "札幌市中央区大通西二十五丁目", "0640820", 100, 100, "札幌市中央区大通西"},
        FindCase{{"ChomeLastOfARange"}, "札幌市中央区大通西19丁目", "0600042", 100, 100, "札幌市中央区大通西"},
        FindCase{{"ChomeFirstOfTheNextRange"}, "札幌市中央区大通西20丁目", "0640820", 100, 100, "札幌市中央区大通西"},
        FindCase{{"ChomeLastOfTheLastRange"}, "札幌市中央区大通西28丁目", "0640820", 100, 100, "札幌市中央区大通西"},
        FindCase{{"ChomeOutsideEveryRange"}, "札幌市中央区大通西30丁目", "0600042", 40, 60, "札幌市中央区大通西"},
        FindCase{{"KanjiInListDigitsWritten"}, "札幌市東区北6条東3丁目", "0600906", 100, 100, "札幌市東区北6条東"},
        FindCase{{"TownNotListed"}, "札幌市中央区宮の森1条", "0600000", 30, 50, "札幌市中央区", true},
        FindCase{{"BanchiInContinuedRecord"}, "千歳市協和1752番地", "0660005", 100, 100, "千歳市協和"},
        FindCase{{"BanchiLeftToOthers"}, "千歳市協和10番地", "0691182", 80, 90, "千歳市協和"},
        FindCase{{"SubAreaWithAza"}, "吾川郡いの町上八川甲字木ノ瀬100", "7812401", 100, 100, "吾川郡いの町上八川甲"},
        FindCase{{"SubAreaNoCountyOtherNo"}, "高知県いの町上八川甲木の瀬", "7812401", 100, 100, "高知県いの町上八川甲"},
        FindCase{{"OazaWrittenOthers"},
                 "高知県吾川郡いの町大字上八川甲1234",
                 "7812402",
                 80,
                 90,
                 "高知県吾川郡いの町大字上八川甲"},
        FindCase{{"BanchiOpenRange"}, "薩摩川内市下甑町瀬々野浦1800", "8961412", 100, 100, "薩摩川内市下甑町瀬々野浦"},
        FindCase{
            {"SubAreaBesideRange"}, "薩摩川内市下甑町瀬々野浦内川内5", "8961412", 100, 100, "薩摩川内市下甑町瀬々野浦"},
        FindCase{{"BelowTheRange"}, "薩摩川内市下甑町瀬々野浦100", "8961411", 80, 90, "薩摩川内市下甑町瀬々野浦"},
        FindCase{{"WholeVillage"}, "東京都利島村123", "1000301", 90, 100, "東京都利島村"},
        FindCase{{"NumberAfterCity"}, "長野県岡谷市123番地", "3940091", 90, 100, "長野県岡谷市"},
        FindCase{{"TownBesideNumberAfterCity"}, "岡谷市長地1-2", "3940081", 90, 100, "岡谷市長地"},
        FindCase{{"KyotoStreetFirst"},
                 "京都市上京区東堀川通上長者町上る一町目",
                 "6028064",
                 95,
                 100,
                 "京都市上京区東堀川通上長者町上る一町目"},
        FindCase{{"SameCityNameTownDecides"}, "府中市府中町1-1", "1830055", 90, 100, "府中市府中町"},
        FindCase{{"SameCityNamePrefectureDecides"}, "広島県府中市府川町", "7260004", 90, 100, "広島県府中市府川町"},
        FindCase{{"SameCityNameNothingElse"}, "府中市", "1830000", 0, 30, "府中市", true}),
    CaseName());

// A town alone is not enough, and neither is a well-formed address whose prefecture and city the
// sample lacks. The last input holds bytes that never occur in UTF-8, so malformed text has to end
// in no match too.
TEST(FindTest, NothingWithoutAKnownCity) {
    for (const char* address : {"", "大阪府大阪市北区梅田1-1", "霞が関1-3-2", "\xff\xfe"}) {
        EXPECT_FALSE(Sample().Find(address).has_value()) << address;
    }
}

// A prefecture read but no city of it: its first city's own code, as a guess at the lowest
// confidence, marked as a city's default so that no one takes it for the town.
TEST(FindTest, KnownPrefectureAloneGivesAGuess) {
    for (const char* address : {"東京都", "東京都架空市1-1"}) {
        const std::optional<AddressMatch> match = Sample().Find(address);
        ASSERT_TRUE(match.has_value()) << address;
        EXPECT_EQ(match->Place.Prefecture, "東京都");
        EXPECT_LE(match->Confidence, 5);
        EXPECT_TRUE(match->CityDefault);
        // Only the prefecture counts as read: for 東京都架空市1-1 the end is at byte 9, before the
        // unknown city.
        EXPECT_EQ(std::string(address).substr(0, match->TownEnd), "東京都");
    }
}

TEST(FindTest, SameCityNameGivesTheOtherAsCandidate) {
    const std::optional<AddressMatch> match = Sample().Find("府中市");
    ASSERT_TRUE(match.has_value());
    ASSERT_FALSE(match->Candidates.empty());
    // The answer itself is 1830000, as the SameCityNameNothingElse row expects, so the candidate
    // has to be the city of that name in the other prefecture.
    EXPECT_EQ(match->Candidates.front().Code, "7260000");
    // Either city's code fits as well as the other.
    EXPECT_EQ(match->CandidateConfidences.front(), match->Confidence);
}

// A place of the same town that fits less well keeps its own, lower confidence as a candidate.
TEST(FindTest, CandidateOfTheSameTownHasItsOwnConfidence) {
    // The floor's own code, 1006036, wins at 100. The code for the building without a floor
    // remains as the one candidate, at 80 rather than at the answer's confidence.
    const std::optional<AddressMatch> match = Sample().Find("千代田区霞が関3-2-5 霞が関ビル 36階");
    ASSERT_TRUE(match.has_value());
    ASSERT_EQ(match->Candidates.size(), 1U);
    EXPECT_EQ(match->Candidates.front().Code, "1006090");
    EXPECT_EQ(match->CandidateConfidences.front(), 80);
}

// A city's former name given by the caller (as the kept editions know it) reads as the current
// city, at the confidence of a former name; given for another prefecture, it is not used.
TEST(FindTest, FormerCityNameGivenReadsAsTheCurrentCity) {
    // The values are the prefecture, the former name and the current name, in that order. The
    // second address below has no prefecture, so the former name must be found without one.
    const std::vector<FormerCityName> former{{"東京都", "麹町区", "千代田区"}};
    for (const char* address : {"東京都麹町区霞が関1-3-2", "麹町区霞が関1-3-2"}) {
        const std::optional<AddressMatch> match = Sample().Find(address, former);
        ASSERT_TRUE(match.has_value()) << address;
        EXPECT_EQ(match->Place.Code, "1000013") << address;
        EXPECT_EQ(match->Confidence, 75) << address;
        EXPECT_EQ(match->Reasons.front(), "旧市区町村名") << address;
        // The end must be measured in the caller's text, not in the text with the current name put
        // in. 千代田区 is 12 bytes and 麹町区 is 9, so an offset taken after the replacement would run 3
        // bytes past 霞が関.
        EXPECT_TRUE(std::string_view(address).substr(0, match->TownEnd).ends_with("霞が関")) << address;
    }
    // Without the former name the ward is unknown, and the same address drops to the guess made
    // from its prefecture alone.
    const std::optional<AddressMatch> without = Sample().Find("東京都麹町区霞が関1-3-2");
    ASSERT_TRUE(without.has_value());
    EXPECT_LE(without->Confidence, 5);
    // 府中市 exists in both prefectures. Were the entry's prefecture ignored, the address would read
    // as 府中市府中町 in 東京都 and give 1830055.
    const std::vector<FormerCityName> elsewhere{{"広島県", "麹町区", "府中市"}};
    const std::optional<AddressMatch> other = Sample().Find("東京都麹町区府中町", elsewhere);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->Place.Code, "1830055");
}

// A small list with a closed 番地 range beside （その他）, and one town under two codes with
// nothing to choose between them.
class SmallListTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the file is there when Book() first opens
    // it.
    static void SetUpTestSuite() {
        const char* const records[][2] = {
            {"9100001", "本町（１～５００番地）"},
            {"9100002", "本町（その他）"},
            {"9100003", "末広町"},
            {"9100004", "末広町"},
        };
        std::string text;
        for (const auto& [code, town] : records) {
            // Each line needs all 15 fields and a line end: three codes, three readings, three
            // names and six flags.
            text += std::string("18201,\"910  \",\"") + code +
                    "\",\"フクイケン\",\"フクイシ\",\"マチ\",\"福井県\",\"福井市\",\"" + town + "\",0,0,0,0,0,0\r\n";
        }
        WriteBytes(Folder().Path() / "utf_ken_all.csv", text);
    }
    // Created during the suite's setup, before the book, and so destroyed after it: the folder
    // outlasts the book opened from it.
    static const TempFolder& Folder() {
        static const TempFolder folder;
        return folder;
    }
    static const AddressBook& Book() {
        static const AddressBook book = AddressBook::Open(Folder().Path() / "utf_ken_all.csv", "");
        return book;
    }
};

// Both ends belong to the range: 1 and 500 give the closed range's code, and 501 is the first
// number left to （その他）.
TEST_F(SmallListTest, BanchiRangeHoldsItsFirstAndLastNumbers) {
    const std::pair<const char*, const char*> rows[] = {
        {"福井市本町1番地", "9100001"}, {"福井市本町500番地", "9100001"}, {"福井市本町501番地", "9100002"}};
    for (const auto& [address, code] : rows) {
        const std::optional<AddressMatch> match = Book().Find(address);
        ASSERT_TRUE(match.has_value()) << address;
        EXPECT_EQ(match->Place.Code, code) << address;
    }
    EXPECT_EQ(Book().Find("福井市本町500番地")->Confidence, 100);
}

TEST_F(SmallListTest, TwoCodesOfOneTownLowerTheConfidenceAndSayWhy) {
    const std::optional<AddressMatch> match = Book().Find("福井市末広町1-2");
    ASSERT_TRUE(match.has_value());
    // Nothing separates the two records, so the one listed first is the answer and the other,
    // equally likely, becomes the candidate with the same 80.
    EXPECT_EQ(match->Place.Code, "9100003");
    EXPECT_EQ(match->Confidence, 80);
    EXPECT_NE(std::find(match->Reasons.begin(), match->Reasons.end(), "同じ町域に当たる番号がほかにもあります"),
              match->Reasons.end());
    ASSERT_EQ(match->Candidates.size(), 1U);
    EXPECT_EQ(match->Candidates.front().Code, "9100004");
    EXPECT_EQ(match->CandidateConfidences.front(), 80);
}

// The lookup takes a code with a hyphen or in full-width digits. Town keeps the bracketed part,
// while TownBase and Note hold the text before the bracket and the text inside it.
TEST(PlacesTest, EveryPlaceOfACodeWithItsParts) {
    const std::vector<AddressPlace> places = Sample().Places("100-6723");
    ASSERT_EQ(places.size(), 1U);
    EXPECT_EQ(places[0].Prefecture, "東京都");
    EXPECT_EQ(places[0].City, "千代田区");
    EXPECT_EQ(places[0].Town, "丸の内グラントウキョウノースタワー（２３階）");
    EXPECT_EQ(places[0].TownBase, "丸の内グラントウキョウノースタワー");
    EXPECT_EQ(places[0].Note, "２３階");
    EXPECT_EQ(places[0].ReadingPrefecture, "ﾄｳｷｮｳﾄ");
    EXPECT_EQ(places[0].ReadingTown, "ﾏﾙﾉｳﾁｸﾞﾗﾝﾄｳｷｮｳﾉｰｽﾀﾜｰ(23ｶｲ)");
    // Eight digits find nothing, although the first seven are a listed code: a longer input is not
    // cut down to fit.
    EXPECT_EQ(Sample().Places("０６００００００").size(), 0U);
    EXPECT_EQ(Sample().Places("０６０００００").size(), 1U);
    for (const char* code : {"", "0600", "06000000", "abcdefg", "999-9999"}) {
        EXPECT_TRUE(Sample().Places(code).empty()) << code;
    }
}

// Codes out of order, one code's places apart from each other, and codes alike in their low or
// their high digits of binary: each code gives its own places, in the list's order.
TEST(PlacesTest, EachCodesPlacesInTheListsOrderWhereverTheyStand) {
    const TempFolder folder;
    // 0004096 and 0008192 share their low 12 bits with 0000000; 0004097 its high bits with 0004096.
    const std::vector<std::pair<const char*, const char*>> list{
        {"9999999", "末町"}, {"0004096", "一町"}, {"0008192", "二町"}, {"0004096", "三町"},
        {"0000000", "四町"}, {"0004097", "五町"}, {"9999999", "六町"}, {"0004096", "七町"},
    };
    std::string text;
    for (const auto& [code, town] : list) {
        text += std::string("13101,\"100  \",\"") + code + "\",\"ﾄｳｷｮｳﾄ\",\"ﾁﾖﾀﾞｸ\",\"ﾏﾁ\",\"東京都\",\"千代田区\",\"" +
                town + "\",0,0,0,0,0,0\r\n";
    }
    WriteBytes(folder.Path() / "KEN_ALL.CSV", text);
    const AddressBook book = AddressBook::Open(folder.Path() / "KEN_ALL.CSV", "");
    // Collects the towns in the order Places gives them, without sorting, so the comparisons below
    // check the order as well as the contents.
    const auto towns = [&book](const char* code) {
        std::vector<std::string> found;
        for (const AddressPlace& place : book.Places(code)) {
            found.push_back(place.Town);
        }
        return found;
    };
    using Towns = std::vector<std::string>;
    EXPECT_EQ(towns("0000000"), Towns{"四町"});
    EXPECT_EQ(towns("0004096"), (Towns{"一町", "三町", "七町"}));
    EXPECT_EQ(towns("0004097"), Towns{"五町"});
    EXPECT_EQ(towns("0008192"), Towns{"二町"});
    EXPECT_EQ(towns("9999999"), (Towns{"末町", "六町"}));
    // 0004095 and 0004098 lie just outside the listed 0004096 and 0004097, so a search that stops
    // at the nearest code would show here.
    EXPECT_EQ(towns("0004095"), Towns{});
    EXPECT_EQ(towns("0004098"), Towns{});
}

} // namespace
