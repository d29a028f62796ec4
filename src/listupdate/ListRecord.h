#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/AnsiString.h"

class StringList;

// One record of Japan Post's list: its thirteen fields in code page 932 (a short line leaves the
// missing ones empty) and the number of its line, counted from 1.
struct ListRecord {
    static constexpr std::size_t FieldCount = 13;

    std::size_t Line = 0;
    std::array<AnsiString, FieldCount> Fields;

    const AnsiString& Name() const noexcept { return Fields[2]; }
    const AnsiString& Prefecture() const noexcept { return Fields[3]; }
    const AnsiString& City() const noexcept { return Fields[4]; }
    const AnsiString& Town() const noexcept { return Fields[5]; }
    const AnsiString& Detail() const noexcept { return Fields[6]; }
    const AnsiString& Code() const noexcept { return Fields[7]; }
    const AnsiString& Office() const noexcept { return Fields[9]; }
    const AnsiString& Kind() const noexcept { return Fields[10]; }
    // Prefecture, city, town area and address detail, one after the other.
    AnsiString Address() const { return Prefecture() + City() + Town() + Detail(); }
};

// The records of a list's lines, fields split by the comma-text rule.
std::vector<ListRecord> ParseRecords(const StringList& lines);
// The records of a list file's bytes, read by the load rule.
std::vector<ListRecord> RecordsOfBytes(std::string bytes);
// The records of the list file at the path, read by the load rule. Throws EListUpdateError
// when it cannot be read.
std::vector<ListRecord> ReadRecords(const AnsiString& path);
