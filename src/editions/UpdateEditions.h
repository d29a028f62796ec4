#pragma once

#include <string>

#include "editions/EditionStore.h"
#include "listupdate/ListSource.h"
#include "listupdate/UpdateTarget.h"

// Keeps the lists of a finished update as editions, in the store beside the target's list: the new
// one, dated by its edition, and the list it replaced, dated by about.dat's edition line where that
// names it. A replaced list of no known date is kept only when its content is kept already (by an
// earlier update), and a bundled sample never.
namespace UpdateEditions {

// Never throws: the update is done whatever happens here. Returns the empty text, or a message in
// Japanese saying what could not be kept and why. replacedEdition is the date about.dat gave the
// list in use before the update (unknown when it gave none).
std::string Keep(const UpdateTarget& target, const ListSource& newList, const EditionDate& replacedEdition) noexcept;

// The same for a new list of ordinary codes, kept in their own store; keptName is the name the
// replaced list is kept under in the target's folder (empty when none was kept).
std::string KeepAddressList(const UpdateTarget& target, const ListSource& newList,
                            const std::string& keptName) noexcept;

// The list of an update that found the same content in use, so replaced nothing: kept as an edition
// of its kind when the store lacks it. Never throws, as Keep.
std::string KeepUnreplaced(const UpdateTarget& target, const ListSource& list) noexcept;

// The edition of the kind's list in use in the target: about.dat's edition line where it names the
// business list, otherwise the date the store keeps the list's content under; unknown for a list
// of neither (the bundled sample, a list put in place by hand).
EditionDate InUseDate(const UpdateTarget& target, const ListKind& kind);

// Adds a past edition to the store of its kind beside the target, refusing one dated after the
// list in use. The kind is given back.
AddResult AddPast(const UpdateTarget& target, const ListSource& source, const ListKind*& kind);

// Keeps the kind's list in use as an edition when the store lacks it, so the changes up to it are
// answered: dated by about.dat's edition line. Never throws; returns the empty text, or what a
// person is told (UTF-8): that it was kept, or why it could not be.
std::string KeepInUse(const UpdateTarget& target, const ListKind& kind) noexcept;

} // namespace UpdateEditions
