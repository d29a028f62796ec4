#pragma once

#include <vector>

#include "listupdate/Download.h"
#include "listupdate/ListComparison.h"
#include "listupdate/ListReplacement.h"
#include "listupdate/ListSource.h"
#include "listupdate/ListValidation.h"
#include "listupdate/UpdateTarget.h"

// A new list that passed validation, with its comparison against the current list.
struct CheckedList {
    ListSource Source;
    std::size_t RecordCount = 0;
    ListComparison Comparison;

    // The data line about.dat gets with this list.
    AnsiString DataLine() const { return EditionText(Source.Date, RecordCount); }
};

// One update of a data folder's list, step by step: read or download the new list, check it
// and compare it with the current one, then replace the current one. The window and the
// command-line tool both go through here. Failures throw EListUpdateError.
namespace ListImport {

// Japan Post's ZIP from the address.
ListSource DownloadSource(const Download::Request& request);
// Validates the new list and compares it with the list in use, which may be missing. Throws
// EListUpdateCancelled when cancelled() answers true between its steps.
CheckedList Check(ListSource source, const UpdateTarget& target, const ListValidation::Cancelled& cancelled = {});
// Puts the checked list in place in the target's folder.
ReplacementResult Replace(const CheckedList& list, const UpdateTarget& target);

} // namespace ListImport
