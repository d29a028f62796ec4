#include "listupdate/ListComparison.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Indices into one list, grouped by a key made from some of their fields.
using Groups = std::unordered_map<std::string, std::vector<std::size_t>>;

std::string Joined(std::initializer_list<const AnsiString*> fields) {
    std::string key;
    for (const AnsiString* field : fields) {
        key += *field;
        key += '\0';
    }
    return key;
}

std::string CodeAndName(const ListRecord& r) {
    return Joined({&r.Code(), &r.Name()});
}
std::string NameAndAddress(const ListRecord& r) {
    return Joined({&r.Name(), &r.Prefecture(), &r.City(), &r.Town(), &r.Detail()});
}
std::string Everything(const ListRecord& r) {
    return Joined({&r.Code(), &r.Name(), &r.Prefecture(), &r.City(), &r.Town(), &r.Detail(), &r.Office(), &r.Kind()});
}

// The comparison's working state: which records of each list are still unpaired.
class Pairing {
public:
    Pairing(const std::vector<ListRecord>& oldList, const std::vector<ListRecord>& newList)
        : old_(oldList), new_(newList), oldOpen_(oldList.size(), true), newOpen_(newList.size(), true) {}

    // Pairs open records of the two lists with equal keys, in list order; returns the pairs
    // as (old index, new index), sorted by the new index.
    template <typename Key> std::vector<std::pair<std::size_t, std::size_t>> Pair(Key key) {
        Groups open;
        for (std::size_t i = 0; i < old_.size(); ++i) {
            if (oldOpen_[i]) {
                open[key(old_[i])].push_back(i);
            }
        }
        for (auto& [unused, indices] : open) {
            std::reverse(indices.begin(), indices.end());
        }
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t j = 0; j < new_.size(); ++j) {
            if (!newOpen_[j]) {
                continue;
            }
            const auto found = open.find(key(new_[j]));
            if (found == open.end() || found->second.empty()) {
                continue;
            }
            const std::size_t i = found->second.back();
            found->second.pop_back();
            oldOpen_[i] = newOpen_[j] = false;
            pairs.emplace_back(i, j);
        }
        return pairs;
    }

    std::vector<RecordChange> Changes(const std::vector<std::pair<std::size_t, std::size_t>>& pairs) const {
        std::vector<RecordChange> changes;
        changes.reserve(pairs.size());
        for (const auto& [i, j] : pairs) {
            changes.push_back({old_[i], new_[j]});
        }
        return changes;
    }

    static std::vector<ListRecord> Open(const std::vector<ListRecord>& list, const std::vector<bool>& open) {
        std::vector<ListRecord> records;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (open[i]) {
                records.push_back(list[i]);
            }
        }
        return records;
    }
    std::vector<ListRecord> OpenOld() const { return Open(old_, oldOpen_); }
    std::vector<ListRecord> OpenNew() const { return Open(new_, newOpen_); }

private:
    const std::vector<ListRecord>& old_;
    const std::vector<ListRecord>& new_;
    std::vector<bool> oldOpen_;
    std::vector<bool> newOpen_;
};

} // namespace

ListComparison CompareLists(const std::vector<ListRecord>& oldList, const std::vector<ListRecord>& newList) {
    Pairing pairing(oldList, newList);
    ListComparison comparison;
    comparison.OldCount = oldList.size();
    comparison.NewCount = newList.size();
    comparison.Unchanged = pairing.Pair(Everything).size();
    comparison.Changed = pairing.Changes(pairing.Pair(CodeAndName));
    comparison.Moved = pairing.Changes(pairing.Pair(NameAndAddress));
    comparison.Removed = pairing.OpenOld();
    comparison.Added = pairing.OpenNew();
    return comparison;
}
