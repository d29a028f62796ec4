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

    // The prefectures of the current list that the new one lacks, in the order first met.
    std::vector<AnsiString> DroppedPrefectures;
    // The edition of the current list, when about.dat names it (unknown for the bundled sample).
    EditionDate CurrentEdition;
    // The list in use has these very bytes: there is nothing to replace, and nothing is.
    bool SameContent = false;

    // The data line about.dat gets with this list.
    AnsiString DataLine() const { return EditionText(Source.Date, RecordCount); }
    // When the new list has fewer than 95% of the current one's records, or lacks a prefecture of
    // it, what a person is told before being asked (UTF-8, see ShrinkWarning); otherwise empty.
    std::string ShrinkWarning() const;
};

// One update of a data folder's list, step by step: read or download the new list, check it
// and compare it with the current one, then replace the current one. The window and the
// command-line tool both go through here. Failures throw EListUpdateError.
namespace ListImport {

// What an update to the list already in use says instead of replacing it (UTF-8).
inline constexpr const char* SameContentText = "同じ内容です。置き換えませんでした。";

// Japan Post's ZIP from the address.
ListSource DownloadSource(const Download::Request& request);
// The list in a downloaded body, which must be a ZIP: a web page in its place is reported with
// the address tried.
ListSource FromDownload(const std::string& body, const std::string& url);
// Validates the new list and compares it with the list in use, which may be missing. Throws
// EListUpdateCancelled when cancelled() answers true between its steps.
CheckedList Check(ListSource source, const UpdateTarget& target, const ListValidation::Cancelled& cancelled = {});
// Puts the checked list in place in the target's folder.
ReplacementResult Replace(const CheckedList& list, const UpdateTarget& target);

} // namespace ListImport
