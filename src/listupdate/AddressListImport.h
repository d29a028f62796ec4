#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listupdate/EditionDate.h"
#include "listupdate/ListReplacement.h"
#include "listupdate/ListSource.h"
#include "listupdate/UpdateTarget.h"

// One code a new list of ordinary postal codes adds, removes or changes, with its places in each
// list (UTF-8, prefecture, city and town area run together, several places joined by "、"): Old is
// empty for an added code, New for a removed one.
struct AddressCodeChange {
    std::string Code;
    std::string Old;
    std::string New;
};

// What a new list of ordinary postal codes changes, counted by code: a code is changed when its
// places (prefecture, city, town area) differ.
struct AddressListChanges {
    std::size_t OldCount = 0;
    std::size_t NewCount = 0;
    // The new list's records (a town area over several lines counted once), as its kept edition counts them.
    std::size_t NewRecords = 0;
    std::size_t Added = 0;
    std::size_t Removed = 0;
    std::size_t Changed = 0;
};

// A new list of ordinary postal codes that could be read, with its comparison against the one in
// use, and the name it goes under: KEN_ALL.CSV for code page 932, utf_ken_all.csv for UTF-8.
struct CheckedAddressList {
    ListSource Source;
    const char* FileName = "";
    AddressListChanges Changes;
    // Every code added, removed or changed, in the order of the codes.
    std::vector<AddressCodeChange> ChangedCodes;
    // The records of the list in use, counted as the changes count the new list's.
    std::size_t CurrentRecords = 0;
    // The prefectures of the list in use that the new one lacks (UTF-8), in the order first met.
    std::vector<std::string> DroppedPrefectures;
    // The list in use has these very bytes: there is nothing to replace, and nothing is.
    bool SameContent = false;
    // The list in use is the bundled sample, told by its content.
    bool CurrentIsSample = false;
    // The edition of the list in use, unknown until the caller that keeps the editions sets it.
    EditionDate CurrentEdition;

    // When the new list has fewer than 95% of the codes of the list in use, or lacks a prefecture
    // of it, what a person is told before the list is put in place (UTF-8); otherwise empty.
    std::string ShrinkWarning() const;
};

// The update of the list of ordinary postal codes (Japan Post's ken_all.zip / utf_ken_all.zip),
// beside the business list in the same data folder. Failures throw EListUpdateError.
namespace AddressListImport {

inline constexpr const char* KenAllName = "KEN_ALL.CSV";
inline constexpr const char* UtfKenAllName = "utf_ken_all.csv";

// True when the first record has the shape of that list (15 fields, the third a 7-digit code),
// whatever the file is called.
bool IsAddressList(std::string_view bytes);
// Reads the new list in full (a list that cannot be read is refused with its line) and compares
// it with the list in use in the target, which may be missing.
CheckedAddressList Check(ListSource source, const UpdateTarget& target);
// Puts the checked list in place in the target's folder; the list it replaces is kept. Returns the
// name the replaced list is kept under (KEN_ALL.previous.CSV, utf_ken_all.previous.csv), or
// empty when there was none.
std::string Replace(const CheckedAddressList& list, const UpdateTarget& target);
// The one-line Japanese summary of the changes, by code, with the new list's records and codes
// ("地域の郵便番号：追加 3、削除 1、変更 2（全 124 件、120 番号）").
std::string Summary(const AddressListChanges& changes);

} // namespace AddressListImport
