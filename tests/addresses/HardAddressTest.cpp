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

} // namespace
