#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Code page 932 to UTF-8, giving exactly what CodePage::AnsiToUtf8 gives, many times faster on a
// whole list: a table of every one- and two-byte code, filled once from CodePage's own conversion.
// A line holding a byte sequence the table does not decode goes through CodePage itself.
class AnsiDecoding {
public:
    // The process's table, filled on first use.
    static const AnsiDecoding& Table();

    // Replaces utf8 with the decoded text.
    void Decode(std::string_view ansi, std::string& utf8) const;

private:
    AnsiDecoding();

    // A code's UTF-8 bytes; Length 0 when the table cannot decode it.
    struct Entry {
        std::uint8_t Length = 0;
        char Bytes[3] = {};
    };
    static std::vector<Entry> Decoded(std::string_view codes, std::size_t codeLength);

    std::array<Entry, 256> single_;
    std::vector<Entry> double_;
};
