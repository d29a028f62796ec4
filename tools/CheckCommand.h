#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "datastore/DataLocation.h"
#include "platform/FileSystem.h"

// What the command line asks of `check`.
struct CheckRequest {
    bool Selected = false;
    FileSystem::Path Input;
    FileSystem::Path Output;
    std::string NameColumn;
    std::vector<std::string> AddressColumns;
    std::string CodeColumn;
    std::string Encoding;
    std::string Sheet;
    bool Overwrite = false;
};

// `check INPUT`: checks the postal code of every row of a customer list (CSV or XLSX) against the
// establishment list and the area codes. Without --output one answer per data row on standard
// output (text or JSON); with it, the checked file with the answer columns added. Exit status 0
// when every row is right, 1 when some are not, 2 when the file or the list cannot be read.
namespace CheckCommand {

void Add(CLI::App& app, CheckRequest& request);
// Runs the check; problem is what is wrong with the tool's own options, or empty.
int Run(const CheckRequest& request, const std::string& problem, const DataLocation& location, bool json);

} // namespace CheckCommand
