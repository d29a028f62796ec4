#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include "app/Entry.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace {

struct StartUpCase : NamedCase {
    bool DataFolder;
};

class StartUpSignalTest : public testing::TestWithParam<StartUpCase> {};

// A termination signal while the real start-up error box waits for its OK ends the box, any box
// that would follow it, and the program, as it ends the program at any other time. Without a data
// folder a second report follows the first.
TEST_P(StartUpSignalTest, TerminationSignalEndsTheStartUpErrorBoxesAndTheProgram) {
    TempFolder folder;
    if (GetParam().DataFolder) {
        folder.MakeDataFolder();
    }
    bool boxWasOpen = false;
    QTimer signal;
    signal.setSingleShot(true);
    QObject::connect(&signal, &QTimer::timeout, [&] {
        boxWasOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        std::raise(SIGTERM);
    });
    signal.start(300);
    // Closes whatever box the signal left open, so a failure cannot hang the test.
    QTimer watchdog;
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
    EXPECT_EQ(MilteaMain(argc, argv, folder.Path().string()), 0);
    EXPECT_TRUE(boxWasOpen);
    EXPECT_LT(elapsed.elapsed(), 4000) << "an error box stayed open after SIGTERM";
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

INSTANTIATE_TEST_SUITE_P(Lists, StartUpSignalTest,
                         testing::Values(StartUpCase{{"MissingList"}, true}, StartUpCase{{"MissingDataFolder"}, false}),
                         CaseName());

} // namespace
