/*
 * Find builds the lists on its first call and puts rows to the list checker, which works from the
 * establishments and the area codes. A failed load leaves the lists null, and later calls then
 * return no code. Limits reads the state Find left, so it is asked after the last row.
 */
#include "LabelCodeLookup.h"

#include "listcheck/AddressBookAreaCodes.h"
#include "listcheck/EstablishmentMatcher.h"
#include "listcheck/ListChecker.h"
#include "platform/Exception.h"
#include "platform/StringList.h"

struct LabelCodeLookup::Lists {
    explicit Lists(const DataLocation& location)
        : Lines(Loaded(location)), Establishments(Lines), Areas(OpenAreaCodes(location)),
          Checker(Establishments, *Areas.Lookup) {}

    static StringList Loaded(const DataLocation& location) {
        StringList lines;
        lines.LoadFromFile(location.ListPath);
        return lines;
    }

    // Members are built in this order: Establishments takes Lines, and Checker takes
    // Establishments and Areas, so Checker stays last.
    StringList Lines;
    EstablishmentMatcher Establishments;
    OpenedAreaCodes Areas;
    ListChecker Checker;
};

LabelCodeLookup::LabelCodeLookup(DataLocation location) : location_(std::move(location)) {}

// Defined here because unique_ptr needs the complete Lists to delete it.
LabelCodeLookup::~LabelCodeLookup() = default;

LabelCodeLookup::Found LabelCodeLookup::Find(std::string_view name, std::string_view address) {
    if (!tried_) {
        // Set before loading, so a failed read is not repeated for each row.
        tried_ = true;
        try {
            lists_ = std::make_unique<Lists>(location_);
        } catch (const Exception&) {
            // Without the lists no row can be placed; each label says so.
        }
    }
    if (!lists_ || (name.empty() && address.empty())) {
        return {};
    }
    const RowAnswer answer = lists_->Checker.Check(name, address, {});
    return {answer.Code, !answer.Code.empty() && answer.Confidence >= RowAnswer::AutomaticAccept};
}

std::string LabelCodeLookup::Limits() const {
    if (!tried_) {
        return {};
    }
    if (!lists_) {
        return "事業所の郵便番号の一覧を読めないため、番号のない行の番号を調べられませんでした。"
               "(cannot read the list of establishments: rows without a code were not looked up)";
    }
    // Establishments' codes could still be found here, so this is a narrower limit.
    if (!lists_->Areas.Lookup->Available()) {
        const std::string& problem = lists_->Areas.Problem;
        return (problem.empty() ? std::string() : problem + "\n") +
               "地域の郵便番号の一覧（KEN_ALL.CSV）がないため、番号のない行は事業所の番号だけを調べました。"
               "(no KEN_ALL.CSV: only establishments' codes were looked up)";
    }
    return {};
}
