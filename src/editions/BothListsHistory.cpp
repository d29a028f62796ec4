/*
 * Gathers the dated events of the establishments' list and the ordinary codes' list into one
 * sequence: a store is made per list kind, each is asked the same question, and the answers,
 * tagged with their kind, are sorted together by date.
 */
#include "editions/BothListsHistory.h"

#include <algorithm>

#include "editions/DateText.h"

namespace BothListsHistory {

std::vector<EditionStore> Stores(const FileSystem::Path& folder) {
    std::vector<EditionStore> stores;
    stores.emplace_back(folder, ListKinds::Establishments());
    stores.emplace_back(folder, ListKinds::OrdinaryCodes());
    return stores;
}

std::vector<ListEvent> Merged(const std::vector<EditionStore>& stores,
                              const std::function<std::vector<DatedEvent>(const EditionStore&)>& of) {
    std::vector<ListEvent> events;
    for (const EditionStore& store : stores) {
        for (DatedEvent& event : of(store)) {
            events.push_back({std::move(event), &store.Kind()});
        }
    }
    // Events were appended store by store; the stable sort keeps that order, and each store's own,
    // among equal dates.
    std::stable_sort(events.begin(), events.end(), [](const ListEvent& a, const ListEvent& b) {
        return DateBefore(a.Dated.Edition, b.Dated.Edition);
    });
    return events;
}

std::vector<ListEvent> History(const FileSystem::Path& folder, std::string_view code) {
    return Merged(Stores(folder), [code](const EditionStore& store) { return store.History(code); });
}

} // namespace BothListsHistory
