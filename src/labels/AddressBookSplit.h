#pragma once

#include "labels/TownAreaSplit.h"

class AddressBook;

// The split by the ordinary-codes list: the town area ends where the list's best match for the
// address ends its prefecture, city and town area (丁目 ranges and listed buildings included). An
// address whose town the list does not know (no match, or only its city's default code) is split
// before its first numeral, as without the list.
class AddressBookSplit : public TownAreaSplit {
public:
    explicit AddressBookSplit(const AddressBook& book) : book_(book) {}
    std::optional<TownAreaEnd> TownEnd(std::string_view address) const override;

private:
    const AddressBook& book_;
    PlainTownAreaSplit plain_;
};
