#include <gtest/gtest.h>

#include <tuple>

#include "labels/BarcodeGeometry.h"
#include "labels/LabelRecord.h"
#include "labels/LabelRowText.h"
#include "labels/TownAreaSplit.h"

namespace {

TEST(SplitBuilding, PutsWhatFollowsTheStreetNumberOnItsOwnLine) {
    using Split = std::pair<std::string, std::string>;
    const std::vector<std::pair<std::string, Split>> cases{
        {"東京都千代田区霞が関1丁目3番2号 郵便プラザ503室", {"東京都千代田区霞が関1丁目3番2号", "郵便プラザ503室"}},
        {"大阪市北区梅田１－２－３　梅田ビル５Ｆ", {"大阪市北区梅田１－２－３", "梅田ビル５Ｆ"}},
        {"東京都 千代田区丸の内1-1", {"東京都 千代田区丸の内1-1", ""}},
        {"  札幌市中央区北一条西2丁目  ", {"札幌市中央区北一条西2丁目", ""}},
    };
    for (const auto& [address, expected] : cases) {
        EXPECT_EQ(SplitBuilding(address), expected) << address;
    }
}

TEST(Honorifics, NamesAndTexts) {
    Honorific honorific = Honorific::None;
    EXPECT_TRUE(ParseHonorific("御中", honorific));
    EXPECT_EQ(HonorificText(honorific), "御中");
    EXPECT_TRUE(ParseHonorific("none", honorific));
    EXPECT_EQ(HonorificText(honorific), "");
    EXPECT_FALSE(ParseHonorific("殿", honorific));
}

// Auto decides per label: 御中 for an organisation or a label naming a department, 様 for a person;
// any other choice holds for every label.
TEST(Honorifics, AutoDecidesPerLabel) {
    struct Case {
        const char* Name;
        bool Organisation;
        const char* Department;
        Honorific Chosen;
        Honorific Drawn;
    };
    for (const Case& c : {Case{"見本太郎", false, "", Honorific::Auto, Honorific::Sama},
                          Case{"株式会社見本商事", true, "", Honorific::Auto, Honorific::Onchu},
                          Case{"見本商事", false, "総務部", Honorific::Auto, Honorific::Onchu},
                          Case{"株式会社見本商事", true, "", Honorific::Sama, Honorific::Sama},
                          Case{"見本太郎", false, "", Honorific::Onchu, Honorific::Onchu},
                          Case{"見本商事", false, "総務部", Honorific::None, Honorific::None}}) {
        LabelRecord label{"100-0013", "", "", c.Name, c.Department, {}};
        label.Organisation = c.Organisation;
        EXPECT_EQ(LabelHonorific(label, c.Chosen), c.Drawn) << c.Name << c.Department;
    }
    Honorific parsed = Honorific::Sama;
    EXPECT_TRUE(ParseHonorific("auto", parsed));
    EXPECT_EQ(parsed, Honorific::Auto);
}

// The barcode keeps 10 points where the label is wide enough, shrinks to 8 with the standard
// proportions, then narrows its bars to the tolerances' edge, and gives up below that.
TEST(FitBarcode, ShrinksWithinTheTolerancesThenGivesUp) {
    EXPECT_DOUBLE_EQ(FitBarcode(100.0)->Points, 10.0);
    EXPECT_NEAR(StandardBarcode(10.0).Width(), 66 * 1.2 + 0.6, 1e-9);
    EXPECT_NEAR(FitBarcode(70.0)->Points, 70.0 / 7.98, 1e-9);
    const BarcodeGeometry narrow = *FitBarcode(58.0);
    EXPECT_DOUBLE_EQ(narrow.Points, 8.0);
    EXPECT_LE(narrow.Width(), 58.0);
    EXPECT_GE(narrow.Pitch, 0.95 * 0.8);
    EXPECT_GE(narrow.Pitch - narrow.BarWidth, 0.45 * 0.8);
    EXPECT_FALSE(FitBarcode(42.0).has_value());
}

// A label handed to the helper comes back whole; tabs and line breaks inside a field do not cut it,
// and a line that is not a label (or carries a broken barcode) is refused.
TEST(LabelRowText, RoundTripsAndRefusesBrokenLines) {
    const PlainTownAreaSplit split;
    LabelRecord label{"100-0013", "霞が関1-3-2\t本館", "5F", "見本\n商事", "総務部", {}};
    label.Barcode = CustomerBarcodeMaker(split).Make(label.Code, "東京都千代田区霞が関1-3-2", CodeKind::Area);
    const std::string line = LabelRowLine(label);
    const std::optional<LabelRecord> back = ParseLabelRow(line);
    ASSERT_TRUE(back.has_value()) << line;
    EXPECT_EQ(back->Address, "霞が関1-3-2 本館");
    EXPECT_EQ(back->Name, "見本 商事");
    EXPECT_EQ(back->Barcode.Symbols, label.Barcode.Symbols);
    EXPECT_EQ(back->Barcode.Code, "1000013");
    EXPECT_FALSE(back->Organisation);
    label.Organisation = true;
    EXPECT_TRUE(ParseLabelRow(LabelRowLine(label))->Organisation);

    const std::string broken = line.substr(0, line.find("SPC")) + "CC9";
    for (const std::string& bad : {std::string("1000013\tonly"), broken, line.substr(0, line.find(" SPC"))}) {
        EXPECT_FALSE(ParseLabelRow(bad).has_value()) << bad;
    }
}

// A row without a code (or with any other field empty) keeps every field in its place, so the
// helper reads it as the label it is.
TEST(LabelRowText, EmptyFieldsKeepTheirPlaces) {
    for (const LabelRecord& label : {LabelRecord{"", "東京都千代田区霞が関1-3-2", "", "見本商事", "", {}},
                                     LabelRecord{"", "", "", "", "", {}}, LabelRecord{"1000013", "", "", "", "", {}}}) {
        const std::optional<LabelRecord> back = ParseLabelRow(LabelRowLine(label));
        ASSERT_TRUE(back.has_value()) << label.Address << label.Name;
        EXPECT_EQ(std::tie(back->Code, back->Address, back->Name), std::tie(label.Code, label.Address, label.Name));
    }
}

} // namespace
