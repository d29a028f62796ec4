#include "platform/AnsiDecoding.h"

#include <cstdint>
#include <cstring>

#include "platform/CodePage.h"

namespace {

constexpr char Separator = '\n';
constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

bool IsLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace

const AnsiDecoding& AnsiDecoding::Table() {
    static const AnsiDecoding table;
    return table;
}

// Decodes all codes, each followed by a line feed, in one conversion. The line feed is never a trail
// byte, so each code's piece of the result is that code's decoding, or replacement characters.
std::vector<AnsiDecoding::Entry> AnsiDecoding::Decoded(std::string_view codes, std::size_t codeLength) {
    std::string joined;
    for (std::size_t at = 0; at < codes.size(); at += codeLength) {
        joined.append(codes.substr(at, codeLength));
        joined += Separator;
    }
    const std::string utf8 = CodePage::AnsiToUtf8(joined);
    std::vector<Entry> entries;
    for (std::size_t at = 0; at <= utf8.size();) {
        const std::size_t end = std::min(utf8.find(Separator, at), utf8.size());
        const std::string_view piece = std::string_view(utf8).substr(at, end - at);
        Entry entry;
        if (!piece.empty() && piece.size() <= sizeof entry.Bytes && piece != ReplacementCharacter) {
            entry.Length = static_cast<std::uint8_t>(piece.size());
            piece.copy(entry.Bytes, piece.size());
        }
        entries.push_back(entry);
        at = end + 1;
    }
    entries.resize(codes.size() / codeLength);
    return entries;
}

AnsiDecoding::AnsiDecoding() : double_(1u << 16) {
    std::string singles;
    std::string pairs;
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (IsLeadByte(static_cast<unsigned char>(lead))) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                pairs += static_cast<char>(lead);
                pairs += static_cast<char>(trail);
            }
        } else if (lead != static_cast<unsigned char>(Separator)) {
            singles += static_cast<char>(lead);
        }
    }
    const std::vector<Entry> decodedSingles = Decoded(singles, 1);
    for (std::size_t i = 0; i < singles.size(); ++i) {
        single_[static_cast<unsigned char>(singles[i])] = decodedSingles[i];
    }
    single_[static_cast<unsigned char>(Separator)] = {1, {Separator}};
    const std::vector<Entry> decodedPairs = Decoded(pairs, 2);
    for (std::size_t i = 0; i < decodedPairs.size(); ++i) {
        const auto lead = static_cast<unsigned char>(pairs[2 * i]);
        const auto trail = static_cast<unsigned char>(pairs[2 * i + 1]);
        double_[(lead << 8) | trail] = decodedPairs[i];
    }
}

const AnsiDecoding::Entry& AnsiDecoding::At(std::string_view ansi, std::size_t at, std::size_t& length) const noexcept {
    const auto byte = static_cast<unsigned char>(ansi[at]);
    if (IsLeadByte(byte) && at + 1 < ansi.size()) {
        length = 2;
        return double_[(byte << 8) | static_cast<unsigned char>(ansi[at + 1])];
    }
    length = 1;
    return single_[byte];
}

void AnsiDecoding::Decode(std::string_view ansi, std::string& utf8) const {
    utf8.clear();
    Append(ansi, utf8);
}

void AnsiDecoding::Append(std::string_view ansi, std::string& utf8) const {
    const std::size_t start = utf8.size();
    // Room for the list's usual mix (kanji 2 -> 3 bytes, half-width kana 1 -> 3), so a whole list
    // is seldom moved while it grows.
    utf8.reserve(start + ansi.size() * 2);
    // Decoded through a small buffer that stays in the cache and is appended when full, so no byte
    // of the text is written twice. A code writes all three bytes of its entry and moves on by its
    // length: the buffer has room beyond its end for that and for eight ASCII bytes.
    constexpr std::size_t PieceSize = 16384;
    char piece[PieceSize + 8];
    char* write = piece;
    const char* const data = ansi.data();
    const std::size_t size = ansi.size();
    std::size_t at = 0;
    while (at < size) {
        if (write >= piece + PieceSize) {
            utf8.append(piece, static_cast<std::size_t>(write - piece));
            write = piece;
        }
        // Eight bytes at once while they are all ASCII, which decodes to itself.
        std::uint64_t word = 0;
        if (at + sizeof word <= size) {
            std::memcpy(&word, data + at, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                std::memcpy(write, &word, sizeof word);
                write += sizeof word;
                at += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(data[at]) < 0x80) {
            *write++ = data[at++];
            continue;
        }
        std::size_t length = 0;
        const Entry& entry = At(ansi, at, length);
        if (entry.Length == 0) {
            utf8.resize(start);
            utf8 += CodePage::AnsiToUtf8(ansi);
            return;
        }
        std::memcpy(write, entry.Bytes, sizeof entry.Bytes);
        write += entry.Length;
        at += length;
    }
    utf8.append(piece, static_cast<std::size_t>(write - piece));
}

bool AnsiDecoding::Decodes(std::string_view ansi) const noexcept {
    for (std::size_t at = 0; at < ansi.size();) {
        std::size_t length = 0;
        if (At(ansi, at, length).Length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}
