/*
 * Decodes UTF-8 strictly: the lead byte gives the length and first bits, each continuation byte
 * adds six more, and the finished value is checked against its range, while validation repeats the
 * decoding until the text is used up.
 */
#include "platform/Utf8.h"

namespace Utf8 {
namespace {

struct Lead {
    std::size_t Length;
    char32_t Bits;
    // The smallest value that needs this length. Anything below it is an overlong form: C0 80
    // decodes to 0, which is under 0x80.
    char32_t Lowest;
};

Lead ReadLead(unsigned char byte) noexcept {
    if (byte < 0x80) {
        return {1, byte, 0};
    }
    if ((byte & 0xE0) == 0xC0) {
        return {2, byte & 0x1Fu, 0x80};
    }
    if ((byte & 0xF0) == 0xE0) {
        return {3, byte & 0x0Fu, 0x800};
    }
    if ((byte & 0xF8) == 0xF0) {
        return {4, byte & 0x07u, 0x10000};
    }
    // Continuation bytes (80 to BF) and F8 to FF start no sequence; length 0 makes Decode refuse
    // them.
    return {0, 0, 0};
}

} // namespace

Character Decode(std::string_view text) noexcept {
    if (text.empty()) {
        return {};
    }
    const Lead lead = ReadLead(static_cast<unsigned char>(text[0]));
    if (lead.Length == 0 || lead.Length > text.size()) {
        return {};
    }
    char32_t value = lead.Bits;
    for (std::size_t i = 1; i < lead.Length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            return {};
        }
        value = (value << 6) | (byte & 0x3Fu);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < lead.Lowest || surrogate || value > 0x10FFFF) {
        return {};
    }
    return {value, lead.Length};
}

bool IsValid(std::string_view text) noexcept {
    while (!text.empty()) {
        const Character character = Decode(text);
        if (character.Length == 0) {
            return false;
        }
        text.remove_prefix(character.Length);
    }
    return true;
}

} // namespace Utf8
