#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class AddressBook;

// The ordinary (area) postal codes as the list check needs them: an address's code and whether a
// code exists. The check is given one; the tool and the window pass the one over Japan Post's
// KEN_ALL list, tests a small one of their own.
class AreaCodeLookup {
public:
    struct Place {
        std::string Code;
        // Prefecture, city and town area as one text.
        std::string Name;
    };
    struct Answer {
        Place Best;
        // 0–100.
        int Confidence = 0;
        // Short Japanese phrases: 丁目の範囲で判定, 町域が見つからず市区町村の番号 …
        std::vector<std::string> Reasons;
        std::vector<Place> Candidates;
        // True when the address names no town the list has and the city's own code was given.
        bool CityLevel = false;
    };

    virtual ~AreaCodeLookup() = default;
    // False when there is no list to look in; every answer is then empty.
    virtual bool Available() const = 0;
    // The code of the address as people write it; nothing when it names no known city.
    virtual std::optional<Answer> Find(std::string_view utf8Address) const = 0;
    // True when the seven digits are an ordinary code today.
    virtual bool Exists(std::string_view code) const = 0;
    // The list behind the answers, for those that need more of it (where a town area ends, for an
    // address number); none where there is no such list.
    virtual const AddressBook* Book() const { return nullptr; }
};

// No list of ordinary codes: every row without an establishment code stays unknown.
class NoAreaCodes final : public AreaCodeLookup {
public:
    bool Available() const override { return false; }
    std::optional<Answer> Find(std::string_view) const override { return std::nullopt; }
    bool Exists(std::string_view) const override { return false; }
};
