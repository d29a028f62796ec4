#include "addresses/ListDecoding.h"

#include <cstdint>
#include <cstring>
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
    std::string text;
    text.resize(bytes.size() * 3 / 2 + 16);
    std::size_t out = 0;
    const auto put = [&text, &out](const Decoded& decoded) {
        if (out + 3 > text.size()) {
            text.resize(text.size() * 2);
        }
        std::memcpy(text.data() + out, decoded.Bytes, 3);
        out += decoded.Length;
    };
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            if (out + 1 > text.size()) {
                text.resize(text.size() * 2);
            }
            text[out++] = static_cast<char>(byte);
            ++at;
            continue;
        }
        if (IsLead(byte) && at + 1 < bytes.size()) {
            Decoded& pair = table[256 + byte * 256 + static_cast<unsigned char>(bytes[at + 1])];
            if (pair.Length == Unknown) {
                pair = LookUp(bytes.substr(at, 2));
            }
            if (pair.Length != NotOnePair) {
                put(pair);
                at += 2;
                continue;
            }
        }
        // A single byte, or a lead byte whose pair is no character: the platform's answer for the
        // byte alone (the replacement character where it is none), as the whole-text converter does.
        Decoded& single = table[byte];
        if (single.Length == Unknown) {
            single = LookUp(bytes.substr(at, 1));
            if (single.Length == NotOnePair) {
                const std::string text1 = CodePage::AnsiToUtf8(bytes.substr(at, 1));
                single.Length = static_cast<std::uint8_t>(std::min<std::size_t>(text1.size(), 3));
                std::memcpy(single.Bytes, text1.data(), single.Length);
            }
        }
        put(single);
        ++at;
    }
    text.resize(out);
    return text;
}

} // namespace ListDecoding
