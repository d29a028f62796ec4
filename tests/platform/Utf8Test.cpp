// Writing a code point as UTF-8 and reading it back: the byte forms of each length, at the
// edges where one length gives way to the next.
#include <gtest/gtest.h>

#include <string>

#include "platform/Utf8.h"
#include "support/NamedCase.h"

namespace {

struct Encoded : NamedCase {
    char32_t CodePoint;
    std::string Bytes;
};

class Utf8RoundTrip : public testing::TestWithParam<Encoded> {};

TEST_P(Utf8RoundTrip, AppendsTheBytesThatDecodeBack) {
    std::string out = "x";
    EXPECT_EQ(Utf8::Append(GetParam().CodePoint, out), GetParam().Bytes.size());
    EXPECT_EQ(out, "x" + GetParam().Bytes);
    const Utf8::Character read = Utf8::Decode(std::string_view(out).substr(1));
    EXPECT_EQ(read.CodePoint, GetParam().CodePoint);
    EXPECT_EQ(read.Length, GetParam().Bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8RoundTrip, testing::Values(
    Encoded{{"Nul"}, U'\0', std::string(1, '\0')},
    Encoded{{"HighestOneByte"}, U'\x7F', "\x7F"},
    Encoded{{"LowestTwoBytes"}, U'\x80', "\xC2\x80"},
    Encoded{{"HighestTwoBytes"}, U'\x7FF', "\xDF\xBF"},
    Encoded{{"LowestThreeBytes"}, U'\x800', "\xE0\xA0\x80"},
    Encoded{{"Hiragana"}, U'あ', "\xE3\x81\x82"},
    Encoded{{"HighestThreeBytes"}, U'\xFFFF', "\xEF\xBF\xBF"},
    Encoded{{"LowestFourBytes"}, U'\x10000', "\xF0\x90\x80\x80"},
    Encoded{{"KanjiBeyondTheBasicPlane"}, U'𠮷', "\xF0\xA0\xAE\xB7"},
    Encoded{{"HighestCodePoint"}, U'\x10FFFF', "\xF4\x8F\xBF\xBF"}),
    CaseName());

} // namespace
