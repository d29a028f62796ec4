#include "platform/StringList.h"

#include <cerrno>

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
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return lines;
}

void SplitCommaText(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(line[i])) {
            ++i;
        }
    };
    skipBlanks();
    while (i < n) {
        std::string& field = fields.emplace_back();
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
                fields.emplace_back();
                break;
            }
            skipBlanks();
        }
    }
}

void StringList::LoadFromFile(const AnsiString& path) { SetText(DecodeFileText(FileSystem::ReadFile(path))); }

void StringList::SaveToFile(const AnsiString& path) const { FileSystem::WriteFileAtomic(path, Text()); }

void StringList::AppendToFile(const AnsiString& path) const {
    std::string content;
    try {
        content = FileSystem::ReadFile(path);
    } catch (const EFOpenError&) {
        // A file that cannot be read is created anew; the write below reports what stops it.
    }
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

void StringList::SetText(std::string_view text) {
    lines_.clear();
    for (const std::string_view line : SplitLines(text)) {
        lines_.emplace_back(line);
    }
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
