#pragma once

#include <string>

#include "datastore/DataLocation.h"
#include "platform/FileSystem.h"

// An output the tool writes is never one of the postal-code lists it reads: the business list or
// the list of ordinary codes, however the output's path is written.
namespace DataListOutput {

// What is wrong with writing to the path (Japanese and English), or the empty text.
std::string Problem(const DataLocation& location, const FileSystem::Path& output);

} // namespace DataListOutput
