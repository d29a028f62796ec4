/*
 * Answers area-code lookups from an address book, reshaping its matches into the lookup's own
 * answer type. OpenAreaCodes picks the implementation, so its callers get a lookup object whether
 * or not a list could be opened.
 */
#include "listcheck/AddressBookAreaCodes.h"

#include "datastore/AddressListLocation.h"
#include "platform/Exception.h"

namespace {

// Joins prefecture, city and town into one name without separators.
AreaCodeLookup::Place PlaceOf(const AddressPlace& place) {
    return {place.Code, place.Prefecture + place.City + place.Town};
}

} // namespace

std::optional<AreaCodeLookup::Answer> AddressBookAreaCodes::Find(std::string_view utf8Address) const {
    const std::optional<AddressMatch> match = book_.Find(utf8Address);
    if (!match) {
        return std::nullopt;
    }
    Answer answer;
    answer.Best = PlaceOf(match->Place);
    answer.Confidence = match->Confidence;
    answer.Reasons = match->Reasons;
    answer.CityLevel = match->CityDefault;
    for (const AddressPlace& candidate : match->Candidates) {
        answer.Candidates.push_back(PlaceOf(candidate));
    }
    return answer;
}

bool AddressBookAreaCodes::Exists(std::string_view code) const { return !book_.Places(code).empty(); }

OpenedAreaCodes OpenAreaCodes(const DataLocation& location) {
    const std::string path = AddressListPath(location);
    // Having no list is not an error: the message stays empty, unlike after a failed opening.
    if (path.empty()) {
        return {std::make_unique<NoAreaCodes>(), {}};
    }
    try {
        return {std::make_unique<AddressBookAreaCodes>(AddressBook::Open(path, AddressIndexFolder(location))), {}};
    } catch (const Exception& error) {
        return {std::make_unique<NoAreaCodes>(), error.Message()};
    }
}
