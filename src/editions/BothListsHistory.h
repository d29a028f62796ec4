#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editions/EditionStore.h"

// An event with the list it is of.
struct ListEvent {
    DatedEvent Dated;
    const ListKind* Kind = nullptr;
};

// The questions asked of both lists' stores at once: a code may have events in the establishments'
// list and in the ordinary codes' list, and a person asking about it wants both, in one date order.
namespace BothListsHistory {

// The stores of both lists in the folder: the establishments' first.
std::vector<EditionStore> Stores(const FileSystem::Path& folder);

// The events each store gives, in date order; on one date the establishments' come first.
std::vector<ListEvent> Merged(const std::vector<EditionStore>& stores,
                              const std::function<std::vector<DatedEvent>(const EditionStore&)>& of);

// The events of one code in both lists of the folder, in date order.
std::vector<ListEvent> History(const FileSystem::Path& folder, std::string_view code);

} // namespace BothListsHistory
