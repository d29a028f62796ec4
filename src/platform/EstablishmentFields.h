#pragma once

#include <array>
#include <string_view>

// The thirteen fields of a record of Japan Post's establishment list (JIGYOSYO.CSV), by their
// position in the line, counted from 0, and how many there are. Every reader of the list picks a
// field by these names. Kind holds 0 for an establishment and 1 for a post-office box; several
// codes and change are flags.
struct EstablishmentFields {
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

    // A short English name for each field, as the tool's JSON output uses.
    static constexpr std::array<std::string_view, FieldCount> FieldNames{
        "municipality_code", "reading",         "name", "prefecture",    "city",  "town_area", "address_detail", "code",
        "old_code",          "handling_office", "kind", "several_codes", "change"};
};
