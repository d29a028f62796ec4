#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "addresses/ListDecoding.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/RealAddressLists.h"
#include "support/TempFolder.h"

namespace {

// The table-driven decoder must give byte for byte what the platform's converter gives, for
// well-formed text and for every kind of malformed byte alike.
TEST(ListDecodingTest, SameAsThePlatformConverter) {
    const std::string cases[] = {
        "",
        "\"1000001\",\"\xC4\xB3\xB7\xAE\xB3\xC4\",\"\x93\x8C\x8B\x9E\x93\x73\"", // half-width kana, kanji
        "\x81\x60\x81\x7C\x87\x40\xED\x40\xFA\x40",                              // ～ － ① and NEC/IBM extensions
        "\x82",                                                                  // lead byte at the end
        "\x82\x20\x82\xA0",                                                      // lead byte with a bad trail
        std::string("\x80\xA0\xFD\xFE\xFF\x85\x40\xEF\xFC", 9),                  // bytes and pairs with no character
        std::string("a\0b", 3),
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(ListDecoding::Cp932ToUtf8(bytes), CodePage::AnsiToUtf8(bytes)) << testing::PrintToString(bytes);
    }
    std::string noise(1 << 16, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245U + 12345U;
        byte = static_cast<char>(state >> 23);
    }
    EXPECT_EQ(ListDecoding::Cp932ToUtf8(noise), CodePage::AnsiToUtf8(noise));
}

TEST(ListDecodingTest, RealListSameAsThePlatformConverter) {
    if (!HasRealAddressLists()) {
        GTEST_SKIP() << "Japan Post's ken_all ZIPs are not in ../shared/data";
    }
    const TempFolder folder;
    const std::string bytes = ReadBytes(ExtractOnlyMember(RealKenAllZip(), folder.Path()));
    EXPECT_EQ(ListDecoding::Cp932ToUtf8(bytes), CodePage::AnsiToUtf8(bytes));
}

} // namespace
