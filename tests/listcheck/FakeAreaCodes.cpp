/*
 * Scans the given entries from the front, so their order decides what Find answers: 青梅市新町 has to
 * stand before 青梅市 or it is never reached. Exists looks at codes alone.
 */
#include "FakeAreaCodes.h"

std::optional<AreaCodeLookup::Answer> FakeAreaCodes::Find(std::string_view utf8Address) const {
    for (const Entry& entry : entries_) {
        if (utf8Address.find(entry.Text) != std::string_view::npos) {
            return Answer{{entry.Code, entry.Text}, entry.Confidence, entry.Reasons, {}, entry.CityLevel};
        }
    }
    return std::nullopt;
}

bool FakeAreaCodes::Exists(std::string_view code) const {
    for (const Entry& entry : entries_) {
        if (entry.Code == code) {
            return true;
        }
    }
    return false;
}
