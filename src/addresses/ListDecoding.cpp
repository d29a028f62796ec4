#include "addresses/ListDecoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Utf8.h"

namespace {

// A decoded character: up to three UTF-8 bytes (code page 932 maps into the basic plane), its
// length, and whether it was looked up.
struct Decoded {
    char Bytes[3];
    std::uint8_t Length;
};
constexpr std::uint8_t Unknown = 0xFF;
constexpr std::uint8_t NotOnePair = 0xFE;

bool IsLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The platform's decoding of these bytes when it is one character of at most three UTF-8 bytes.
Decoded LookUp(std::string_view bytes) {
    const std::string text = CodePage::AnsiToUtf8(bytes);
    Decoded decoded{{}, NotOnePair};
    if (!text.empty() && text.size() <= 3 && Utf8::IsValid(text) && text != "\xEF\xBF\xBD") {
        const unsigned char first = static_cast<unsigned char>(text[0]);
        const std::size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : 3;
        if (length == text.size()) {
            std::memcpy(decoded.Bytes, text.data(), text.size());
            decoded.Length = static_cast<std::uint8_t>(text.size());
        }
    }
    return decoded;
}

} // namespace

namespace ListDecoding {

std::string Cp932ToUtf8(std::string_view bytes) {
    // Indexed by the byte, or by 256 + the pair's two bytes for a lead byte and its trail.
    std::vector<Decoded> table(256 + 65536, Decoded{{}, Unknown});
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    // The character at a position: its decoding and the number of bytes it takes.
    const auto character = [&table, end](const unsigned char* in) -> std::pair<const Decoded*, std::size_t> {
        const unsigned char byte = *in;
        if (IsLead(byte) && in + 1 < end) {
            Decoded& pair = table[256 + byte * 256 + in[1]];
            if (pair.Length == Unknown) {
                pair = LookUp(std::string_view(reinterpret_cast<const char*>(in), 2));
            }
            if (pair.Length != NotOnePair) {
                return {&pair, 2};
            }
        }
        // A single byte, or a lead byte whose pair is no character: the platform's answer for the
        // byte alone (the replacement character where it is none), as the whole-text converter does.
        Decoded& single = table[byte];
        if (single.Length == Unknown) {
            const std::string alone = CodePage::AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(in), 1));
            single.Length = static_cast<std::uint8_t>(std::min<std::size_t>(alone.size(), 3));
            std::memcpy(single.Bytes, alone.data(), single.Length);
        }
        return {&single, 1};
    };
    // Measured first, so the text is made once at its size.
    std::size_t size = 0;
    for (const unsigned char* in = begin; in < end;) {
        if (*in < 0x80) {
            ++size;
            ++in;
            continue;
        }
        const auto [decoded, used] = character(in);
        size += decoded->Length;
        in += used;
    }
    std::string text(size, '\0');
    char* out = text.data();
    for (const unsigned char* in = begin; in < end;) {
        if (*in < 0x80) {
            *out++ = static_cast<char>(*in++);
            continue;
        }
        const auto [decoded, used] = character(in);
        std::memcpy(out, decoded->Bytes, decoded->Length);
        out += decoded->Length;
        in += used;
    }
    return text;
}

} // namespace ListDecoding
