#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "addresses/AddressBook.h"
#include "datastore/DataLocation.h"
#include "listcheck/AreaCodeLookup.h"

// The area codes of Japan Post's list of ordinary codes (KEN_ALL.CSV or utf_ken_all.csv), as the
// list check asks for them.
class AddressBookAreaCodes final : public AreaCodeLookup {
public:
    explicit AddressBookAreaCodes(AddressBook book) : book_(std::move(book)) {}

    bool Available() const override { return true; }
    std::optional<Answer> Find(std::string_view utf8Address) const override;
    bool Exists(std::string_view code) const override;
    const AddressBook* Book() const override { return &book_; }

private:
    AddressBook book_;
};

// The area codes for a data location: its list of ordinary codes with the index kept beside the
// business list's cache, or none when there is no such list. Problem tells why a list that is
// there could not be used (in Japanese), or is empty.
struct OpenedAreaCodes {
    std::unique_ptr<AreaCodeLookup> Lookup;
    std::string Problem;
};
OpenedAreaCodes OpenAreaCodes(const DataLocation& location);
