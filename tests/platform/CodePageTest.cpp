// Conversions between code page 932 and Unicode: the characters in which code page 932 differs
// from plain Shift_JIS, the NEC and IBM extensions, and what happens to text it cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/AnsiDecoding.h"
#include "platform/CodePage.h"
#include "support/FileBytes.h"
#include "support/NamedCase.h"
#include "support/RealAddressLists.h"
#include "support/TempFolder.h"

namespace {

struct Pair : NamedCase {
    std::string ansi;
    std::string utf8;
};

class RoundTrip : public testing::TestWithParam<Pair> {};

TEST_P(RoundTrip, ConvertsBothWays) {
    EXPECT_EQ(CodePage::AnsiToUtf8(GetParam().ansi), GetParam().utf8);
    EXPECT_EQ(CodePage::Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
    EXPECT_TRUE(CodePage::Utf8FitsAnsi(GetParam().utf8));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip, testing::Values(
    Pair{"Empty", "", ""},
    Pair{"Ascii", "0608580,abc", "0608580,abc"},
    Pair{"Kanji", "\x93\x8C\x8B\x9E\x93\x73", "東京都"},
    Pair{"IdeographicSpace", "\x81\x40", "\xE3\x80\x80"},
    Pair{"HalfWidthKatakana", "\xB6\xDE", "ｶﾞ"},
    Pair{"FullWidthTildeNotWaveDash", "\x81\x60", "～"},
    Pair{"FullWidthHyphenMinus", "\x81\x7C", "－"},
    Pair{"FullWidthReverseSolidus", "\x81\x5F", "＼"},
    Pair{"FullWidthCentSign", "\x81\x91", "￠"},
    Pair{"FullWidthNotSign", "\x81\xCA", "￢"},
    Pair{"NecParenthesisedKabu", "\x87\x8A", "㈱"},
    Pair{"NecRomanTwo", "\x87\x55", "Ⅱ"},
    Pair{"NecCircledOne", "\x87\x40", "①"},
    Pair{"IbmTakaHashigo", "\xFB\xFC", "髙"},
    Pair{"IbmKou", "\xFA\x5C", "纊"},
    Pair{"SecondByteBackslash", "\x83\x5C\x95\x5C", "ソ表"}),
    CaseName());

TEST(CodePage, NecSelectedIbmRowsDecodeToTheSameCharacters) {
    EXPECT_EQ(CodePage::AnsiToUtf8("\xED\x40"), "纊");
    EXPECT_EQ(CodePage::AnsiToUtf8("\xEE\xE0"), "髙");
}

struct Unencodable : NamedCase {
    std::string utf8;
    std::string ansi;
};

class CharactersOutsideCp932 : public testing::TestWithParam<Unencodable> {};

TEST_P(CharactersOutsideCp932, BecomeQuestionMarks) {
    EXPECT_EQ(CodePage::Utf8ToAnsi(GetParam().utf8), GetParam().ansi);
    EXPECT_FALSE(CodePage::Utf8FitsAnsi(GetParam().utf8));
}

INSTANTIATE_TEST_SUITE_P(Cases, CharactersOutsideCp932, testing::Values(
    Unencodable{"Accented", "caf\xC3\xA9", "caf?"},
    Unencodable{"Euro", "\xE2\x82\xAC" "1", "?1"},
    Unencodable{"Hangul", "\xED\x95\x9C\xEA\xB8\x80", "??"},
    Unencodable{"Emoji", "\xE6\x9D\xB1\xF0\x9F\x98\x80\xE4\xBA\xAC", "\x93\x8C?\x8B\x9E"},
    Unencodable{"InvalidUtf8Byte", "a\xFF" "b", "a?b"}),
    CaseName());

TEST(CodePage, TruncatedUtf8BecomesQuestionMarks) {
    const AnsiString ansi = CodePage::Utf8ToAnsi("a\xE6\x9D");
    EXPECT_EQ(ansi.substr(0, 2), "a?");
    EXPECT_EQ(ansi.find_first_not_of('?', 1), std::string::npos) << ansi;
    EXPECT_FALSE(CodePage::Utf8FitsAnsi("a\xE6\x9D"));
}

TEST(CodePage, Utf16InBothByteOrders) {
    const std::string le("\x71\x67\x31\x32" "a\0", 6);
    const std::string be("\x67\x71\x32\x31\0a", 6);
    EXPECT_EQ(CodePage::Utf16LeToAnsi(le), "\x93\x8C\x87\x8A" "a");
    EXPECT_EQ(CodePage::Utf16BeToAnsi(be), "\x93\x8C\x87\x8A" "a");
    EXPECT_EQ(CodePage::Utf16LeToAnsi(std::string("\x3D\xD8\x00\xDE", 4)), "?");
    EXPECT_EQ(CodePage::Utf16LeToAnsi(""), "");
}

// Many replaced characters in a row, each where it stood, and UTF-16 as UTF-8 losing nothing.
TEST(CodePage, EveryUnencodableCharacterOfALongTextIsReplacedInPlace) {
    const std::string pair("\x42\xD8\xB7\xDF", 4); // 𠮷
    std::string utf16;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        utf16 += pair + std::string("a\0", 2) + pair + pair;
        expected += "?a??";
    }
    EXPECT_EQ(CodePage::Utf16LeToAnsi(utf16), expected);
    EXPECT_EQ(CodePage::Utf16ToUtf8(pair + std::string("a\0", 2), false), "\xF0\xA0\xAE\xB7" "a");
    EXPECT_EQ(CodePage::Utf16ToUtf8(std::string("\xD8\x42\xDF\xB7\0a", 6), true), "\xF0\xA0\xAE\xB7" "a");
    EXPECT_EQ(CodePage::Utf16ToUtf8(std::string("\x42\xD8" "a\0", 4), false), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(CodePage::Utf16ToUtf8(std::string("\xB7\xDF" "\xE9\0" "\x71\x67" "a", 7), false),
              "\xEF\xBF\xBD" "\xC3\xA9" "\xE6\x9D\xB1" "\xEF\xBF\xBD");
}

// Bytes that are no character of code page 932 must not be lost silently nor crash.
TEST(CodePage, UndecodableBytesBecomeReplacementCharacters) {
    for (const std::string ansi : {"a\x85\x40" "b", "a\x81", "a\xA0" "b", "\xFF"}) {
        const std::string utf8 = CodePage::AnsiToUtf8(ansi);
        EXPECT_NE(utf8.find("\xEF\xBF\xBD"), std::string::npos) << utf8;
        EXPECT_EQ(utf8.front(), ansi.front() == 'a' ? 'a' : '\xEF');
    }
}

// The table gives what the conversion gives for every one- and two-byte code, and says a text
// decodes exactly when the conversion needs no replacement character for it.
TEST(AnsiDecodingTable, AgreesWithTheConversionOnEveryCode) {
    const AnsiDecoding& table = AnsiDecoding::Table();
    std::string decoded;
    int disagreements = 0;
    for (unsigned code = 0; code < 0x10000; ++code) {
        std::string ansi;
        if (code >= 0x100) {
            ansi += static_cast<char>(code >> 8);
        }
        ansi += static_cast<char>(code & 0xFF);
        const std::string expected = CodePage::AnsiToUtf8(ansi);
        table.Decode(ansi, decoded);
        const bool decodes = expected.find("\xEF\xBF\xBD") == std::string::npos;
        if (decoded != expected || table.Decodes(ansi) != decodes) {
            ADD_FAILURE() << std::hex << code;
            if (++disagreements == 5) {
                return;
            }
        }
    }
}

// A whole list at once: long well-formed text whose ASCII runs of every length and two-byte codes
// fall across the decoder's inner buffer and its eight-byte steps, with a code at the very end.
TEST(AnsiDecodingTable, DecodesLongTextAsTheConversionDoes) {
    std::string ansi;
    for (std::size_t run = 0; ansi.size() < 100000; run = (run + 1) % 19) {
        ansi += std::string(run, static_cast<char>('a' + run)) + "\x93\x8C\xB6\xDE\x81\x60";
    }
    for (const std::string& text : {ansi, ansi + "x", ansi.substr(0, ansi.size() - 1) + "\x82"}) {
        std::string decoded = "left over";
        AnsiDecoding::Table().Decode(text, decoded);
        EXPECT_EQ(decoded, CodePage::AnsiToUtf8(text));
    }
}

// Appending keeps what is there, also when a malformed byte sends the text through the conversion.
TEST(AnsiDecodingTable, AppendsAfterTheTextThere) {
    for (const std::string ansi : {"\x93\x8C\xB6\xDE", "\x93\x8C\x80\xB6\xDE"}) {
        std::string text = "前,";
        AnsiDecoding::Table().Append(ansi, text);
        EXPECT_EQ(text, "前," + CodePage::AnsiToUtf8(ansi));
    }
}

TEST(AnsiDecodingTable, TellsWhetherEveryByteBelongsToACharacter) {
    const AnsiDecoding& table = AnsiDecoding::Table();
    EXPECT_TRUE(table.Decodes(""));
    EXPECT_TRUE(table.Decodes("A\x82\xA0\xB1"));
    EXPECT_FALSE(table.Decodes("A\x82")) << "a lead byte at the end";
    EXPECT_FALSE(table.Decodes("\x80"));
    EXPECT_FALSE(table.Decodes("\x81\x7F"));
    EXPECT_FALSE(table.Decodes("\x85\x40")) << "an undefined code";
}

std::string Decoded(std::string_view ansi) {
    std::string text;
    AnsiDecoding::Table().Decode(ansi, text);
    return text;
}

// The table-driven decoder must give byte for byte what the platform's converter gives, for
// well-formed text and for every kind of malformed byte alike.
TEST(AnsiDecodingTable, DecodesMalformedTextAsTheConversionDoes) {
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
        EXPECT_EQ(Decoded(bytes), CodePage::AnsiToUtf8(bytes)) << testing::PrintToString(bytes);
    }
    std::string noise(1 << 16, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245U + 12345U;
        byte = static_cast<char>(state >> 23);
    }
    EXPECT_EQ(Decoded(noise), CodePage::AnsiToUtf8(noise));
}

TEST(AnsiDecodingTable, DecodesTheRealListAsTheConversionDoes) {
    if (!HasRealAddressLists()) {
        GTEST_SKIP() << "Japan Post's ken_all ZIPs are not in ../shared/data";
    }
    const TempFolder folder;
    const std::string bytes = ReadBytes(ExtractOnlyMember(RealKenAllZip(), folder.Path()));
    EXPECT_EQ(Decoded(bytes), CodePage::AnsiToUtf8(bytes));
}

} // namespace
