#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "datastore/DataLocation.h"

// What the command line asks of the ordinary postal codes.
struct AddressRequest {
    std::string Command;
    std::string Code;
    std::vector<std::string> Words;
};

// The subcommands on the list of ordinary postal codes: `area CODE` (every place of a code) and
// `address TEXT...` (the code of an address: the best place first, then the other candidates).
// They read only that list and its index, never the business list.
namespace AddressCommands {

void Add(CLI::App& app, AddressRequest& request);
bool Selected(const AddressRequest& request);
// The first problem of the request's texts, or the empty text.
std::string Problem(const AddressRequest& request);
// Answers the selected subcommand for the data location and returns the exit status.
int Run(const AddressRequest& request, const DataLocation& location, bool json);

} // namespace AddressCommands
