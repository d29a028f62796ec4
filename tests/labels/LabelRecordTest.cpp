#include <gtest/gtest.h>

#include <tuple>

#include "labels/BarcodeGeometry.h"
#include "labels/LabelRecord.h"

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

} // namespace
