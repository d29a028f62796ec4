/*
 * Splits a list into records that own their text. RecordsOfBytes and ReadRecords differ only in
 * how they load the lines; both end in ParseRecords.
 */
#include "listupdate/ListRecord.h"

#include <algorithm>

#include "listupdate/ListUpdateError.h"
#include "platform/StringList.h"

ListRecord::ListRecord(std::size_t line, const StringList& fields)
    : line_(line), found_(std::min(fields.Count(), FieldCount)) {
    std::size_t size = 0;
    for (std::size_t i = 0; i < found_; ++i) {
        size += fields[static_cast<long long>(i)].size();
    }
    text_.reserve(size);
    // A missing field starts where the text ends and so is empty: the fields "ab" and "c" alone
    // give the starts 0, 2, 3, 3 and so on. The extra last entry closes the final field.
    for (std::size_t i = 0; i < FieldCount; ++i) {
        starts_[i] = static_cast<std::uint32_t>(text_.size());
        if (i < found_) {
            text_ += fields[static_cast<long long>(i)];
        }
    }
    starts_[FieldCount] = static_cast<std::uint32_t>(text_.size());
}

std::vector<ListRecord> ParseRecords(const StringList& lines) {
    std::vector<ListRecord> records;
    records.reserve(lines.Count());
    StringList fields;
    for (const std::string_view text : lines) {
        fields.SetCommaText(text, ListRecord::FieldCount);
        // The line number is one more than the records so far, so no line may be skipped.
        records.emplace_back(records.size() + 1, fields);
    }
    return records;
}

std::vector<ListRecord> RecordsOfBytes(std::string bytes) {
    StringList lines;
    lines.LoadFromBytes(std::move(bytes));
    return ParseRecords(lines);
}

std::vector<ListRecord> ReadRecords(const FileSystem::Path& path) {
    StringList lines;
    try {
        lines.LoadFromFile(path.native());
    } catch (const Exception& error) {
        throw EListUpdateError(error.Message());
    }
    return ParseRecords(lines);
}
