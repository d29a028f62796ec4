#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "listcheck/ListChecker.h"
#include "listcheck/RowAnswer.h"
#include "sheets/Columns.h"
#include "sheets/Table.h"

// Checking every data row of a customer table, and the cells the answer file adds.
namespace ListCheck {

struct CheckedRow {
    // The row in the table, and its number among the rows under the header (1 for the first).
    std::size_t TableRow = 0;
    std::size_t DataRow = 0;
    RowAnswer Answer;
};

// The headers of the added columns: 判定, 郵便番号（確認後）, 種別, 信頼度, 根拠.
inline constexpr std::array<std::string_view, 5> AddedHeaders{"判定", "郵便番号（確認後）", "種別", "信頼度", "根拠"};

// Called now and then with the rows done and the rows in all; returning false stops the check.
using Progress = std::function<bool(std::size_t done, std::size_t total)>;

// Checks the rows under the header that are not blank, in order, handing each answer to visit
// as soon as it is made, so a long list costs no memory for its answers (visit may take the answer
// over). Stops early when progress asks to; returns false then.
bool Each(const Table& table, const Columns& columns, ListChecker& checker, const Progress& progress,
          const std::function<void(CheckedRow&)>& visit);
// The same, keeping the answers: the rows done.
std::vector<CheckedRow> Run(const Table& table, const Columns& columns, ListChecker& checker,
                            const Progress& progress = {});

// The added cells for each table row: the headers on the header row, the answer on each checked row.
std::vector<std::vector<std::string>> AddedCells(const Table& table, const Columns& columns,
                                                 const std::vector<CheckedRow>& rows);
// The added cells of one answer.
std::vector<std::string> AnswerCells(const RowAnswer& answer);

} // namespace ListCheck
