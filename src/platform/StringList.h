#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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
//
// The lines are kept end to end in one buffer, so loading a file of many lines costs one
// allocation rather than one per line. A view returned by Strings() or by iteration stays valid
// until the list is next changed.
class StringList {
public:
    // Replaces all lines with the lines of the file. Throws EFOpenError when it cannot be read.
    void LoadFromFile(const AnsiString& path);
    // Replaces all lines with the lines of a file's bytes, read by the load rule.
    void LoadFromBytes(std::string bytes);
    // Writes all lines to the file, replacing it atomically. Throws EFCreateError on failure.
    void SaveToFile(const AnsiString& path) const;
    // Appends all lines to the end of an existing file (created when missing), replacing the file
    // atomically. Throws EFCreateError on failure.
    void AppendToFile(const AnsiString& path) const;

    void Add(std::string_view line);
    void Clear() noexcept;
    std::size_t Count() const noexcept { return spans_.size(); }

    // The line at a 0-based index; throws EStringListError outside the items.
    std::string_view Strings(long long index) const;
    std::string_view operator[](long long index) const { return Strings(index); }

    // Replaces all lines with the fields of one line by the comma-text rule:
    // blanks are the characters 1..32; fields are separated by a comma or by blanks; a field
    // starting with a double quote is quoted (a doubled quote stands for one, an unclosed quote
    // runs to the end); blanks around commas belong to no field; a comma that is the very last
    // character adds one empty field; an empty or blank line gives no fields.
    void SetCommaText(std::string_view line, std::size_t maxFields = SIZE_MAX);

    // Replaces all lines with the lines of a text, by the line rule.
    void SetText(std::string_view text);
    // All lines, each followed by CR LF.
    std::string Text() const;

    // A copy of all lines.
    std::vector<std::string> Lines() const;

    // Iteration over the lines as views.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        Iterator() = default;
        Iterator(const StringList* list, std::size_t index) : list_(list), index_(index) {}
        std::string_view operator*() const { return list_->At(index_); }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const StringList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, spans_.size()}; }

private:
    struct Span {
        std::size_t Offset;
        std::size_t Length;
    };
    void Adopt(std::string text);
    std::string_view At(std::size_t index) const { return {text_.data() + spans_[index].Offset, spans_[index].Length}; }

    std::string text_;
    std::vector<Span> spans_;
};

// Splits a text into lines by the line rule.
std::vector<std::string_view> SplitLines(std::string_view text);

