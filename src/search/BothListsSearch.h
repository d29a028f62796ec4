#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "addresses/AddressBook.h"
#include "search/EstablishmentIndex.h"
#include "search/PlaceSearch.h"
#include "search/SearchResult.h"

// Which list a search looks in: both, the establishments (offices and post-office boxes) or the
// ordinary places.
enum class SearchKind : std::uint8_t { All, Office, Area };

// One hit of a search over both lists: an establishment (a record of its index), a place (a
// position in the address book), or the place an address typed as the query has its code in.
struct BothListsHit {
    enum class From : std::uint8_t { Establishment, Place, AddressMatch };
    From List;
    std::size_t Record;
    MatchRank Rank;
};

struct BothListsResult {
    // The place whose code the query has when it is an address (AddressBook::Find) first, then
    // best rank first, establishments before places of the same rank; cut at the limit.
    std::vector<BothListsHit> Hits;
    std::size_t Total = 0;
    bool OnlyLegalForms = false;
    // The place of the AddressMatch hit.
    std::optional<AddressMatch> Address;
};

// The search over the establishment list and the list of ordinary places at once. Either may be
// missing (null): the search then answers from the other alone.
class BothListsSearch {
public:
    BothListsSearch(const EstablishmentIndex* establishments, const PlaceSearch* places)
        : establishments_(establishments), places_(places) {}

    BothListsResult Search(std::string_view query, const SearchOptions& options = {},
                           SearchKind kind = SearchKind::All) const;

private:
    const EstablishmentIndex* establishments_;
    const PlaceSearch* places_;
};
