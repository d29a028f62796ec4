#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "listupdate/ListRecord.h"

// One kind of Japan Post list the edition store keeps: the folder its editions lie in, the field
// that holds a record's code, the fields whose difference makes a change, and the check a list
// must pass before it is kept. Each kind has a store of its own, so a second kind is one more
// value of this type.
struct ListKind {
    std::string_view Folder;
    std::string_view Title;
    std::size_t FieldCount = 0;
    std::size_t CodeField = 0;
    std::vector<std::size_t> ComparedFields;
    // The number of records of a list that passes; throws EListUpdateError otherwise.
    std::size_t (*Check)(std::string_view bytes) = nullptr;
};

namespace ListKinds {

// The establishments' individual codes (JIGYOSYO.CSV): a change is a difference in name,
// prefecture, city, town area or address detail.
const ListKind& Establishments();

} // namespace ListKinds
