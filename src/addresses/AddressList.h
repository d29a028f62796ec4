#pragma once

#include <string>
#include <string_view>
#include <vector>

// One joined record of the list of ordinary postal codes, in UTF-8, fields as the file writes them.
struct AddressRecord {
    std::string Code;
    std::string ReadingPrefecture;
    std::string ReadingCity;
    std::string ReadingTown;
    std::string Prefecture;
    std::string City;
    std::string Town;
};

// Reads the list's bytes: code page 932 (KEN_ALL.CSV) or UTF-8 (utf_ken_all.csv), told apart by
// whether the bytes are valid UTF-8. A town area whose bracket is left open continues in the
// following records of the same code, city and town; their texts are joined, and so are their
// readings unless a record repeats the reading of the one before. Throws EAddressListError naming
// the shown path and the line when a record is not one of the list (too few fields, no 7-digit
// code), or when the list holds no record.
std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath);
