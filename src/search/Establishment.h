#pragma once

#include <array>
#include <string>
#include <string_view>

// One record of the establishment list with its thirteen fields as UTF-8 text, in the list's order.
struct Establishment {
    enum Field {
        MunicipalityCode,
        Reading,
        Name,
        Prefecture,
        City,
        TownArea,
        AddressDetail,
        Code,
        OldCode,
        HandlingOffice,
        Kind,
        SeveralCodes,
        Change,
        FieldCount
    };

    std::array<std::string, FieldCount> Fields;

    const std::string& operator[](Field field) const { return Fields[field]; }
    // Prefecture, city, town area and address detail, end to end.
    std::string Address() const { return Fields[Prefecture] + Fields[City] + Fields[TownArea] + Fields[AddressDetail]; }
    // A short English name for each field, as the tool's JSON output uses.
    static constexpr std::array<std::string_view, FieldCount> FieldNames{
        "municipality_code", "reading",         "name", "prefecture",    "city",  "town_area", "address_detail", "code",
        "old_code",          "handling_office", "kind", "several_codes", "change"};
};
