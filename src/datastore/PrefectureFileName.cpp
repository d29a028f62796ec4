#include "datastore/PrefectureFileName.h"

#include <string_view>

#include "platform/CodePage.h"

namespace {

// The length of the code page 932 character at the start of the text: two bytes after a lead
// byte, when there is a second one.
std::size_t CharacterLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    return isLead && text.size() >= 2 ? 2 : 1;
}

bool IsReserved(char c) {
    return c == '/' || c == '%' || c == '\0' || c == '.';
}

// True when the character's UTF-8 form converts back to the same bytes.
bool RoundTrips(std::string_view character) {
    const std::string utf8 = CodePage::AnsiToUtf8(character);
    return utf8.find("\xEF\xBF\xBD") == std::string::npos && CodePage::Utf8ToAnsi(utf8) == character;
}

bool NeedsEncoding(std::string_view name) {
    if (name == "." || name == "..") {
        return true;
    }
    // Most names survive whole: one trip there and back settles them.
    if (name.find_first_of(std::string_view("/%.\0", 4)) == std::string_view::npos && RoundTrips(name)) {
        return false;
    }
    for (std::size_t at = 0; at < name.size();) {
        const std::string_view character = name.substr(at, CharacterLength(name.substr(at)));
        if ((character.size() == 1 && IsReserved(character[0])) || !RoundTrips(character)) {
            return true;
        }
        at += character.size();
    }
    return false;
}

void AppendEncoded(std::string& out, std::string_view bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += Hex[byte >> 4];
        out += Hex[byte & 0x0F];
    }
}

} // namespace

std::string PrefectureFileName(const AnsiString& prefecture) {
    if (!NeedsEncoding(prefecture)) {
        return CodePage::AnsiToUtf8(prefecture) + ".dat";
    }
    std::string name;
    for (std::size_t at = 0; at < prefecture.size();) {
        const std::string_view character =
            std::string_view(prefecture).substr(at, CharacterLength(std::string_view(prefecture).substr(at)));
        if ((character.size() == 1 && IsReserved(character[0])) || !RoundTrips(character)) {
            AppendEncoded(name, character);
        } else {
            name += CodePage::AnsiToUtf8(character);
        }
        at += character.size();
    }
    return name + ".dat";
}
