#pragma once

#include <string_view>

// Office's older container (the compound file: D0 CF 11 E0 A1 B1 1A E1), which holds an Excel
// 97-2003 workbook and also a password-protected .xlsx. Told apart by the streams its directory
// names, so the person is told which of the two they have.
namespace CompoundFile {

enum class Kind {
    None,              // not a compound file
    LegacyWorkbook,    // a Workbook or Book stream: .xls
    EncryptedWorkbook, // EncryptionInfo and EncryptedPackage: a workbook with a password
    Other,             // a compound file whose directory names neither
};

Kind Identify(std::string_view bytes);

} // namespace CompoundFile
