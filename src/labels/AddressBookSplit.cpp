#include "labels/AddressBookSplit.h"

#include "addresses/AddressBook.h"

std::optional<std::size_t> AddressBookSplit::TownEnd(std::string_view address) const {
    const std::optional<AddressMatch> match = book_.Find(address);
    if (!match || match->CityDefault || match->TownEnd > address.size()) {
        return std::nullopt;
    }
    return match->TownEnd;
}
