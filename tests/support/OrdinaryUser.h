#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Runs a check as an ordinary user, as the tests must where root's rights would hide the case
// (a folder that cannot be written, a folder of another user): this user, or nobody when the
// tests run as root.

// The user and group the checks run as; nothing when there is none to run as.
std::optional<std::pair<uid_t, gid_t>> OrdinaryUser();

// Runs the check in a child process as the user, with HOME and the XDG variables unset and the
// environment's variables set; returns what the check reported (empty when all was well), or
// nothing when the child could not become that user.
std::optional<std::string> RunAsUser(std::pair<uid_t, gid_t> user,
                                     const std::vector<std::pair<std::string, std::string>>& environment,
                                     const std::function<std::string()>& check);
