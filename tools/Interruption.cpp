#include "Interruption.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void RecordSignal(int signalNumber) {
    receivedSignal = signalNumber;
}

void Handle(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = RecordSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read that waits for input must return so the tool can end. The handler
    // stays for a second signal too, so the tool always ends through the cache folder's removal.
    action.sa_flags = 0;
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

namespace Interruption {

void Install() {
    Handle(SIGINT);
    Handle(SIGTERM);
    Handle(SIGHUP);
    std::signal(SIGPIPE, SIG_IGN);
}

int Signal() noexcept {
    return receivedSignal;
}

int ExitCode() noexcept {
    return 128 + receivedSignal;
}

} // namespace Interruption
