#pragma once

#include <array>
#include <string>

#include "platform/EstablishmentFields.h"

// One record of the establishment list with its thirteen fields as UTF-8 text, in the list's order.
struct Establishment : EstablishmentFields {
    std::array<std::string, FieldCount> Fields;

    const std::string& operator[](Field field) const { return Fields[field]; }
    // Prefecture, city, town area and address detail, end to end.
    std::string Address() const { return Fields[Prefecture] + Fields[City] + Fields[TownArea] + Fields[AddressDetail]; }
};
