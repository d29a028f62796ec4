#pragma once

#include <deque>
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

// The same record as views: into the list's bytes (UTF-8), into its decoded text, or into the
// texts of town areas joined over several records, which AddressListText keeps.
struct AddressRecordView {
    std::string_view Code;
    std::string_view ReadingPrefecture;
    std::string_view ReadingCity;
    std::string_view ReadingTown;
    std::string_view Prefecture;
    std::string_view City;
    std::string_view Town;
};

// The records of a list read without a string of their own each, and the texts they look into.
// Not to be copied or moved once read: the records look into its members.
struct AddressListText {
    std::string Decoded;
    std::deque<std::string> Joined;
    std::vector<AddressRecordView> Records;
};

// Reads the list's bytes as ReadAddressList does, into views; where the bytes are UTF-8 the
// records look into them, which must then outlive the records.
void ReadAddressList(std::string_view bytes, const std::string& shownPath, AddressListText& list);

// Reads the list's bytes: code page 932 (KEN_ALL.CSV) or UTF-8 (utf_ken_all.csv), told apart by
// whether the bytes are valid UTF-8. A town area whose bracket is left open continues in the
// following records of the same code, city and town; their texts are joined, and so are their
// readings unless a record repeats the reading of the one before. Throws EAddressListError naming
// the shown path and the line when a record is not one of the list (too few fields, no 7-digit
// code), or when the list holds no record.
std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath);
