#include "InputCheck.h"

#include <iconv.h>

#include <cstdio>
#include <vector>

#include "platform/CodePage.h"

namespace {

bool IsValidUtf8(std::string_view text) {
    iconv_t converter = iconv_open("UTF-32LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    std::string input(text);
    std::vector<char> output(input.size() * 4 + 4);
    char* in = input.data();
    char* out = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    const bool valid = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    return valid;
}

std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead < 0xE0) {
        return 2;
    }
    return lead < 0xF0 ? 3 : 4;
}

char32_t CodePoint(std::string_view sequence) {
    static constexpr unsigned char LeadMasks[] = {0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(sequence[0]) & LeadMasks[sequence.size() - 1];
    for (std::size_t i = 1; i < sequence.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    }
    return value;
}

std::string HexCodePoint(char32_t value) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(value));
    return number;
}

// What is wrong with one character of valid UTF-8: a control character (no name in the list
// holds one), or a character that code page 932 cannot hold.
std::string CharacterProblem(std::string_view sequence) {
    const char32_t value = CodePoint(sequence);
    if (value < 0x20 || value == 0x7F) {
        return "制御文字 " + HexCodePoint(value) + " は使えません。(control characters are not allowed)";
    }
    if (!CodePage::Utf8FitsAnsi(sequence)) {
        return "「" + std::string(sequence) + "」(" + HexCodePoint(value) +
               ") はシフト JIS（コードページ 932）で表せない文字です。(a character that code page 932 cannot hold)";
    }
    return {};
}

std::string FirstCharacterProblem(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view sequence = text.substr(at, SequenceLength(static_cast<unsigned char>(text[at])));
        std::string problem = CharacterProblem(sequence);
        if (!problem.empty()) {
            return problem;
        }
        at += sequence.size();
    }
    return {};
}

} // namespace

namespace InputCheck {

std::string Problem(std::string_view utf8) {
    if (!IsValidUtf8(utf8)) {
        return "正しい UTF-8 のテキストではありません。(not valid UTF-8 text)";
    }
    return FirstCharacterProblem(utf8);
}

} // namespace InputCheck
