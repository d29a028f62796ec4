#include "ClosedOutput.h"

#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace ClosedOutput {

int ExitCode() noexcept {
    return 128 + SIGPIPE;
}

bool ReaderGone() noexcept {
    // The writing end of a pipe reports POLLERR once nothing can read from it any more.
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    return ::poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

} // namespace ClosedOutput
