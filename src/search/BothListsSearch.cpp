/*
 * Searches both lists with the same query and options and merges the hits by rank. The place of a
 * query that is an address goes in front of everything, so the same place is left out when the
 * merge meets it among the places found by words. A list that is null, or that the kind excludes,
 * adds an empty result.
 */
#include "search/BothListsSearch.h"

BothListsResult BothListsSearch::Search(std::string_view query, const SearchOptions& options, SearchKind kind) const {
    BothListsResult result;
    SearchResult establishments;
    SearchResult places;
    if (establishments_ != nullptr && kind != SearchKind::Area) {
        establishments = establishments_->Search(query, options);
    }
    if (places_ != nullptr && kind != SearchKind::Office) {
        places = places_->Search(query, options);
        // An address typed whole names its place only when it reaches a town area: the city's
        // default code of a lone city name would push the places found by words down.
        std::optional<AddressMatch> match = places_->Book().Find(query);
        if (match && !match->CityDefault &&
            (options.Prefecture.empty() || match->Place.Prefecture == options.Prefecture)) {
            result.Address = std::move(match);
        }
    }
    result.OnlyLegalForms = establishments.OnlyLegalForms || places.OnlyLegalForms;
    if (result.Address) {
        result.Hits.push_back({BothListsHit::From::AddressMatch, 0, MatchRank::WholeName});
    }
    const auto isAddressPlace = [this, &result](std::size_t at) {
        if (!result.Address) {
            return false;
        }
        const AddressPlace place = places_->Book().PlaceAt(at);
        return place.Code == result.Address->Place.Code && place.Town == result.Address->Place.Town;
    };
    // Starts at 1 when the address hit stands in front, and each place skipped as its duplicate
    // takes 1 off. With two establishments and three places, one of them the address's own, the
    // total is 1 - 1 + 2 + 3 = 5.
    std::size_t found = result.Hits.size();
    std::size_t e = 0;
    std::size_t p = 0;
    // Relies on each list coming best rank first: e and p only move forward, and a list waits
    // until the loop reaches the rank of its next hit.
    for (std::size_t rank = 0; rank < MatchRankCount; ++rank) {
        for (; e < establishments.Hits.size() && static_cast<std::size_t>(establishments.Hits[e].Rank) == rank; ++e) {
            result.Hits.push_back(
                {BothListsHit::From::Establishment, establishments.Hits[e].Record, establishments.Hits[e].Rank});
        }
        for (; p < places.Hits.size() && static_cast<std::size_t>(places.Hits[p].Rank) == rank; ++p) {
            if (isAddressPlace(places.Hits[p].Record)) {
                --found;
                continue;
            }
            result.Hits.push_back({BothListsHit::From::Place, places.Hits[p].Record, places.Hits[p].Rank});
        }
    }
    // Each list was searched with the whole limit, so the merged hits can exceed it. 0 means no
    // limit.
    if (options.Limit != 0 && result.Hits.size() > options.Limit) {
        result.Hits.resize(options.Limit);
    }
    result.Total = found + establishments.Total + places.Total;
    return result;
}
