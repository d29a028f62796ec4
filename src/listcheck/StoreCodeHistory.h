#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editions/EditionStore.h"
#include "listcheck/CodeHistoryLookup.h"

// The history of gone codes read from an edition store. A list has few gone codes and each is
// asked once per row that holds it, so answers are kept; safe to ask from several threads.
class StoreCodeHistory final : public CodeHistoryLookup {
public:
    explicit StoreCodeHistory(const EditionStore& store) : store_(store) {}

    std::optional<Gone> WhenGone(std::string_view code) const override;

private:
    // The establishments added in the editions dated on or after a date: their key and code.
    using Additions = std::vector<std::pair<std::string, std::string>>;

    std::optional<Gone> Find(std::string_view code) const;
    const Additions& AddedSince(const EditionDate& date) const;

    const EditionStore& store_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::optional<Gone>, std::less<>> answers_;
    mutable std::map<std::string, Additions> additions_;
};
