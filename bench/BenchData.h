#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datastore/FatalDataErrorReport.h"

// The lists the benchmarks work on: Japan Post's real list, and one ten times its size made
// from it, each placed as data/JIGYOSYO.CSV in a folder of its own.
namespace BenchData {

// The real list's path, or nothing when it is not beside the project.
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

// A folder under the system's temporary folder holding data/, removed at the end.
class AppFolder {
public:
    AppFolder();
    ~AppFolder();
    AppFolder(const AppFolder&) = delete;
    AppFolder& operator=(const AppFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path List() const { return path_ / "data" / "JIGYOSYO.CSV"; }

private:
    std::filesystem::path path_;
};

// The folder holding the real list (times == 1) or the repeated list, made once per process.
// Null when the real list is missing.
const AppFolder* ListFolder(int times);

// Shared state is released before main returns, not by static destruction: the code page
// conversions a data store needs while it is destroyed are gone by then.
void AtRelease(std::function<void()> release);
void ReleaseAll();

} // namespace BenchData
