#include <gtest/gtest.h>

#include <map>
#include <string>

#include "labels/AddressNumber.h"
#include "labels/CustomerBarcode.h"
#include "support/NamedCase.h"

namespace {

std::string Joined(const std::vector<BarcodeSymbol>& symbols) {
    std::string joined;
    for (const BarcodeSymbol symbol : symbols) {
        joined += (joined.empty() ? "" : " ") + std::string(SymbolName(symbol));
    }
    return joined;
}

// The worked examples of Japan Post's barcode manual: the address after the town area, its address
// number, and the whole barcode with its check digit.
struct WorkedExample : NamedCase {
    const char* Code;
    const char* AfterTownArea;
    // The number is given whole, even where the barcode has no room for it: "29-1524-23-2-501" has
    // 16 characters, and only the first 13 appear among the symbols.
    const char* Number;
    const char* Symbols;
};

class WorkedExamples : public testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExamples, GiveTheManualsNumberAndSymbols) {
    const WorkedExample& example = GetParam();
    const std::string number = AddressNumber(example.AfterTownArea);
    EXPECT_EQ(number, example.Number);
    // The computed number is passed on, not the expected one, so this checks both steps in a row
    // as the maker uses them.
    EXPECT_EQ(Joined(BarcodeSymbols(example.Code, number)), example.Symbols);
}

// After the seven digits of the code come 13 places, filled up with CC4 or cut. A letter takes
// two, B being CC1 1, so in "3-80-25J1-2B" the CC1 of the B lands in the thirteenth place and its
// digit is dropped. The check digit brings the sum to a multiple of 19, with a hyphen as 10, CC1
// as 11 and CC4 as 14: the first row adds up to 105, and 9 makes it 114.
INSTANTIATE_TEST_SUITE_P(
    Manual, WorkedExamples,
    testing::Values(WorkedExample{{"Kasumigaseki"},
                                  "1000013",
                                  "1丁目3番2号 郵便プラザ503室",
                                  "1-3-2-503",
                                  "STC 1 0 0 0 0 1 3 1 - 3 - 2 - 5 0 3 CC4 CC4 CC4 CC4 9 SPC"},
                    WorkedExample{{"LettersAndSymbols"},
                                  "2730102",
                                  "東3丁目-20-5 郵便・A&bコーポB604号",
                                  "3-20-5B604",
                                  "STC 2 7 3 0 1 0 2 3 - 2 0 - 5 CC1 1 6 0 4 CC4 CC4 0 SPC"},
                    WorkedExample{{"FloorF"},
                                  "3170055",
                                  "6丁目7-14 ABCビル2F",
                                  "6-7-14-2",
                                  "STC 3 1 7 0 0 5 5 6 - 7 - 1 4 - 2 CC4 CC4 CC4 CC4 CC4 CC1 SPC"},
                    WorkedExample{{"CutAtThirteen"},
                                  "0640804",
                                  "29丁目1524-23 第2郵便ハウス501",
                                  "29-1524-23-2-501",
                                  "STC 0 6 4 0 8 0 4 2 9 - 1 5 2 4 - 2 3 - 2 - 3 SPC"},
                    WorkedExample{{"LettersControlCodeKeptInThirteenth"},
                                  "9100067",
                                  "3丁目80-25 J1ビル2-B",
                                  "3-80-25J1-2B",
                                  "STC 9 1 0 0 0 6 7 3 - 8 0 - 2 5 CC1 9 1 - 2 CC1 9 SPC"},
                    WorkedExample{{"IndividualCodeAlone"},
                                  "1008792",
                                  "",
                                  "",
                                  "STC 1 0 0 8 7 9 2 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 0 SPC"}),
    CaseName());

// The supplementary rules on addresses written in other ways.
struct NumberCase : NamedCase {
    const char* AfterTownArea;
    const char* Number;
};

class AddressNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(AddressNumbers, FollowTheRules) {
    EXPECT_EQ(AddressNumber(GetParam().AfterTownArea), GetParam().Number);
}

// Kanji numerals count only where a number word goes with them: 三丁目 gives 3, but the 四 of 四季ハイツ
// and the 一 of 一円 give nothing. A single letter is kept, while a run such as ABC only separates.
// The literal with the broken byte is in two pieces because a hex escape takes in every hex digit
// after it, and would swallow the 2.
INSTANTIATE_TEST_SUITE_P(Rules, AddressNumbers,
                         testing::Values(NumberCase{{"KanjiBeforeNumberWords"}, "三丁目五番地の二", "3-5-2"},
                                         NumberCase{{"KanjiWithUnits"}, "二十三番地百五号", "23-105"},
                                         NumberCase{{"KanjiDigitByDigit"}, "一〇番", "10"},
                                         NumberCase{{"KanjiInANameStays"}, "四季ハイツ1号", "1"},
                                         NumberCase{{"Chiwari"}, "第五地割62", "5-62"},
                                         NumberCase{{"Sen"}, "東二線3", "2-3"},
                                         NumberCase{{"FullWidthAndLowerCase"}, "１－２ｂ", "1-2B"},
                                         NumberCase{{"LongVowelMarkAsDash"}, "1ー2ー1", "1-2-1"},
                                         NumberCase{{"LetterBeforeNumber"}, "A-12", "A-12"},
                                         NumberCase{{"RunOfLettersIsASeparator"}, "12 ABC 3", "12-3"},
                                         NumberCase{{"NothingKept"}, "一円", ""},
                                         NumberCase{{"BrokenUtf8IsASeparator"},
                                                    "1\xFF"
                                                    "2",
                                                    "1-2"}),
                         CaseName());

// A split that knows where the town areas of the test addresses end.
class FakeSplit : public TownAreaSplit {
public:
    // The offset is in bytes and lies just past the town area's name, so the rest of the address
    // starts there. An address without that name gives nullopt, which the refusal test below
    // relies on.
    std::optional<TownAreaEnd> TownEnd(std::string_view address) const override {
        const std::size_t at = address.find("霞が関");
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        return TownAreaEnd{at + std::string_view("霞が関").size(), SplitWay::TownList};
    }
};

TEST(CustomerBarcodeMaker, SplitsTheAddressAfterTheTownArea) {
    FakeSplit split;
    const CustomerBarcode barcode =
        CustomerBarcodeMaker(split).Make("100-0013", "東京都千代田区霞が関1丁目3番2号", CodeKind::Area);
    EXPECT_EQ(barcode.Code, "1000013");
    EXPECT_EQ(barcode.AddressNumber, "1-3-2");
    EXPECT_EQ(barcode.Split, SplitWay::TownList);
    EXPECT_TRUE(barcode.Reason.empty());
    // 23 symbols are the start, seven for the code, 13 for the address number, the check digit and
    // the stop.
    EXPECT_EQ(barcode.Symbols.size(), 23U);
}

TEST(CustomerBarcodeMaker, GivesAReasonInsteadOfABarcode) {
    FakeSplit split;
    const CustomerBarcodeMaker maker(split);
    struct Case {
        const char* Code;
        const char* Address;
        CodeKind Kind;
    };
    // The first code has seven digits and an address that can be split, yet is refused as an area
    // code. The second has only six digits, and in the third the split finds no town area.
    for (const Case& c : {Case{"1000000", "東京都千代田区霞が関1", CodeKind::Area},
                          Case{"100-001", "東京都千代田区霞が関1", CodeKind::Area},
                          Case{"1000013", "東京都千代田区1", CodeKind::Area}}) {
        const CustomerBarcode barcode = maker.Make(c.Code, c.Address, c.Kind);
        EXPECT_TRUE(barcode.Symbols.empty()) << c.Code << c.Address;
        EXPECT_FALSE(barcode.Reason.empty()) << c.Code << c.Address;
    }
}

TEST(CustomerBarcodeMaker, IndividualCodesIgnoreTheAddress) {
    FakeSplit split;
    const CustomerBarcode barcode =
        CustomerBarcodeMaker(split).Make("１００－８７９２", "どこでも", CodeKind::Individual);
    EXPECT_EQ(barcode.Code, "1008792");
    EXPECT_EQ(Joined(barcode.Symbols), "STC 1 0 0 8 7 9 2 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 0 SPC");
}

// The end is the first numeral that begins a street number, be it plain, full-width or kanji.
// Numerals inside names are passed over, as in 千葉, 八幡平 and 北六条, and 第 stays on the town's side. An
// address with no such numeral has no end.
TEST(PlainTownAreaSplit, EndsBeforeTheStreetNumber) {
    const PlainTownAreaSplit split;
    const std::map<std::string, std::optional<std::size_t>> cases{
        {"千葉県稲毛区緑町3丁目30-8", std::string_view("千葉県稲毛区緑町").size()},
        {"北海道札幌市東区北六条東四丁目", std::string_view("北海道札幌市東区北六条東").size()},
        {"岩手県八幡平市大更第三十五地割", std::string_view("岩手県八幡平市大更第").size()},
        {"東京都千代田区霞が関１丁目", std::string_view("東京都千代田区霞が関").size()},
        {"東京都青ヶ島村無番地", std::nullopt},
    };
    for (const auto& [address, end] : cases) {
        const std::optional<TownAreaEnd> found = split.TownEnd(address);
        // Only the offset is taken from the result, so one comparison covers both a wrong place
        // and an end found where none is expected.
        EXPECT_EQ(found ? std::optional(found->Offset) : std::nullopt, end) << address;
        EXPECT_TRUE(!found || found->Way == SplitWay::FirstNumeral) << address;
    }
}

} // namespace
