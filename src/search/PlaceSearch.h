#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "addresses/AddressBook.h"
#include "search/SearchResult.h"

// The search over the list of ordinary postal codes: finds places by words of their prefecture,
// city and town area (as an address is folded) or of their readings, or by the start of their
// code, and ranks them as establishments are ranked, the place's address standing for a name.
//
// It reads the places where the address book keeps them and folds their text at each search, so
// it costs nothing to make; a word with kanji every spelling of it holds first skips the places
// whose text lacks them. The book must outlive it.
class PlaceSearch {
public:
    explicit PlaceSearch(const AddressBook& book) : book_(book) {}

    // Hit records are positions of places in the list's order (AddressBook::PlaceAt); within a rank
    // in the list's order.
    SearchResult Search(std::string_view query, const SearchOptions& options = {}) const;

    const AddressBook& Book() const { return book_; }

private:
    const AddressBook& book_;
};
