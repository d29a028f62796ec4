// miltea-labels: draws the labels that miltea-lookup hands it on standard input into a PDF. It is
// the tool's one part that needs Qt, kept apart so the tool's other subcommands never load it.

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>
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
};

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
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !request.Output.empty() && request.Options.Layout != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    HelperRequest request;
    if (!ParseArguments(argc, argv, request)) {
        std::cerr << "miltea-labels は miltea-lookup labels から使います。(run through miltea-lookup labels)"
                  << std::endl;
        return 2;
    }
    std::vector<LabelRecord> labels;
    std::string line;
    for (std::size_t number = 1; std::getline(std::cin, line); ++number) {
        const std::optional<LabelRecord> label = ParseLabelRow(line);
        if (!label) {
            std::cerr << number << " 件目のラベルが読めません。(label " << number << " is malformed)" << std::endl;
            return 2;
        }
        labels.push_back(*label);
    }
    // It draws into a file only, so it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    QGuiApplication application(argc, argv);
    QString message;
    // Progress on a terminal only: a script reading standard error gets the outcome alone.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const auto progress = [terminal](int done, int total) {
        if (terminal && (done % 100 == 0 || done == total)) {
            std::cerr << "\rラベルを作成中 / drawing labels: " << done << " / " << total << (done == total ? "\n" : "")
                      << std::flush;
        }
        return true;
    };
    if (!WriteLabelsPdf(QString::fromStdString(request.Output), labels, request.Options, message, progress)) {
        std::cerr << message.toStdString() << std::endl;
        return 2;
    }
    return 0;
}
