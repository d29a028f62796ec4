/*
 * Checks the text keys under which written addresses and list entries meet: town names without 大字
 * and 字, Kyoto street directions in one spelling, and the shorter forms of city names. Offsets
 * into the text are checked along with the keys, since a caller has to find its way back to what
 * was written.
 */
#include <gtest/gtest.h>

#include "addresses/AddressKeys.h"
#include "addresses/AddressText.h"

namespace {

// Folds the text before dropping the words, the same order as the direct call in the test below.
std::string WithoutAza(std::string_view text) {
    AddressKeys::WithoutAzaWords bare;
    AddressKeys::DropAzaWords(AddressText::Fold(text), bare);
    return bare.Text;
}

TEST(AzaWordsTest, DroppedWhereverTheyStandWithTheirPlaceInTheText) {
    EXPECT_EQ(WithoutAza("本庄町大字本庄888"), "本庄町本庄888");
    EXPECT_EQ(WithoutAza("大字小泊字朝間1-25"), "小泊朝間1-25");
    EXPECT_EQ(WithoutAza("保原町小字西町"), "保原町西町");
    EXPECT_EQ(WithoutAza("霞ケ関1"), "霞ケ関1");
    AddressKeys::WithoutAzaWords bare;
    const std::string text = AddressText::Fold("本庄町大字本庄888");
    AddressKeys::DropAzaWords(text, bare);
    // "本庄町本庄" stands for the text up to the second 庄, 大字 included.
    EXPECT_EQ(text.substr(0, bare.SourceLength(std::string("本庄町本庄").size())), "本庄町大字本庄");
    // An empty prefix maps to 0, so no dropped word is counted before anything has been read.
    EXPECT_EQ(bare.SourceLength(0), 0U);
}

TEST(StreetKeyTest, EverySpellingOfADirectionAsTheListWritesIt) {
    const std::pair<const char*, const char*> spellings[] = {
        {"新町通四条上ル", "新町通四条上る"},   {"新町通四条あがる", "新町通四条上る"},
        {"新町通四条上がる", "新町通四条上る"}, {"新町通四条下ル", "新町通四条下る"},
        {"新町通四条さがる", "新町通四条下る"}, {"新町通四条下がる", "新町通四条下る"},
        {"四条通新町東入ル", "四条通新町東入"}, {"四条通新町東入る", "四条通新町東入"},
        {"四条通新町西入ル", "四条通新町西入"}, {"四条通新町西入る", "四条通新町西入"},
        {"新町通り四条上る", "新町通四条上る"},
    };
    for (const auto& [written, key] : spellings) {
        EXPECT_EQ(AddressKeys::StreetKey(written), key) << written;
    }
}

TEST(StreetKeyTest, TheTownStartsAfterTheLastDirection) {
    const std::string text = "今出川通七本松西入ル上る毘沙門町";
    EXPECT_EQ(text.substr(AddressKeys::StreetDirectionsEnd(text)), "毘沙門町");
    // A name that starts with a direction's letters (東入船町) is no direction.
    EXPECT_EQ(AddressKeys::StreetDirectionsEnd("東入船町1"), 0U);
    // Zero means that no direction was found, and the town then starts at the beginning of the
    // text.
    EXPECT_EQ(AddressKeys::StreetDirectionsEnd("霞ケ関1-3"), 0U);
}

TEST(CityKeysTest, WardWithoutShiAndTownWithoutCounty) {
    // The full name comes first, then the short form if there is one. 小郡市 contains 郡 but is no
    // county with a town, so it keeps a single key.
    EXPECT_EQ(AddressKeys::CityKeys("横浜市鶴見区"), (std::vector<std::string>{"横浜市鶴見区", "横浜鶴見区"}));
    EXPECT_EQ(AddressKeys::CityKeys("糟屋郡須惠町"), (std::vector<std::string>{"糟屋郡須恵町", "須恵町"}));
    EXPECT_EQ(AddressKeys::CityKeys("千代田区"), (std::vector<std::string>{"千代田区"}));
    EXPECT_EQ(AddressKeys::CityKeys("小郡市"), (std::vector<std::string>{"小郡市"}));
}

} // namespace
