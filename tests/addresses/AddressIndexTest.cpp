#include <gtest/gtest.h>

#include <string>

#include "addresses/AddressIndex.h"
#include "addresses/AddressList.h"
#include "addresses/AddressListError.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"

namespace {

// A list cut into parts read side by side gives the block read in one piece, byte for byte,
// however it is cut and however many threads read it: every text is stored once, in the order
// the list first names it, and cities and town areas met again across a cut are the same.
TEST(AddressIndexTest, SameBlockHoweverTheListIsCutAndRead) {
    const std::string ansi = ReadBytes(MILTEA_SAMPLE_ADDRESS_LIST);
    for (const std::string& list : {ansi, CodePage::AnsiToUtf8(ansi)}) {
        const IndexImage whole = AddressIndex::BuildImage(list, "KEN_ALL.CSV", {}, 1);
        for (const std::size_t partBytes : {100, 300, 1000}) {
            for (const std::size_t threads : {1, 2, 3, 4, 7}) {
                EXPECT_TRUE(AddressIndex::BuildImage(list, "KEN_ALL.CSV", {}, threads, partBytes).View() ==
                            whole.View())
                    << partBytes << " bytes a part, " << threads << " threads";
            }
        }
    }
}

// A city goes on from one part to the next with another reading on its first line there: the
// city keeps the reading of its first line in the list, and the other is not stored.
TEST(AddressIndexTest, CityGoingOnAcrossACutKeepsItsFirstReading) {
    // The first line is more than half the list, so two parts are cut at the third line.
    std::string longTown;
    for (int i = 0; i < 100; ++i) {
        longTown += "長";
    }
    const std::string list = "1,\"1\",\"1000001\",\"ｹﾝ\",\"ｺｳｼ\",\"ﾅｶﾞ\",\"県\",\"甲市\",\"" + longTown +
                             "\",0,0,0,0,0,0\n" +
                             "1,\"1\",\"1000002\",\"ｹﾝ\",\"ｼ\",\"ﾏﾁ\",\"県\",\"市\",\"町\",0,0,0,0,0,0\n" +
                             "1,\"1\",\"1000003\",\"ｹﾝ\",\"ﾍﾞﾂﾉﾖﾐ\",\"ﾎﾝﾏﾁ\",\"県\",\"市\",\"本町\",0,0,0,0,0,0\n";
    ASSERT_EQ(AddressListParts(list, 2).size(), 2U);
    const IndexImage whole = AddressIndex::BuildImage(list, "KEN_ALL.CSV", {}, 1);
    EXPECT_EQ(whole.View().find("ﾍﾞﾂﾉﾖﾐ"), std::string_view::npos);
    for (const std::size_t threads : {1, 2}) {
        EXPECT_TRUE(AddressIndex::BuildImage(list, "KEN_ALL.CSV", {}, threads, list.size() / 2).View() == whole.View())
            << threads << " threads";
    }
}

// However the list is cut, the first bad line is the one named, and a list of no records says so.
TEST(AddressIndexTest, PartsReadSideBySideNameTheFirstBadLine) {
    const std::string sample = CodePage::AnsiToUtf8(ReadBytes(MILTEA_SAMPLE_ADDRESS_LIST));
    std::size_t lines = 0;
    for (const char c : sample) {
        lines += c == '\n' ? 1 : 0;
    }
    const std::string withBadLines = sample + "bad line\n" + sample + "another\n";
    for (const std::size_t threads : {1, 2, 4}) {
        try {
            AddressIndex::BuildImage(withBadLines, "/x/utf_ken_all.csv", {}, threads, 500);
            ADD_FAILURE() << threads << " threads";
        } catch (const EAddressListError& error) {
            EXPECT_NE(error.Message().find(" " + std::to_string(lines + 1) + " 行目"), std::string::npos)
                << threads << " threads: " << error.Message();
        }
        try {
            AddressIndex::BuildImage("\r\n\r\n\n", "/x/KEN_ALL.CSV", {}, threads, 2);
            ADD_FAILURE() << threads << " threads";
        } catch (const EAddressListError& error) {
            EXPECT_NE(error.Message().find("住所がありません"), std::string::npos) << error.Message();
        }
    }
}

} // namespace
