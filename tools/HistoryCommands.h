#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "datastore/DataLocation.h"

// What the command line asks of the history subcommand.
struct HistoryRequest {
    bool Selected = false;
    bool AddSelected = false;
    std::string Code;
    bool Editions = false;
    std::string Since;
    std::vector<std::string> Files;
    // The edition date stated for plain CSV files (YYYY-MM-DD), which carry none.
    std::string Date;
};

// The subcommand over the editions kept beside the list: `history CODE` (what became of a code and
// when), `history --editions` (the editions kept), `history --since DATE` (every change since a
// date) and `history add FILE...` (keeps past editions). It works on the store only and never
// builds the data store's cache.
namespace HistoryCommands {

void Add(CLI::App& app, HistoryRequest& request);
bool Selected(const HistoryRequest& request);
// Runs the request on the store beside the location's list and returns the exit status.
int Run(const HistoryRequest& request, const DataLocation& location, bool json);

} // namespace HistoryCommands
