#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "labels/LabelRecord.h"

// A label as one line of text, for handing labels from one program to another: code, address,
// building, name, department, address number, the barcode's symbols separated by blanks (empty
// when it has none), the reason and "1" for an organisation (else empty), separated by tabs. Tabs
// and line breaks inside a field become blanks.
std::string LabelRowLine(const LabelRecord& label);
// The label of a line written by LabelRowLine, or none when the line is not one.
std::optional<LabelRecord> ParseLabelRow(std::string_view line);
