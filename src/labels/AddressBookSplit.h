#pragma once

#include "labels/TownAreaSplit.h"

class AddressBook;

// The split by the ordinary-codes list: the town area ends where the list's best match for the
// address ends its prefecture, city and town area (丁目 ranges and listed buildings included). An
// address that names no known city, or only a city (its default code), cannot be split.
class AddressBookSplit : public TownAreaSplit {
public:
    explicit AddressBookSplit(const AddressBook& book) : book_(book) {}
    std::optional<std::size_t> TownEnd(std::string_view address) const override;

private:
    const AddressBook& book_;
};
