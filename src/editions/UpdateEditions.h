#pragma once

#include <string>

#include "listupdate/ListSource.h"
#include "listupdate/UpdateTarget.h"

// Keeps the lists of a finished update as editions: the list it replaced (dated by its file) and
// the new one (dated by its edition), in the store beside the target's list.
namespace UpdateEditions {

// Never throws: the update is done whatever happens here. Returns the empty text, or a message in
// Japanese saying what could not be kept and why.
std::string Keep(const UpdateTarget& target, const ListSource& newList) noexcept;

// The same for a new list of ordinary codes, kept in their own store; keptName is the name the
// replaced list is kept under in the target's folder (empty when none was kept).
std::string KeepAddressList(const UpdateTarget& target, const ListSource& newList,
                            const std::string& keptName) noexcept;

} // namespace UpdateEditions
