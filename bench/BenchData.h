#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datastore/FatalDataErrorReport.h"
#include "support/TempFolder.h"

// The lists the benchmarks work on: Japan Post's real list, and one ten times its size made
// from it, each placed as data/JIGYOSYO.CSV in a folder of its own.
namespace BenchData {

// The real list's path, or nothing when it is not there.
std::optional<std::filesystem::path> RealList();
// The text to show when the real list is missing.
std::string MissingListMessage();

// Writes the real list repeated: each prefecture's block of records is written `times` times in
// a row, every copy after the first with changed codes (the last four digits shifted), so each
// prefecture stays one group and the list grows `times` fold.
void WriteRepeatedList(const std::filesystem::path& realList, const std::filesystem::path& target, int times);

// Error boxes are counted instead of printed; a benchmark that raised one is not valid. The data
// stores of the benchmarks report through ErrorCounter; CountErrorBoxes starts the count afresh.
DataErrorPresenter& ErrorCounter();
void CountErrorBoxes();
int ErrorBoxes();

// The folder holding the real list (times == 1) or the repeated list, made once per process.
// Null when the real list is missing.
const TempFolder* ListFolder(int times);

// Shared state is released before main returns, latest first and the folders last, so a data store
// is gone before the folder it works in; static destruction would not keep that order.
void AtRelease(std::function<void()> release);
void ReleaseAll();

} // namespace BenchData
