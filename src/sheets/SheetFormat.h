#pragma once

#include <string>

// How a customer file was written, so an answer file can be written the same way.
struct SheetFormat {
    enum class Kind { Csv, Xlsx };
    enum class Encoding { Utf8, Utf8WithBom, CodePage932 };

    Kind FileKind = Kind::Csv;
    Encoding TextEncoding = Encoding::Utf8;
    // The line end of the CSV file's first record ("\r\n" when it has none).
    std::string LineEnd = "\r\n";
    // The worksheet read from an XLSX file.
    std::string SheetName;
};
