#include "InputCheck.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/Utf8.h"

namespace {

std::string HexCodePoint(char32_t value) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(value));
    return number;
}

// What is wrong with one character of valid UTF-8: a control character (no name in the list
// holds one), or a character that code page 932 cannot hold.
std::string CharacterProblem(std::string_view sequence, char32_t value) {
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
        const Utf8::Character character = Utf8::Decode(text.substr(at));
        const std::string_view sequence = text.substr(at, character.Length);
        std::string problem = CharacterProblem(sequence, character.CodePoint);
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
    if (!Utf8::IsValid(utf8)) {
        return "正しい UTF-8 のテキストではありません。(not valid UTF-8 text)";
    }
    return FirstCharacterProblem(utf8);
}

} // namespace InputCheck
