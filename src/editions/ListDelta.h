#pragma once

#include <string>
#include <string_view>

// A list written as the difference from another list: runs of lines copied from the base and the
// lines that are new, so a month's list costs little more than the lines that changed. Lines are
// split at line feeds and joined the same way, so the bytes come back exactly.
namespace ListDelta {

// The delta that makes the target from the base.
std::string Make(std::string_view base, std::string_view target);
// The target again. Throws EEditionError when the delta does not fit the base.
std::string Apply(std::string_view base, std::string_view delta);

} // namespace ListDelta
