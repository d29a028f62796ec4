#include "listcheck/StoreCodeHistory.h"

#include <exception>
#include <set>
#include <vector>

#include "editions/DateText.h"
#include "platform/EstablishmentFields.h"
#include "platform/StringList.h"

namespace {

// An establishment as the list names it: its name, prefecture, city, town area and address detail,
// in the list's own code page (so no conversion is needed to compare two records).
std::string EstablishmentKey(std::string_view line, const ListKind& kind) {
    StringList fields;
    fields.SetCommaText(line, kind.FieldCount);
    std::string key;
    using F = EstablishmentFields;
    for (const long long index : {F::Name, F::Prefecture, F::City, F::TownArea, F::AddressDetail}) {
        if (static_cast<std::size_t>(index) < fields.Count()) {
            key += fields[index];
        }
        key += '\t';
    }
    return key;
}

} // namespace

std::optional<CodeHistoryLookup::Gone> StoreCodeHistory::WhenGone(std::string_view code) const {
    const std::lock_guard lock(mutex_);
    const auto known = answers_.find(code);
    if (known != answers_.end()) {
        return known->second;
    }
    std::optional<Gone> gone;
    try {
        gone = Find(code);
    } catch (const std::exception&) {
        // A damaged store takes nothing from the check: the row is answered as without one.
    }
    answers_.emplace(std::string(code), gone);
    return gone;
}

std::optional<CodeHistoryLookup::Gone> StoreCodeHistory::Find(std::string_view code) const {
    const std::vector<DatedEvent> events = store_.History(code);
    if (events.empty() || events.back().Event.Change != ChangeKind::Removed) {
        return std::nullopt;
    }
    const DatedEvent& removed = events.back();
    Gone gone{removed.Edition.Year, removed.Edition.Month, removed.Edition.Day, {}};
    const ListKind& kind = ListKinds::Establishments();
    std::set<std::string, std::less<>> keys;
    for (const std::string& line : removed.Event.Before) {
        keys.insert(EstablishmentKey(line, kind));
    }
    // The latest code the establishment was given since: an earlier new code may itself be gone.
    for (const auto& [key, added] : AddedSince(removed.Edition)) {
        if (added != code && keys.count(key) != 0) {
            gone.NewCode = added;
        }
    }
    return gone;
}

// Gone codes of one month share their date, so the events since it are read once for all of them.
const StoreCodeHistory::Additions& StoreCodeHistory::AddedSince(const EditionDate& date) const {
    const std::string dateKey = DateText(date);
    const auto known = additions_.find(dateKey);
    if (known != additions_.end()) {
        return known->second;
    }
    const ListKind& kind = ListKinds::Establishments();
    Additions additions;
    for (const DatedEvent& later : store_.Since(date)) {
        if (later.Event.Change == ChangeKind::Added) {
            for (const std::string& line : later.Event.After) {
                additions.emplace_back(EstablishmentKey(line, kind), later.Event.Code);
            }
        }
    }
    return additions_.emplace(dateKey, std::move(additions)).first->second;
}
