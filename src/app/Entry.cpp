/*
 * Runs the whole program inside one guard: prepares the application, installs the termination
 * signals, then shows the main window and stays in the message loop until it ends.
 */
#include "app/Entry.h"

#include <memory>
#include <optional>

#include <QApplication>

#include "shell/Application.h"
#include "shell/HandlerGuard.h"
#include "shell/TerminationSignals.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace {

void StartAndRun(const AnsiString& appDir) {
    auto form1 = std::make_unique<TForm1>(appDir);
    auto aboutBox = std::make_unique<TAboutBox>();
    form1->SetAboutBox(aboutBox.get());
    form1->show();
    Application::Run();
    aboutBox.reset();
    form1.reset();
}

} // namespace

int RunGuarded(const std::function<void()>& body) noexcept {
    try {
        body();
    } catch (...) {
        // Without an application object there is nothing to show a box with.
        if (QCoreApplication::instance()) {
            ShowCurrentFailure();
        }
    }
    return 0;
}

int MilteaMain(int& argc, char** argv, const AnsiString& appDir) {
    // Kept outside the guarded body so that the application outlives both windows and is still
    // there when RunGuarded catches a failure and shows it.
    std::optional<QApplication> application;
    return RunGuarded([&] {
        if (!QCoreApplication::instance()) {
            application.emplace(argc, argv);
        }
        Application::Initialize();
        InstallTerminationSignals();
        StartAndRun(appDir);
    });
}
