#pragma once

#include <string>

#include "datastore/DataLocation.h"

namespace VersionText {

// What --version prints: the program's version, then the edition of each list in use in the
// location (or that its edition is unknown, as for the bundled sample).
std::string For(const DataLocation& location);

} // namespace VersionText
