#include "shell/TerminationSignals.h"

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include "shell/Application.h"

namespace {

// The signal handler writes one byte into the first socket; the event loop reads the second.
int signalSockets[2] = {-1, -1};
// Set by the handler too, for work that runs before the event loop and asks between its steps.
volatile std::sig_atomic_t signalPending = 0;

void OnSignal(int) {
    signalPending = 1;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

void ReadSignal() {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalSockets[1], &byte, 1);
    Application::EndNow();
}

bool OpenSockets() {
    if (signalSockets[0] >= 0) {
        return true;
    }
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) == 0;
}

void CatchSignal(int signalNumber) {
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

bool TerminationSignalPending() noexcept {
    return signalPending != 0;
}

void InstallTerminationSignals() {
    static QPointer<QSocketNotifier> notifier;
    if (notifier || !OpenSockets()) {
        return;
    }
    notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &ReadSignal);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        CatchSignal(signalNumber);
    }
}
