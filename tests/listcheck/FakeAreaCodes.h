#pragma once

#include <string>
#include <vector>

#include "listcheck/AreaCodeLookup.h"

// Area codes for tests: an address gets the code of the first entry whose text it holds.
class FakeAreaCodes final : public AreaCodeLookup {
public:
    struct Entry {
        std::string Text;
        std::string Code;
        int Confidence = 90;
        std::vector<std::string> Reasons;
        bool CityLevel = false;
    };
    explicit FakeAreaCodes(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    bool Available() const override { return true; }
    std::optional<Answer> Find(std::string_view utf8Address) const override;
    bool Exists(std::string_view code) const override;

private:
    std::vector<Entry> entries_;
};
