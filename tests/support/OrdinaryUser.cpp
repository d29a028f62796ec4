/*
 * Runs a check in a child process under a non-root account, for tests that may themselves be
 * started as root. OrdinaryUser picks the account: the current one unless that is root, else
 * nobody, if it exists. RunAsUser forks, switches user, sets the environment and sends the check's
 * text back through a pipe.
 */
#include "support/OrdinaryUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

std::optional<std::pair<uid_t, gid_t>> OrdinaryUser() {
    if (::getuid() != 0) {
        return std::pair{::getuid(), ::getgid()};
    }
    if (const passwd* entry = ::getpwnam("nobody"); entry != nullptr && entry->pw_uid != 0) {
        return std::pair{entry->pw_uid, entry->pw_gid};
    }
    return std::nullopt;
}

namespace {

// An exit status that lets the parent tell a failed switch from a child that ended badly.
constexpr int CannotSwitchUser = 77;

} // namespace

// Gives nullopt when the child could not change user, otherwise the check's own text or a message
// about the pipe or the child.
std::optional<std::string> RunAsUser(std::pair<uid_t, gid_t> user,
                                     const std::vector<std::pair<std::string, std::string>>& environment,
                                     const std::function<std::string()>& check) {
    int report[2];
    if (::pipe(report) != 0) {
        return "cannot make a pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        // The user id is changed last, since giving up root also gives up the right to change the
        // groups.
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(user.second, user.second, user.second) != 0 ||
             ::setresuid(user.first, user.first, user.first) != 0)) {
            ::_exit(CannotSwitchUser);
        }
        // Cleared so that the child does not inherit the caller's folders; the given environment
        // may set them again.
        for (const char* name : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            ::unsetenv(name);
        }
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        const std::string problem = check();
        [[maybe_unused]] const auto written = ::write(report[1], problem.data(), problem.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string problem;
    char buffer[4096];
    // The loop ends when no write end of the pipe is open, which is why the parent closes its own
    // first. Reading comes before waitpid, so a text larger than the pipe's buffer cannot leave
    // both processes waiting.
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        problem.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == CannotSwitchUser) {
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the child ended abnormally";
    }
    return problem;
}
