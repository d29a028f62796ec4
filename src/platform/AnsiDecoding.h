#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one table of code page 932: every one- and two-byte code with its UTF-8 text, filled once
// from CodePage's own conversion (iconv). Decoding through it gives exactly what
// CodePage::AnsiToUtf8 gives, many times faster on a whole list; a line holding a byte sequence
// the table does not decode goes through CodePage itself.
class AnsiDecoding {
public:
    // The process's table, filled on first use.
    static const AnsiDecoding& Table();

    // Replaces utf8 with the decoded text.
    void Decode(std::string_view ansi, std::string& utf8) const;
    // Appends the decoded text to utf8. Where utf8 already has room for three bytes for each byte
    // of the text, it is not moved.
    void Append(std::string_view ansi, std::string& utf8) const;
    // True when every byte of the text belongs to a code that decodes to a character.
    bool Decodes(std::string_view ansi) const noexcept;

private:
    AnsiDecoding();

    // A code's UTF-8 bytes; Length 0 when the table cannot decode it.
    struct Entry {
        std::uint8_t Length = 0;
        char Bytes[3] = {};
    };
    static std::vector<Entry> Decoded(std::string_view codes, std::size_t codeLength);
    // The entry of the code that starts at the position, and the code's length in bytes.
    const Entry& At(std::string_view ansi, std::size_t at, std::size_t& length) const noexcept;

    std::array<Entry, 256> single_;
    std::vector<Entry> double_;
};
