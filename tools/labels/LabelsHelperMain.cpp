// miltea-labels: draws the labels that miltea-lookup hands it on standard input into a PDF. It is
// the tool's one part that needs Qt, kept apart so the tool's other subcommands never load it.

#include <QGuiApplication>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#include "labels/LabelLayout.h"
#include "labels/LabelRowText.h"
#include "print/LabelSheetPainter.h"

namespace {

// Qt's notes about the session it runs in (no runtime folder, no display) mean nothing here; only
// its errors reach the person.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << message.toStdString() << std::endl;
    }
}

struct HelperRequest {
    std::string Output;
    LabelSheetOptions Options;
    // The tool that started the helper, and the labels it hands over.
    pid_t Parent = 0;
    std::size_t Count = 0;
};

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void RecordStop(int signalNumber) {
    stopSignal = signalNumber;
}

// The helper ends with the tool that started it, however the tool ends: the kernel signals it
// when the tool goes, and a tool gone before that was asked for is seen at once. A signal only
// stops the work, which then leaves the output as it was. False when the tool is gone already.
bool TieToParent(pid_t parent) {
    struct sigaction action {};
    action.sa_handler = RecordStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of the labels waiting for more returns at once.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    return ::getppid() == parent;
}

bool Stopped(pid_t parent) {
    return stopSignal != 0 || ::getppid() != parent;
}

// The status of a stopped run, as the shell gives one ended by the signal.
int StoppedStatus() {
    return 128 + (stopSignal != 0 ? static_cast<int>(stopSignal) : SIGTERM);
}

bool ParseArguments(int argc, char** argv, HelperRequest& request) {
    request.Options.Layout = FindLabelLayout("a4-12");
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--output") {
            request.Output = value;
        } else if (name == "--layout") {
            request.Options.Layout = FindLabelLayout(value);
        } else if (name == "--honorific") {
            if (!ParseHonorific(value, request.Options.NameHonorific)) {
                return false;
            }
        } else if (name == "--start") {
            request.Options.Start = std::atoi(value.c_str());
        } else if (name == "--parent") {
            request.Parent = static_cast<pid_t>(std::atol(value.c_str()));
        } else if (name == "--count") {
            request.Count = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !request.Output.empty() && request.Options.Layout != nullptr && request.Parent > 0;
}

// Reads the labels the tool hands over: exactly as many as it said, so that input cut short by
// the tool's end is never drawn. The status to end with, or 0.
int ReadLabels(const HelperRequest& request, std::vector<LabelRecord>& labels) {
    std::string line;
    for (std::size_t number = 1; number <= request.Count && std::getline(std::cin, line); ++number) {
        const std::optional<LabelRecord> label = ParseLabelRow(line);
        if (!label) {
            std::cerr << number << " 件目のラベルが読めません。(label " << number << " is malformed)" << std::endl;
            return 2;
        }
        labels.push_back(*label);
    }
    if (Stopped(request.Parent)) {
        return StoppedStatus();
    }
    if (labels.size() != request.Count) {
        std::cerr << "ラベルの一覧が途中で終わりました。(the labels ended early)" << std::endl;
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    HelperRequest request;
    if (!ParseArguments(argc, argv, request)) {
        std::cerr << "miltea-labels は miltea-lookup labels から使います。(run through miltea-lookup labels)"
                  << std::endl;
        return 2;
    }
    if (!TieToParent(request.Parent)) {
        return StoppedStatus();
    }
    std::vector<LabelRecord> labels;
    if (const int status = ReadLabels(request, labels); status != 0) {
        return status;
    }
    // It draws into a file only, so it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    QGuiApplication application(argc, argv);
    QString message;
    // Progress on a terminal only: a script reading standard error gets the outcome alone.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    int shown = -1;
    const auto progress = [terminal, &request, &shown](int done, int total) {
        if (terminal && done != shown && (done % 100 == 0 || done == total)) {
            shown = done;
            std::cerr << "\rラベルを作成中 / drawing labels: " << done << " / " << total << (done == total ? "\n" : "")
                      << std::flush;
        }
        return !Stopped(request.Parent);
    };
    if (!WriteLabelsPdf(QString::fromStdString(request.Output), labels, request.Options, message, progress)) {
        // Stopped, the tool says so itself.
        if (Stopped(request.Parent)) {
            return StoppedStatus();
        }
        std::cerr << message.toStdString() << std::endl;
        return 2;
    }
    return 0;
}
