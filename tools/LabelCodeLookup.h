#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "datastore/DataLocation.h"

// The code of a label whose row has none that is seven digits, found as the list check finds it:
// the establishment whose name and address both agree, else the area code of the address. The
// lists are read at the first row that needs them, so a list whose rows all have codes costs
// nothing more.
class LabelCodeLookup {
public:
    struct Found {
        // Empty when the row cannot be placed.
        std::string Code;
        // Sure enough to be taken without a look, and so to get a barcode.
        bool Sure = false;
    };

    explicit LabelCodeLookup(DataLocation location);
    ~LabelCodeLookup();

    Found Find(std::string_view name, std::string_view address);
    // Why rows were looked up in one list or none (Japanese and English): the establishments'
    // list could not be read, or there is no list of ordinary codes. Empty when nothing was missing
    // or no row was looked up.
    std::string Limits() const;

private:
    struct Lists;

    DataLocation location_;
    std::unique_ptr<Lists> lists_;
    bool tried_ = false;
};
