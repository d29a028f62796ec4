#include <gtest/gtest.h>

#include <string>

#include "addresses/AddressIndex.h"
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
