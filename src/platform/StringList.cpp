#include "platform/StringList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"

namespace {

constexpr bool IsBlank(char c) { return c >= 1 && c <= 32; }

// The file's text in the ANSI code page, chosen by its byte-order mark.
std::string DecodeFileText(std::string bytes) {
    const std::string_view view(bytes);
    if (view.starts_with("\xEF\xBB\xBF")) {
        return CodePage::Utf8ToAnsi(view.substr(3));
    }
    if (view.starts_with("\xFF\xFE")) {
        return CodePage::Utf16LeToAnsi(view.substr(2));
    }
    if (view.starts_with("\xFE\xFF")) {
        return CodePage::Utf16BeToAnsi(view.substr(2));
    }
    return bytes;
}


// Calls found(line) for each line of the text by the line rule.
template <typename Found> void ForEachLine(std::string_view text, Found found) {
    const char* const end = text.data() + text.size();
    // The next CR and the next LF, each searched again only once passed.
    auto next = [end](const char* from, char c) {
        const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* p = text.data();
    const char* cr = next(p, '\r');
    const char* lf = next(p, '\n');
    while (p != end) {
        if (cr < p) {
            cr = next(p, '\r');
        }
        if (lf < p) {
            lf = next(p, '\n');
        }
        const char* lineBreak = std::min(cr, lf);
        found(std::string_view(p, static_cast<std::size_t>(lineBreak - p)));
        if (lineBreak == end) {
            break;
        }
        p = lineBreak + 1;
        if (*lineBreak == '\r' && p != end && *p == '\n') {
            ++p;
        }
    }
}

} // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

void StringList::LoadFromFile(const AnsiString& path) { LoadFromBytes(FileSystem::ReadFile(path)); }

void StringList::LoadFromBytes(std::string bytes) { Adopt(DecodeFileText(std::move(bytes))); }

void StringList::SaveToFile(const AnsiString& path) const { FileSystem::WriteFileAtomic(path, Text()); }

void StringList::AppendToFile(const AnsiString& path) const {
    // Only a missing file starts empty: one that exists but cannot be read fails here, so its
    // earlier lines are never silently replaced.
    std::string content = FileSystem::Exists(path) ? FileSystem::ReadFile(path) : std::string();
    content += Text();
    FileSystem::WriteFileAtomic(path, content);
}

std::string_view StringList::Strings(long long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= spans_.size()) {
        throw EStringListError::IndexOutOfBounds(index, static_cast<long long>(spans_.size()));
    }
    return At(static_cast<std::size_t>(index));
}

void StringList::Add(std::string_view line) {
    spans_.push_back({text_.size(), line.size()});
    text_.append(line);
}

void StringList::Clear() noexcept {
    text_.clear();
    spans_.clear();
}

// The line is copied once and each field is a span of that copy. A quoted field loses its
// quotes in place: its text moves towards its start, never past what is still to be read.
void StringList::SetCommaText(std::string_view line, std::size_t maxFields) {
    spans_.clear();
    text_.assign(line);
    char* const s = text_.data();
    const std::size_t n = text_.size();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(s[i])) {
            ++i;
        }
    };
    skipBlanks();
    while (i < n && spans_.size() < maxFields) {
        if (s[i] == '"') {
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
            spans_.push_back({start, written - start});
        } else {
            const std::size_t start = i;
            while (i < n && s[i] != ',' && !IsBlank(s[i])) {
                ++i;
            }
            spans_.push_back({start, i - start});
        }
        skipBlanks();
        if (i < n && s[i] == ',') {
            ++i;
            if (i == n) {
                if (spans_.size() < maxFields) {
                    spans_.push_back({n, 0});
                }
                break;
            }
            skipBlanks();
        }
    }
}

void StringList::SetText(std::string_view text) { Adopt(std::string(text)); }

void StringList::Adopt(std::string text) {
    spans_.clear();
    // The lines are found in the text itself and kept there, break characters and all.
    text_ = std::move(text);
    const char* const start = text_.data();
    ForEachLine(text_, [this, start](std::string_view line) {
        spans_.push_back({static_cast<std::size_t>(line.data() - start), line.size()});
    });
}

std::vector<std::string> StringList::Lines() const { return {begin(), end()}; }

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const Span& span : spans_) {
        size += span.Length + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view line : *this) {
        text += line;
        text += "\r\n";
    }
    return text;
}
