#pragma once

#include <memory>
#include <string>

#include "Answer.h"
#include "addresses/AddressBook.h"
#include "datastore/DataLocation.h"

// The ordinary postal codes for the tool: the list of the data location (KEN_ALL.CSV or
// utf_ken_all.csv beside the business list), opened at the first question through its index kept
// on disk. Each answer item is one place with the columns of ColumnNames; an address answers its
// best place first, then the other candidates (whose confidence is empty). Throws
// EAddressListError, saying where to put the list, when there is none.
class AddressAnswers {
public:
    explicit AddressAnswers(DataLocation location) : location_(std::move(location)) {}

    // Every place of an ordinary code.
    Answer Area(const std::string& code);
    // The code of an address.
    Answer Address(const std::string& text);

    static const std::vector<std::string>& ColumnNames();

    // The list, opened at the first call; null, at this call and every later one, when there is
    // none or it cannot be read.
    const AddressBook* BookIfPresent();

private:
    const AddressBook& Book();

    DataLocation location_;
    std::unique_ptr<AddressBook> book_;
    bool bookTried_ = false;
};
