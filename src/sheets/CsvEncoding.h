#pragma once

#include <optional>
#include <string_view>

#include "sheets/SheetFormat.h"

// The encoding a CSV file is read in: UTF-8 when it starts with UTF-8's byte order mark or is
// well-formed UTF-8, code page 932 otherwise, unless one is given. Text that no encoding reads
// right is refused with what it is (UTF-16, rows of both encodings, UTF-8 named code page 932 or
// the other way round) rather than read into cells no one can match: throws ESheetError.
namespace CsvEncoding {

SheetFormat::Encoding Of(std::string_view bytes, std::optional<SheetFormat::Encoding> given);

} // namespace CsvEncoding
