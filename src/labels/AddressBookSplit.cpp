/*
 * Uses the address book's match, falling back to the plain split when it is missing, city-only or
 * beyond the text.
 */
#include "labels/AddressBookSplit.h"

#include "addresses/AddressBook.h"

std::optional<TownAreaEnd> AddressBookSplit::TownEnd(std::string_view address) const {
    const std::optional<AddressMatch> match = book_.Find(address);
    if (!match || match->CityDefault || match->TownEnd > address.size()) {
        return plain_.TownEnd(address);
    }
    return TownAreaEnd{match->TownEnd, SplitWay::TownList};
}
