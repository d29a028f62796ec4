#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "app/Entry.h"
#include "support/TempFolder.h"

namespace {

// A termination signal while the real start-up error box waits for its OK ends the box and the
// program, as it would end the program at any other time.
TEST(StartUpSignal, TerminationSignalEndsTheStartUpErrorBoxAndTheProgram) {
    TempFolder folder;
    bool boxWasOpen = false;
    QTimer signal;
    signal.setSingleShot(true);
    QObject::connect(&signal, &QTimer::timeout, [&] {
        boxWasOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        std::raise(SIGTERM);
    });
    signal.start(300);
    // Ends a box that the signal left open, so a failure cannot hang the test.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
        QCoreApplication::quit();
    });
    watchdog.start(5000);

    int argc = 1;
    char name[] = "miltea";
    char* argv[] = {name, nullptr};
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(MilteaMain(argc, argv, folder.AnsiPath()), 0);
    EXPECT_TRUE(boxWasOpen);
    EXPECT_LT(elapsed.elapsed(), 4000) << "the error box stayed open after SIGTERM";
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

} // namespace
