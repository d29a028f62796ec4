#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiString.h"

// An ordered list of text lines, the line list the data store keeps all its text in. Lines are
// held as bytes in the ANSI code page.
//
// Line rule: a line ends at CR, at LF, or at CR LF (one break); a break at the very end adds no
// empty line, and an empty text gives no lines.
// Load rule: a leading EF BB BF, FF FE or FE FF selects UTF-8, UTF-16LE or UTF-16BE, whose text
// is converted to the ANSI code page; without a mark the bytes are taken as ANSI text.
// Save rule: every line followed by CR LF, no byte-order mark.
// Comma-text rule: see SetCommaText.
class StringList {
public:
    // Replaces all lines with the lines of the file. Throws EFOpenError when it cannot be read.
    void LoadFromFile(const AnsiString& path);
    // Writes all lines to the file, replacing it atomically. Throws EFCreateError on failure.
    void SaveToFile(const AnsiString& path) const;
    // Appends all lines to the end of an existing file (created when missing), replacing the file
    // atomically. Throws EFCreateError on failure.
    void AppendToFile(const AnsiString& path) const;

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Clear() noexcept { lines_.clear(); }
    std::size_t Count() const noexcept { return lines_.size(); }

    // The line at a 0-based index; throws EStringListError outside the items.
    const std::string& Strings(long long index) const;
    const std::string& operator[](long long index) const { return Strings(index); }

    // Replaces all lines with the fields of one line by the comma-text rule:
    // blanks are the characters 1..32; fields are separated by a comma or by blanks; a field
    // starting with a double quote is quoted (a doubled quote stands for one, an unclosed quote
    // runs to the end); blanks around commas belong to no field; a comma that is the very last
    // character adds one empty field; an empty or blank line gives no fields.
    void SetCommaText(std::string_view line);
    // The same, stopping after the first maxFields fields: for readers that need only those.
    void SetCommaText(std::string_view line, std::size_t maxFields);

    // Replaces all lines with the lines of a text, by the line rule.
    void SetText(std::string_view text);
    // All lines, each followed by CR LF.
    std::string Text() const;

    const std::vector<std::string>& Lines() const noexcept { return lines_; }

private:
    std::vector<std::string> lines_;
};

// Splits a text into lines by the line rule.
std::vector<std::string_view> SplitLines(std::string_view text);
// Splits one line into fields by the comma-text rule, at most maxFields of them.
void SplitCommaText(std::string_view line, std::vector<std::string>& fields, std::size_t maxFields = SIZE_MAX);
