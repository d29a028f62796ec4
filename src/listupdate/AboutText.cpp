#include "listupdate/AboutText.h"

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
