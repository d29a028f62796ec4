// Fuzzes the XLSX reader of customer files: the input is a workbook's bytes, read for its sheet
// names, its first sheet and a sheet by name. Anything that is no workbook must be refused with
// ESheetError; the sanitizers' findings, other exceptions and runaway memory stop it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheets/SheetError.h"
#include "sheets/XlsxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        Xlsx::SheetNames(bytes);
        const Table table = Xlsx::Read(bytes);
        for (std::size_t row = 0; row < table.RowCount(); ++row) {
            table.IsBlankRow(row);
        }
        Xlsx::Read(bytes, "顧客");
    } catch (const ESheetError&) {
    }
    return 0;
}
