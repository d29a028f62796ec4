#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/Table.h"

// Which columns of a customer file hold the addressee's name, the address (one column or several
// parts in order: 都道府県, 市区町村, 住所1, 住所2, 建物 …) and the postal code, and which row is the
// header. Found from the header's words or named by the user.
struct Columns {
    std::size_t HeaderRow = 0;
    std::optional<std::size_t> Name;
    std::vector<std::size_t> Address;
    std::optional<std::size_t> Code;

    // The header's words that name the columns, as a person might write them: "会社名", "住所1",
    // "〒", "ZIP" … The header is the first of the top rows where the address is found.
    // Returns nothing when no row of the top ones names an address column.
    static std::optional<Columns> Detect(const Table& table);

    // The columns named by their header text (compared without blanks and width differences), in
    // the first of the top rows that holds every name given. Names left empty are detected.
    // Throws ESheetError naming a header that is not found.
    static Columns Named(const Table& table, std::string_view name, const std::vector<std::string>& address,
                         std::string_view code);

    // The address of a row: the parts in order, blanks trimmed, joined by one blank.
    std::string AddressOf(const Table& table, std::size_t row) const;
};
