#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The comma-text rule, which splits one line into fields: blanks are the characters 1..32;
// fields are separated by a comma or by blanks; a field starting with a double quote is quoted
// (a doubled quote stands for one, an unclosed quote runs to the end); blanks around commas
// belong to no field; a comma that is the very last character adds one empty field; an empty or
// blank line gives no fields.
namespace CommaText {

// Where a field lies in the text it was split from.
struct Span {
    std::size_t Offset;
    std::size_t Length;
};

// Splits the text in place into at most maxFields fields, appended to spans. A quoted field loses
// its quotes within the text: its characters move towards its start, never past what is still
// to be read.
void SplitInPlace(std::string& text, std::size_t maxFields, std::vector<Span>& spans);

// The fields of one line as views: into the line itself, which must outlive them, or, when a
// quoted field holds a doubled quote, into a copy of the line that the object keeps. Valid until
// the next Split.
class Fields {
public:
    void Split(std::string_view line, std::size_t maxFields = SIZE_MAX);
    std::size_t Count() const noexcept { return fields_.size(); }
    // The field at a 0-based index; throws EStringListError outside the fields.
    std::string_view operator[](std::size_t index) const {
        if (index >= fields_.size()) {
            OutOfBounds(index);
        }
        return fields_[index];
    }

private:
    [[noreturn]] void OutOfBounds(std::size_t index) const;
    bool SplitWithoutCopy(std::string_view line, std::size_t maxFields);

    std::vector<std::string_view> fields_;
    std::string text_;
    std::vector<Span> spans_;
};

} // namespace CommaText
