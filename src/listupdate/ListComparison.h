#pragma once

#include <cstddef>
#include <vector>

#include "listupdate/ListRecord.h"

// One establishment in the current list and in the new one.
struct RecordChange {
    ListRecord Old;
    ListRecord New;
};

// What a new list changes against the current one. Each record of either list is counted in
// exactly one group: unchanged, changed (same code and name, another address, office or kind),
// moved (same name and address, another code), removed (only in the current list) or added
// (only in the new list). The records of each group keep the order of their list.
struct ListComparison {
    std::size_t OldCount = 0;
    std::size_t NewCount = 0;
    std::size_t Unchanged = 0;
    std::vector<ListRecord> Added;
    std::vector<ListRecord> Removed;
    std::vector<RecordChange> Changed;
    std::vector<RecordChange> Moved;

    bool NoChange() const noexcept { return Added.empty() && Removed.empty() && Changed.empty() && Moved.empty(); }
};

ListComparison CompareLists(const std::vector<ListRecord>& oldList, const std::vector<ListRecord>& newList);
