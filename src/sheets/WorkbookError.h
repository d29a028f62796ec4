#pragma once

#include <string>

#include "sheets/SheetError.h"

// A workbook that cannot be read, with what is wrong in it (a part, a cell) and what to do.
[[noreturn]] inline void NotAWorkbook(const std::string& detail) {
    throw ESheetError("Excel のブック（.xlsx）として読み込めません（" + detail +
                      "）。Excel で開いて .xlsx 形式で保存し直すか、CSV で保存してください。");
}
