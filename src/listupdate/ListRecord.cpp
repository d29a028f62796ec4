#include "listupdate/ListRecord.h"

#include <algorithm>

#include "listupdate/ListUpdateError.h"
#include "platform/StringList.h"

std::vector<ListRecord> ParseRecords(const StringList& lines) {
    std::vector<ListRecord> records(lines.Count());
    StringList fields;
    std::size_t line = 0;
    for (const std::string_view text : lines) {
        ListRecord& record = records[line];
        record.Line = ++line;
        fields.SetCommaText(text, ListRecord::FieldCount);
        const auto count = static_cast<long long>(std::min(fields.Count(), ListRecord::FieldCount));
        for (long long i = 0; i < count; ++i) {
            record.Fields[static_cast<std::size_t>(i)] = fields[i];
        }
    }
    return records;
}

std::vector<ListRecord> ReadRecords(const AnsiString& path) {
    StringList lines;
    try {
        lines.LoadFromFile(path);
    } catch (const Exception& error) {
        throw EListUpdateError(error.Message());
    }
    return ParseRecords(lines);
}

std::vector<ListRecord> RecordsOfBytes(std::string bytes) {
    StringList lines;
    lines.LoadFromBytes(std::move(bytes));
    return ParseRecords(lines);
}
