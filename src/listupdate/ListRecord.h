#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EstablishmentFields.h"
#include "platform/FileSystem.h"

class StringList;

// One record of Japan Post's list: its thirteen fields in code page 932 (a short line leaves the
// missing ones empty), how many fields its line had (up to thirteen), and the number of its
// line, counted from 1. The fields lie end to end in one text.
class ListRecord {
public:
    static constexpr std::size_t FieldCount = EstablishmentFields::FieldCount;

    ListRecord() = default;
    // The record of the line's fields as the comma-text rule splits them.
    ListRecord(std::size_t line, const StringList& fields);

    std::size_t Line() const noexcept { return line_; }
    std::size_t FieldsFound() const noexcept { return found_; }
    std::string_view Field(std::size_t index) const noexcept {
        return std::string_view(text_).substr(starts_[index], starts_[index + 1] - starts_[index]);
    }

    std::string_view Name() const noexcept { return Field(EstablishmentFields::Name); }
    std::string_view Prefecture() const noexcept { return Field(EstablishmentFields::Prefecture); }
    std::string_view City() const noexcept { return Field(EstablishmentFields::City); }
    std::string_view Town() const noexcept { return Field(EstablishmentFields::TownArea); }
    std::string_view Detail() const noexcept { return Field(EstablishmentFields::AddressDetail); }
    std::string_view Code() const noexcept { return Field(EstablishmentFields::Code); }
    std::string_view Office() const noexcept { return Field(EstablishmentFields::HandlingOffice); }
    std::string_view Kind() const noexcept { return Field(EstablishmentFields::Kind); }
    // Prefecture, city, town area and address detail, one after the other: they lie so already.
    std::string_view Address() const noexcept {
        constexpr std::size_t first = EstablishmentFields::Prefecture;
        constexpr std::size_t end = EstablishmentFields::AddressDetail + 1;
        return std::string_view(text_).substr(starts_[first], starts_[end] - starts_[first]);
    }

private:
    std::size_t line_ = 0;
    std::size_t found_ = 0;
    std::string text_;
    std::array<std::uint32_t, FieldCount + 1> starts_{};
};

// The records of a list's lines, fields split by the comma-text rule.
std::vector<ListRecord> ParseRecords(const StringList& lines);
// The records of a list file's bytes, read by the load rule.
std::vector<ListRecord> RecordsOfBytes(std::string bytes);
// The records of the list file at the path, read by the load rule. Throws EListUpdateError
// when it cannot be read.
std::vector<ListRecord> ReadRecords(const FileSystem::Path& path);
