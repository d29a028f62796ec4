#include "listupdate/AboutText.h"

#include <cstdint>
#include <cstdio>

namespace {

// Where the line starting at `start` ends: at its line feed (or CR LF), or at the end of the text.
std::size_t LineEnd(std::string_view text, std::size_t start) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
        return text.size();
    }
    return end > start && text[end - 1] == '\r' ? end - 1 : end;
}

std::size_t NextLine(std::string_view text, std::size_t start) {
    const std::size_t feed = text.find('\n', start);
    return feed == std::string_view::npos ? text.size() : feed + 1;
}

} // namespace

std::string WithDataLine(std::string_view aboutText, const AnsiString& dataLine) {
    int nonEmpty = 0;
    std::size_t lastEnd = 0;
    for (std::size_t start = 0; start < aboutText.size(); start = NextLine(aboutText, start)) {
        const std::size_t end = LineEnd(aboutText, start);
        if (end == start) {
            continue;
        }
        if (++nonEmpty == 2) {
            std::string text(aboutText.substr(0, start));
            return text.append(dataLine).append(aboutText.substr(end));
        }
        lastEnd = end;
    }
    if (nonEmpty == 0) {
        return std::string(aboutText);
    }
    // The line break the file uses after its first line, or CR LF when it has none.
    const std::string_view rest = aboutText.substr(lastEnd);
    const std::string_view lineBreak = rest.starts_with("\r\n") ? "\r\n" : rest.starts_with("\n") ? "\n" : "\r\n";
    std::string text(aboutText.substr(0, lastEnd));
    text.append(lineBreak).append(dataLine);
    return text.append(rest);
}

namespace {

constexpr std::string_view MarkStart = "JIGYOSYO.CSV ";

// The start of the line that begins with the mark's word, or npos.
std::size_t MarkLine(std::string_view text) {
    for (std::size_t start = 0; start < text.size(); start = NextLine(text, start)) {
        if (text.substr(start).starts_with(MarkStart)) {
            return start;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string ListMark(std::string_view listBytes) {
    // FNV-1a over every byte: a different list of the same size is told apart.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : listBytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(MarkStart) + std::to_string(listBytes.size()) + " " + hex;
}

std::string WithListMark(std::string_view aboutText, std::string_view mark) {
    if (const std::size_t start = MarkLine(aboutText); start != std::string_view::npos) {
        std::string text(aboutText.substr(0, start));
        return text.append(mark).append(aboutText.substr(LineEnd(aboutText, start)));
    }
    const std::string_view lineBreak = aboutText.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string text(aboutText);
    if (!text.empty() && text.back() != '\n') {
        text.append(lineBreak);
    }
    return text.append(mark).append(lineBreak);
}

std::optional<std::string> MarkOf(std::string_view aboutText) {
    const std::size_t start = MarkLine(aboutText);
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(aboutText.substr(start, LineEnd(aboutText, start) - start));
}
