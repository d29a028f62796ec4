#pragma once

#include <array>
#include <cstddef>
#include <string>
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
    // The number of records of a list that passes; throws EListUpdateError otherwise. Given the
    // list's kept form.
    std::size_t (*Check)(std::string_view bytes) = nullptr;
    // The form a list is kept in, when it is not the list's own bytes: lists that differ only in
    // their encoding or layout then make one edition. Throws EListUpdateError for a list that
    // cannot be read.
    std::string (*KeptForm)(std::string_view bytes) = nullptr;
};

namespace ListKinds {

// The establishments' individual codes (JIGYOSYO.CSV): a change is a difference in name,
// prefecture, city, town area or address detail.
const ListKind& Establishments();

// The ordinary postal codes (KEN_ALL.CSV in code page 932, utf_ken_all.csv in UTF-8), kept as
// their joined records in UTF-8, one line each: code, prefecture, city and town area, every field
// quoted, characters as the UTF-8 list writes them. The readings are left out, as the two forms
// write them differently (half-width and full-width kana). A change is a difference in
// prefecture, city or town area.
const ListKind& OrdinaryCodes();

// The fields of the ordinary codes' kept lines.
namespace OrdinaryField {
inline constexpr std::size_t Code = 0;
inline constexpr std::size_t Prefecture = 1;
inline constexpr std::size_t City = 2;
inline constexpr std::size_t Town = 3;
inline constexpr std::size_t Count = 4;
} // namespace OrdinaryField

// The kind whose folder has the name, or null.
const ListKind* ByFolder(std::string_view folder);

} // namespace ListKinds
