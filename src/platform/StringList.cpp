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

} // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    const char* const end = text.data() + text.size();
    // The next CR and the next LF, each searched again only once passed.
    auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found ? static_cast<const char*>(found) : end;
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
        lines.emplace_back(p, static_cast<std::size_t>(lineBreak - p));
        if (lineBreak == end) {
            break;
        }
        p = lineBreak + 1;
        if (*lineBreak == '\r' && p != end && *p == '\n') {
            ++p;
        }
    }
    return lines;
}

// Field strings left over from the previous line are reused, so splitting line after line of
// the same shape allocates nothing.
void SplitCommaText(std::string_view line, std::vector<std::string>& fields, std::size_t maxFields) {
    std::size_t count = 0;
    auto nextField = [&]() -> std::string& {
        if (count == fields.size()) {
            fields.emplace_back();
        }
        std::string& field = fields[count++];
        field.clear();
        return field;
    };
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(line[i])) {
            ++i;
        }
    };
    skipBlanks();
    while (i < n && count < maxFields) {
        std::string& field = nextField();
        if (line[i] == '"') {
            ++i;
            while (i < n) {
                const std::size_t quote = line.find('"', i);
                if (quote == std::string_view::npos) {
                    field.append(line.substr(i));
                    i = n;
                    break;
                }
                field.append(line.substr(i, quote - i));
                i = quote + 1;
                if (i < n && line[i] == '"') {
                    field += '"';
                    ++i;
                } else {
                    break;
                }
            }
        } else {
            const std::size_t start = i;
            while (i < n && line[i] != ',' && !IsBlank(line[i])) {
                ++i;
            }
            field.assign(line.substr(start, i - start));
        }
        skipBlanks();
        if (i < n && line[i] == ',') {
            ++i;
            if (i == n) {
                if (count < maxFields) {
                    nextField();
                }
                break;
            }
            skipBlanks();
        }
    }
    fields.resize(count);
}

void StringList::LoadFromFile(const AnsiString& path) { SetText(DecodeFileText(FileSystem::ReadFile(path))); }

void StringList::SaveToFile(const AnsiString& path) const { FileSystem::WriteFileAtomic(path, Text()); }

void StringList::AppendToFile(const AnsiString& path) const {
    // Only a missing file starts empty: one that exists but cannot be read fails here, so its
    // earlier lines are never silently replaced.
    std::string content = FileSystem::Exists(path) ? FileSystem::ReadFile(path) : std::string();
    content += Text();
    FileSystem::WriteFileAtomic(path, content);
}

const std::string& StringList::Strings(long long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= lines_.size()) {
        throw EStringListError::IndexOutOfBounds(index, static_cast<long long>(lines_.size()));
    }
    return lines_[static_cast<std::size_t>(index)];
}

void StringList::SetCommaText(std::string_view line) { SplitCommaText(line, lines_); }

void StringList::SetCommaText(std::string_view line, std::size_t maxFields) { SplitCommaText(line, lines_, maxFields); }

void StringList::SetText(std::string_view text) {
    const std::vector<std::string_view> lines = SplitLines(text);
    lines_.assign(lines.begin(), lines.end());
}

std::string StringList::Text() const {
    std::size_t size = 0;
    for (const std::string& line : lines_) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}
