#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "labels/LabelRecord.h"

class Table;

// The labels of a customer file: one per row below the header that has an address or a code, its
// columns found from the header as the list check finds them (name, address parts joined, code),
// and the department from a header of 部署, 部署名, 所属 or 部課; a code kept as a number gets its
// leading zeros back. A column headed checkedCodeHeader (the code a list check settled on) is taken
// in place of the code column where the list has one. The barcodes are left to the caller.
// Throws ESheetError when no header names an address column.
std::vector<LabelRecord> LabelSheetRows(const Table& table, std::string_view checkedCodeHeader = {});

// The department's column: the first header cell of 部署, 部署名, 所属 or 部課 on the header row.
std::optional<std::size_t> DepartmentColumn(const Table& table, std::size_t headerRow);
