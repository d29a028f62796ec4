#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "datastore/DataLocation.h"
#include "platform/FileSystem.h"

// What the command line asks of the list update subcommands.
struct ListUpdateRequest {
    std::string Command;
    std::string Source;
    bool FromJapanPost = false;
    std::string Url;
    bool DryRun = false;
    bool Force = false;
    // The edition date stated for a plain CSV file (YYYY-MM-DD), which carries none.
    std::string Date;
    FileSystem::Path Old;
    FileSystem::Path New;
};

// The subcommands that change or compare lists: `update SOURCE` (or `--download`) validates a new
// list, prints what it changes and puts it in place; `diff OLD NEW` prints the comparison of two
// lists. They work on files only and never build the data store's cache.
namespace ListUpdateCommands {

void Add(CLI::App& app, ListUpdateRequest& request);
bool Selected(const ListUpdateRequest& request);
// Runs the selected subcommand on the folder's data/ and returns the exit status. A folder named
// with --dir is updated itself, or the update fails: it never goes to the user's folder.
int Run(const ListUpdateRequest& request, const DataLocation& location, bool json, bool namedFolder);

} // namespace ListUpdateCommands
