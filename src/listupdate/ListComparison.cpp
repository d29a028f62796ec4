#include "listupdate/ListComparison.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/EstablishmentFields.h"

namespace {

// The fields two records are matched on, by index.
struct Key {
    std::array<std::size_t, 8> Fields;
    std::size_t Count;
};

using F = EstablishmentFields;

// Code, name, address, office and kind: a record that is the same in all of them is unchanged.
constexpr Key Everything{
    {F::Code, F::Name, F::Prefecture, F::City, F::TownArea, F::AddressDetail, F::HandlingOffice, F::Kind}, 8};
constexpr Key CodeAndName{{F::Code, F::Name}, 2};
constexpr Key NameAndAddress{{F::Name, F::Prefecture, F::City, F::TownArea, F::AddressDetail}, 5};

std::uint64_t HashOn(const ListRecord& record, const Key& key) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < key.Count; ++i) {
        hash = (hash ^ std::hash<std::string_view>{}(record.Field(key.Fields[i]))) * 0x100000001b3u;
    }
    return hash;
}

bool SameOn(const ListRecord& a, const ListRecord& b, const Key& key) {
    for (std::size_t i = 0; i < key.Count; ++i) {
        if (a.Field(key.Fields[i]) != b.Field(key.Fields[i])) {
            return false;
        }
    }
    return true;
}

// The comparison's working state: which records of each list are still unpaired.
class Pairing {
public:
    Pairing(const std::vector<ListRecord>& oldList, const std::vector<ListRecord>& newList)
        : old_(oldList), new_(newList), oldOpen_(oldList.size(), true), newOpen_(newList.size(), true) {}

    // Pairs open records of the two lists that are the same on the key, each new record with the
    // first open old one, in list order; returns the pairs as (old index, new index), sorted by
    // the new index.
    std::vector<std::pair<std::size_t, std::size_t>> Pair(const Key& key) {
        // The open old records by hash, and by list order among equal hashes.
        std::vector<std::pair<std::uint64_t, std::size_t>> open;
        open.reserve(old_.size());
        for (std::size_t i = 0; i < old_.size(); ++i) {
            if (oldOpen_[i]) {
                open.emplace_back(HashOn(old_[i], key), i);
            }
        }
        std::sort(open.begin(), open.end());
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        for (std::size_t j = 0; j < new_.size(); ++j) {
            if (!newOpen_[j]) {
                continue;
            }
            const std::uint64_t hash = HashOn(new_[j], key);
            for (auto it = std::lower_bound(open.begin(), open.end(), std::pair(hash, std::size_t{0}));
                 it != open.end() && it->first == hash; ++it) {
                if (oldOpen_[it->second] && SameOn(old_[it->second], new_[j], key)) {
                    oldOpen_[it->second] = newOpen_[j] = false;
                    pairs.emplace_back(it->second, j);
                    break;
                }
            }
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
