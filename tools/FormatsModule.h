#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listupdate/ZipCsvMember.h"
#include "sheets/Table.h"

namespace FileSystem {
class AtomicFile;
}

// What the module miltea-formats.so holds: the work that needs ICU, libzip, pugixml or
// libxlsxwriter, which miltea-lookup loads only when a command reaches it, so that a plain lookup
// starts without those libraries. The module is built with this program and lies beside it.
namespace FormatsModule {

inline constexpr const char* FileName = "miltea-formats.so";
inline constexpr const char* EntryPoint = "MilteaFormatsModule";

// The entry points, as the libraries of src/ declare them (search/NfkcCasefold.h,
// listupdate/ZipCsvMember.h, sheets/XlsxFile.h). A writer is held by its handle.
struct Functions {
    void (*NfkcCasefold)(std::string_view utf8, std::string& out);
    ZipCsvMember::Member (*ZipCsvMember)(std::string_view archive, std::size_t maxMemberBytes);
    Table (*XlsxRead)(std::string_view bytes, std::string_view sheetName);
    std::vector<std::string> (*XlsxSheetNames)(std::string_view bytes);
    void (*XlsxWrite)(const Table& table, const std::string& path, std::string_view sheetName,
                      const std::vector<std::size_t>& textColumns);
    void* (*XlsxWriterNew)(FileSystem::AtomicFile& file, std::string_view sheetName,
                           std::vector<std::size_t> textColumns);
    void (*XlsxWriterCell)(void* writer, std::size_t row, std::size_t column, std::string_view text, bool number);
    void (*XlsxWriterFinish)(void* writer);
    void (*XlsxWriterDelete)(void* writer);
};

} // namespace FormatsModule
