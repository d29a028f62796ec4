#include "platform/CommaText.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/Exception.h"

namespace CommaText {
namespace {

// The first double quote from p on, or end; eight bytes at a time, as quoted fields are most of
// a list's bytes. In a word that holds a quote, the lowest marked byte is the first quote (a false
// mark can only follow a true one), so its place is read off the mark without a byte loop.
const char* FindQuote(const char* p, const char* end) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        const std::uint64_t x = word ^ (Ones * '"');
        const std::uint64_t marks = (x - Ones) & ~x & Highs;
        if (marks != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return p + std::countr_zero(marks) / 8;
            }
            break;
        }
        p += 8;
    }
    while (p != end && *p != '"') {
        ++p;
    }
    return p;
}

constexpr bool IsBlank(char c) {
    return c >= 1 && c <= 32;
}

// Reads a quoted field whose opening quote is at i, leaving its text without quotes at the
// field's start. Returns the field; i ends after the closing quote or at the end.
Span ReadQuotedField(char* s, std::size_t n, std::size_t& i) {
    const std::size_t start = ++i;
    std::size_t written = start;
    auto keep = [&](std::size_t from, std::size_t length) {
        if (written != from) {
            std::memmove(s + written, s + from, length);
        }
        written += length;
    };
    while (i < n) {
        const void* found = std::memchr(s + i, '"', n - i);
        if (found == nullptr) {
            keep(i, n - i);
            i = n;
            break;
        }
        const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - s);
        keep(i, quote - i);
        i = quote + 1;
        if (i < n && s[i] == '"') {
            keep(i, 1);
            ++i;
        } else {
            break;
        }
    }
    return {start, written - start};
}

// Reads an unquoted field starting at i: everything up to a comma, a blank or the end.
Span ReadPlainField(const char* s, std::size_t n, std::size_t& i) {
    const std::size_t start = i;
    while (i < n && s[i] != ',' && !IsBlank(s[i])) {
        ++i;
    }
    return {start, i - start};
}

} // namespace

void SplitInPlace(std::string& text, std::size_t maxFields, std::vector<Span>& spans) {
    char* const s = text.data();
    const std::size_t n = text.size();
    const std::size_t first = spans.size();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(s[i])) {
            ++i;
        }
    };
    skipBlanks();
    while (i < n && spans.size() - first < maxFields) {
        spans.push_back(s[i] == '"' ? ReadQuotedField(s, n, i) : ReadPlainField(s, n, i));
        skipBlanks();
        if (i < n && s[i] == ',') {
            ++i;
            if (i == n) {
                if (spans.size() - first < maxFields) {
                    spans.push_back({n, 0});
                }
                break;
            }
            skipBlanks();
        }
    }
}

void Fields::Split(std::string_view line, std::size_t maxFields) {
    if (SplitWithoutCopy(line, maxFields)) {
        return;
    }
    // A doubled quote: its field is shorter than its text, so the line is split in a copy.
    spans_.clear();
    text_.assign(line);
    SplitInPlace(text_, maxFields, spans_);
    fields_.clear();
    for (const Span& span : spans_) {
        fields_.emplace_back(text_.data() + span.Offset, span.Length);
    }
}

// The rule of SplitInPlace read on the line itself, for lines whose quoted fields hold no
// doubled quote, each field being a part of the line. False, with nothing kept, at a doubled quote.
bool Fields::SplitWithoutCopy(std::string_view line, std::size_t maxFields) {
    fields_.clear();
    const char* const s = line.data();
    const std::size_t n = line.size();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(s[i])) {
            ++i;
        }
    };
    skipBlanks();
    while (i < n && fields_.size() < maxFields) {
        if (s[i] == '"') {
            const std::size_t start = ++i;
            i = static_cast<std::size_t>(FindQuote(s + i, s + n) - s);
            if (i + 1 < n && s[i + 1] == '"') {
                return false;
            }
            fields_.emplace_back(s + start, i - start);
            i = i < n ? i + 1 : n;
        } else {
            const std::size_t start = i;
            while (i < n && s[i] != ',' && !IsBlank(s[i])) {
                ++i;
            }
            fields_.emplace_back(s + start, i - start);
        }
        skipBlanks();
        if (i < n && s[i] == ',') {
            ++i;
            if (i == n) {
                if (fields_.size() < maxFields) {
                    fields_.emplace_back(s + n, 0);
                }
                break;
            }
            skipBlanks();
        }
    }
    return true;
}

void Fields::OutOfBounds(std::size_t index) const {
    throw EStringListError::IndexOutOfBounds(static_cast<long long>(index), static_cast<long long>(fields_.size()));
}

} // namespace CommaText
