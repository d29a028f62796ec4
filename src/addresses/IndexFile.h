#pragma once

#include <memory>
#include <string>

#include "addresses/AddressIndex.h"

// The index of a list kept on disk: in the given folder, named after the list's identity
// (addresses-<identity>.idx), read (block by block, as they are used) when its header, size and
// checksum show it is whole and made from this very list; otherwise built from the list, written under a temporary
// name and renamed into place, so that two processes building at once leave one whole file. The
// indexes of earlier versions of the same list (same path) are removed then; those of other lists
// sharing the folder are kept.
namespace IndexFile {

struct Opened {
    std::unique_ptr<AddressIndex> Index;
    bool Reused = false;
};

// With an empty folder, or one that cannot be made or written, the index stays in memory.
// Throws as AddressBook::Open does. With rebuild, the index in the folder is not read but built
// afresh and put in its place (one found damaged while it was read).
Opened Open(const std::string& listPath, const std::string& folder, bool rebuild = false);

// The file name of the index for a list.
std::string NameFor(const ListIdentity& identity);

} // namespace IndexFile
