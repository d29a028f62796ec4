/*
 * Runs the address code over Japan Post's two full lists, one in code page 932 and one in UTF-8,
 * and skips when the ZIPs are absent. RealLists extracts both files once and keeps one AddressBook
 * that the lookup cases share. The first tests read the files as bytes and compare records, index
 * images and error messages. The later ones send whole addresses through AddressBook::Find and
 * check the postal code chosen.
 */
#include <gtest/gtest.h>

#include <map>

#include "addresses/AddressBook.h"
#include "addresses/AddressIndex.h"
#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "addresses/AddressText.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/RealAddressLists.h"
#include "support/TempFolder.h"

namespace {

// The two real lists, extracted once for all cases; their index in memory.
class RealLists {
public:
    // The lists are extracted on the first call, not at program start, so a run without the ZIPs
    // never gets that far as long as each test skips before calling this.
    static RealLists& Get() {
        static RealLists lists;
        return lists;
    }
    std::string KenAll() const { return folder_ / "KEN_ALL.CSV"; }
    std::string UtfKenAll() const { return folder_ / "utf_ken_all.csv"; }
    // Opens the book on first use and keeps it, so tests that need only the bytes don't pay for an
    // index and the lookup cases share a single one.
    const AddressBook& Book() {
        if (!book_) {
            book_ = std::make_unique<AddressBook>(AddressBook::Open(KenAll(), folder_ / "cache"));
        }
        return *book_;
    }

private:
    RealLists() {
        ExtractOnlyMember(RealKenAllZip(), folder_.Path());
        ExtractOnlyMember(RealUtfKenAllZip(), folder_.Path());
    }
    // Members are destroyed in reverse order, so the book goes before the folder that holds its
    // list and cache. Keep this order.
    TempFolder folder_;
    std::unique_ptr<AddressBook> book_;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper and the test would run on.
#define SKIP_WITHOUT_REAL_LISTS()                                                                                      \
    if (!HasRealAddressLists()) {                                                                                      \
        GTEST_SKIP() << "Japan Post's ken_all ZIPs are not in ../shared/data";                                         \
    }

// The two files write a few characters differently (〜/～, −/－, readings in half or full width).
std::string Same(std::string_view text) {
    return AddressText::Fold(text);
}

// One code can belong to several places, so each code maps to a list. The places stay in file
// order, which makes the later comparison depend on order too.
std::map<std::string, std::vector<std::string>> PlacesByCode(const std::vector<AddressRecord>& records) {
    std::map<std::string, std::vector<std::string>> places;
    for (const AddressRecord& record : records) {
        // The bars keep field borders visible, so text that moved from the city into the town does
        // not compare as equal.
        places[record.Code].push_back(Same(record.Prefecture + "|" + record.City + "|" + record.Town + "|" +
                                           record.ReadingPrefecture + record.ReadingCity + "|" + record.ReadingTown));
    }
    return places;
}

TEST(RealAddressListTest, CodePage932ListJoinedGivesTheUtf8ListsPlacesForEveryCode) {
    SKIP_WITHOUT_REAL_LISTS();
    const auto ansi = PlacesByCode(ReadAddressList(ReadBytes(RealLists::Get().KenAll()), "KEN_ALL.CSV"));
    const auto utf8 = PlacesByCode(ReadAddressList(ReadBytes(RealLists::Get().UtfKenAll()), "utf_ken_all.csv"));
    // Two empty maps would agree as well, so the size is checked first. Equal sizes, together with
    // finding each code of one map in the other, prove that both hold the same codes.
    EXPECT_GT(ansi.size(), 100000U);
    ASSERT_EQ(ansi.size(), utf8.size());
    std::size_t differing = 0;
    for (const auto& [code, places] : ansi) {
        const auto other = utf8.find(code);
        ASSERT_NE(other, utf8.end()) << code;
        // The counter rises only when the places differ, because && stops early. The first five
        // differences are printed, and the rest show only in the final count.
        if (other->second != places && ++differing <= 5) {
            ADD_FAILURE() << code << ": " << places.front() << " / " << other->second.front();
        }
    }
    EXPECT_EQ(differing, 0U);
}

// Both real lists read in parts on several threads give the block read in one piece.
TEST(RealAddressListTest, IndexIsTheSameBuiltInPartsOnSeveralThreads) {
    SKIP_WITHOUT_REAL_LISTS();
    for (const std::string& path : {RealLists::Get().KenAll(), RealLists::Get().UtfKenAll()}) {
        const std::string list = ReadBytes(path);
        // One thread with a part as long as the list gives the single-piece image; the other side
        // uses four threads and parts of 256 KiB.
        EXPECT_TRUE(AddressIndex::BuildImage(list, path, {}, 1, list.size()).View() ==
                    AddressIndex::BuildImage(list, path, {}, 4, 256 * 1024).View())
            << path;
    }
}

// The real list cut short in its middle, after the town area or in the flags of a record, or
// with a record run into the next: refused naming that record's line, on one thread or several,
// rather than read up to it with the cut record taken as whole.
TEST(RealAddressListTest, ListCutInARecordIsRefusedNamingItsLine) {
    SKIP_WITHOUT_REAL_LISTS();
    const std::string list = ReadBytes(RealLists::Get().KenAll());
    std::size_t start = 0;
    for (int line = 1; line < 60431; ++line) {
        start = list.find('\n', start) + 1;
    }
    const std::size_t flags = list.find(",0,", start);
    const std::size_t next = list.find('\n', start) + 1;
    // The first two cuts end the data inside the record, before its flags or among them, so the
    // missing line end is reported. The third keeps the record up to its first flag, closes it
    // with a proper line end and goes on with the next record; the complaint is then about 10
    // items instead of 15.
    const std::vector<std::pair<std::string, std::string>> cuts{
        {list.substr(0, flags), "60431 行目が改行で終わっていません"},
        {list.substr(0, flags + 4), "60431 行目が改行で終わっていません"},
        {list.substr(0, flags + 2) + "\r\n" + list.substr(next), "60431 行目は、項目が 15 個ありません（10 個）"},
    };
    for (const auto& [bytes, says] : cuts) {
        // The record lies beyond the first 256 KiB, so with parts the reported line number must
        // also count the lines of the parts before it.
        for (const std::size_t threads : {1, 4}) {
            try {
                AddressIndex::BuildImage(bytes, "KEN_ALL.CSV", {}, threads, 256 * 1024);
                ADD_FAILURE() << says;
            } catch (const EAddressListError& error) {
                EXPECT_NE(error.Message().find(says), std::string::npos) << error.Message();
            }
        }
    }
}

struct RealCase : NamedCase {
    const char* Address;
    const char* Code;
};

class RealFindTest : public testing::TestWithParam<RealCase> {};

TEST_P(RealFindTest, ChoosesJapanPostsCode) {
    SKIP_WITHOUT_REAL_LISTS();
    const std::optional<AddressMatch> match = RealLists::Get().Book().Find(GetParam().Address);
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->Place.Code, GetParam().Code) << match->Place.Town;
}

// Some rows have a tempting wrong answer. 新丸の内ビルディング contains the name 丸の内ビルディング, a town missing
// from the list falls back to the city's code 0600000, and 12階 must lead to the code of that
// floor, not of the building's surroundings.
INSTANTIATE_TEST_SUITE_P(
    RealList, RealFindTest,
    testing::Values(
        RealCase{{"Kasumigaseki"}, "東京都千代田区霞が関１丁目", "1000013"},
        RealCase{{"KasumigasekiBuildingFloor"}, "千代田区霞が関3-2-5 霞が関ビル 12階", "1006012"},
        RealCase{{"MarunouchiNorthTower"}, "千代田区丸の内1-9-1 グラントウキョウノースタワー23階", "1006723"},
        RealCase{{"ShinMarunouchiNotMarunouchiBuilding"}, "千代田区丸の内1-5-1 新丸の内ビルディング 10階", "1006510"},
        RealCase{{"SapporoHigashiKitaRokujo"}, "札幌市東区北六条東3丁目", "0600906"},
        RealCase{{"SapporoOdoriNishi"}, "北海道札幌市中央区大通西5丁目", "0600042"},
        RealCase{{"ChitoseKyowaBanchi"}, "千歳市協和1752番地", "0660005"},
        RealCase{{"NotListedTown"}, "札幌市中央区どこにもない町1", "0600000"},
        RealCase{{"WholeVillage"}, "東京都利島村248", "1000301"},
        RealCase{{"OkayaNumberAfterCity"}, "岡谷市1234", "3940091"},
        RealCase{{"KyotoStreets"}, "京都市上京区東堀川通上長者町上る一町目", "6028064"},
        RealCase{{"InoSubArea"}, "高知県吾川郡いの町上八川甲字木ノ瀬", "7812401"},
        RealCase{{"NagoyaTowerFloorInBrackets"}, "名古屋市中村区名駅4-7-1ミッドランドスクエア高層棟5階", "4506205"}),
    CaseName());

TEST(RealAddressListTest, UnknownCityGivesNothing) {
    SKIP_WITHOUT_REAL_LISTS();
    // The fallback to a city's code needs a known city; without one there is no match at all.
    EXPECT_FALSE(RealLists::Get().Book().Find("架空県架空市1-1").has_value());
}

} // namespace
