/*
 * Builds the version text from the program's version and one edition line for each of two lists,
 * both looked up through the same update target. A failed edition lookup affects only its own
 * line, so the rest of the text still appears.
 */
#include "VersionText.h"

#include <exception>

#include "Version.h"
#include "editions/DateText.h"
#include "editions/ListKind.h"
#include "editions/UpdateEditions.h"

namespace {

// The edition line of one kind of list; a list whose edition cannot be told says so.
std::string EditionLine(const UpdateTarget& target, const ListKind& kind, const char* english) {
    std::string date;
    try {
        if (const EditionDate edition = UpdateEditions::InUseDate(target, kind); edition.Known()) {
            date = DateText(edition);
        }
    } catch (const std::exception&) {
        // An empty date selects the "edition unknown" wording below, so a lookup that throws reads
        // the same as an edition that is not known.
        date.clear();
    }
    return std::string(kind.Title) + " / " + english + ": " +
           (date.empty() ? "版不明（同梱の見本か、日付の分からない一覧）/ edition unknown" : date + " 版 / edition") +
           "\n";
}

} // namespace

std::string VersionText::For(const DataLocation& location) {
    std::string text = std::string("miltea-lookup ") + Version::ProductVersion + "\n";
    const UpdateTarget target = UpdateTarget::For(location);
    text += EditionLine(target, ListKinds::Establishments(), "business establishments (JIGYOSYO.CSV)");
    text += EditionLine(target, ListKinds::OrdinaryCodes(), "ordinary codes (KEN_ALL.CSV)");
    return text;
}
