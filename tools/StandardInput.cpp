#include "StandardInput.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace StandardInput {

bool WouldWait() {
    // The C library's own stream: what it has read ahead is in its buffer, not in the descriptor.
    if (stdin->_IO_read_ptr < stdin->_IO_read_end) {
        return false;
    }
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 0;
}

} // namespace StandardInput
