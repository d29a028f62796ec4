#pragma once

#include <string>

#include "listupdate/Download.h"

// Downloads through miltea-fetch, the helper beside the tool, so the tool itself never loads
// libcurl. The request's progress callback is told what the helper reports, and asked about
// every tenth of a second besides; false ends the helper.
namespace FetchHelper {

// The body of the answer. Throws EListUpdateCancelled when the callback cancels,
// EListUpdateError with the helper's Japanese message on any other failure.
std::string Fetch(const Download::Request& request);

} // namespace FetchHelper
