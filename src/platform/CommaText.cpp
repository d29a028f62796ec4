#include "platform/CommaText.h"

#include <cstring>

#include "platform/Exception.h"

namespace CommaText {
namespace {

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
    spans_.clear();
    text_.assign(line);
    SplitInPlace(text_, maxFields, spans_);
}

std::string_view Fields::operator[](std::size_t index) const {
    if (index >= spans_.size()) {
        throw EStringListError::IndexOutOfBounds(static_cast<long long>(index), static_cast<long long>(spans_.size()));
    }
    return {text_.data() + spans_[index].Offset, spans_[index].Length};
}

} // namespace CommaText
