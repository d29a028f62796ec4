/*
 * Declares stateless lookups that take the caller's index by const reference and search by code,
 * UTF-8 address or place number.
 */
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "addresses/AddressBook.h"
#include "addresses/AddressIndex.h"

// Answers the address book's questions on an index.
namespace AddressFinder {

std::vector<AddressPlace> Places(const AddressIndex& index, std::string_view code);
// The span only borrows the former names, so their storage must outlive the call.
std::optional<AddressMatch> Find(const AddressIndex& index, std::string_view utf8Address,
                                 std::span<const FormerCityName> former = {});
AddressPlace PlaceAt(const AddressIndex& index, std::uint32_t place);

} // namespace AddressFinder
