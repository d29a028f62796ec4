#pragma once

#include <functional>
#include <span>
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

// The same record as views, valid only while it is handed over: into the list's bytes (UTF-8),
// into the decoded texts of its fields, or into the texts of a town area joined over several lines.
struct AddressRecordView {
    std::string_view Code;
    std::string_view ReadingPrefecture;
    std::string_view ReadingCity;
    std::string_view ReadingTown;
    std::string_view Prefecture;
    std::string_view City;
    std::string_view Town;
};

// Reads the list's bytes as ReadAddressList does, handing the joined records to take a few at a
// time in the list's order, as they are read: no line is kept once its record is handed over, so
// a whole list is read without a decoded copy of it.
void ReadAddressRecords(std::string_view bytes, const std::string& shownPath,
                        const std::function<void(std::span<const AddressRecordView>)>& take);

// A part of the list's bytes holding whole records: the lines that start in [Begin, End).
struct AddressListPart {
    std::size_t Begin;
    std::size_t End;
};

// The list's bytes cut into at most `count` parts of about the same size, each cut at a line whose
// code is not that of the line before, so no record joined over several lines is cut. Reading the
// parts one by one (on any thread, in any order) gives the records of the whole list.
std::vector<AddressListPart> AddressListParts(std::string_view bytes, std::size_t count);

// Whether the list is in code page 932 rather than UTF-8, as ReadAddressRecords tells them apart.
bool IsAnsiAddressList(std::string_view bytes);

// Reads one part of the list as ReadAddressRecords reads the whole, the list being in code page
// 932 when `ansi`; a bad record throws naming its line in the whole list. Returns how many records
// were handed over; a part without records is not an error here.
std::size_t ReadAddressRecords(std::string_view bytes, AddressListPart part, bool ansi, const std::string& shownPath,
                               const std::function<void(std::span<const AddressRecordView>)>& take);

// Reads the list's bytes: code page 932 (KEN_ALL.CSV) or UTF-8 (utf_ken_all.csv), told apart by
// whether the bytes are valid UTF-8. A town area whose bracket is left open continues in the
// following records of the same code, city and town; their texts are joined, and so are their
// readings unless a record repeats the reading of the one before. Throws EAddressListError naming
// the shown path and the line when a record is not one of the list (not 15 fields, no 7-digit
// code), when the last line has no line end (a list cut short), when a bracket is still open after
// 100 records continuing it (Japan Post's longest run is 9), or when the list holds no record.
std::vector<AddressRecord> ReadAddressList(std::string_view bytes, const std::string& shownPath);
