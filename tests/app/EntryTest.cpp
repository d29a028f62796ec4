/*
 * Runs the whole program through MilteaMain on a temporary folder and checks how it ends: the exit
 * code, the time taken, the dialogs shown and whether the cache folder is gone. RunProgram queues
 * an action for the message loop, starts a watchdog and then blocks until the program returns.
 * Tests read the results from the fixture's fields afterwards. DialogRecorder takes the place of
 * the real dialogs, so error paths run without a person. RunGuarded is also tested alone with
 * different thrown types.
 */
#include <csignal>
#include <filesystem>
#include <functional>
#include <new>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Entry.h"
#include "platform/Exception.h"
#include "shell/Application.h"
#include "support/DialogRecorder.h"
#include "support/ListRecord.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"
#include "ui/Unit1.h"

namespace {

// Gives nullptr when no visible main window exists, which RunProgram uses to leave out the action.
TForm1* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TForm1*>(widget); form && form->isVisible()) {
            return form;
        }
    }
    return nullptr;
}

class EntryTest : public testing::Test {
protected:
    void SetUp() override {
        folder.WriteList({ListRecord("東京都", "千代田区", "丸の内", "１丁目", "テスト商事", "1008001"),
                          ListRecord("大阪府", "大阪市北区", "梅田", "１丁目", "梅田テスト", "5308001")});
    }

    // Runs the whole program on the folder; the action runs once the message loop has started.
    int RunProgram(const std::function<void(TForm1*)>& action = {}) {
        // MilteaMain blocks, so the action has to be queued before the call. A timer of 0 ms fires
        // only once a message loop runs.
        QTimer::singleShot(0, [this, action] {
            // Noted during the run, because after a proper end the folder is gone and could not be
            // told from one that was never made.
            cacheWhileRunning = std::filesystem::exists(folder.Cache());
            if (action && MainWindow()) {
                action(MainWindow());
            }
        });
        // Quits a loop that would otherwise hang the test. That quit also gives exit code 0, so
        // the code alone proves nothing: the tests demand less than 8000 ms, which a run stopped
        // by the watchdog at 10000 ms cannot meet.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::quit(); });
        watchdog.start(10000);
        int argc = 1;
        char name[] = "miltea";
        char* argv[] = {name, nullptr};
        QElapsedTimer elapsed;
        elapsed.start();
        const int exitCode = MilteaMain(argc, argv, folder.Path().string());
        ranMilliseconds = elapsed.elapsed();
        return exitCode;
    }

    TempFolder folder;
    // Fixture members are built before SetUp and live past the test body, so the recorder is in
    // place for the whole run of the program.
    DialogRecorder dialogs;
    bool cacheWhileRunning = false;
    qint64 ranMilliseconds = 0;
};

struct EndingCase : NamedCase {
    std::function<void(TForm1*)> End;
};

class EndingTest : public EntryTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, EndsWithExitCodeZeroAndRemovesTheCacheFolder) {
    EXPECT_EQ(RunProgram(GetParam().End), 0);
    EXPECT_TRUE(cacheWhileRunning);
    EXPECT_LT(ranMilliseconds, 8000) << "the message loop did not end";
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
    EXPECT_TRUE(dialogs.Log().empty());
}

// Qt matches shortcuts and menu keys against the active window, so the form must be active before
// keys are sent to it.
void Activate(TForm1* form) {
    QApplication::setActiveWindow(form);
    form->activateWindow();
}

// Every way out must give the same clean result. The signal rows raise a real signal in the test
// process, whose default effect would be to kill it, so they pass only if the program has its own
// handling in place by the time the loop runs.
INSTANTIATE_TEST_SUITE_P(Paths, EndingTest,
                         testing::Values(EndingCase{"ToolButton1",
                                                    [](TForm1* form) {
                                                        QTest::mouseClick(form->findChild<QToolButton*>("ToolButton1"),
                                                                          Qt::LeftButton);
                                                    }},
                                         EndingCase{"Exit1Shortcut",
                                                    [](TForm1* form) {
                                                        Activate(form);
                                                        QTest::keyClick(form, Qt::Key_E, Qt::ControlModifier);
                                                    }},
                                         EndingCase{"Exit1FromTheFileMenu",
                                                    [](TForm1* form) {
                                                        Activate(form);
                                                        QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
                                                        QMenu* file = form->findChild<QMenu*>("File1");
                                                        // The menu may open only after further events, so
                                                        // this keeps the loop turning until it is visible;
                                                        // the X then goes to the menu itself, not to the
                                                        // form.
                                                        QTRY_VERIFY(file->isVisible());
                                                        QTest::keyClick(file, Qt::Key_X);
                                                    }},
                                         EndingCase{"CloseBox", [](TForm1* form) { form->close(); }},
                                         EndingCase{"SIGTERM", [](TForm1*) { std::raise(SIGTERM); }},
                                         EndingCase{"SIGINT", [](TForm1*) { std::raise(SIGINT); }},
                                         EndingCase{"SIGHUP", [](TForm1*) { std::raise(SIGHUP); }}),
                         CaseName());

TEST(RunGuardedTest, ShowsTheFamilyWithItsTextAndAnythingElseWithoutText) {
    Application::Initialize();
    DialogRecorder dialogs;
    EXPECT_EQ(RunGuarded([] { throw EFOpenError("ファイル x は開けません。 "); }), 0);
    EXPECT_EQ(RunGuarded([] { throw std::bad_alloc(); }), 0);
    // An int has no base class in common with the other two, so only a catch-all can stop it.
    EXPECT_EQ(RunGuarded([] { throw 42; }), 0);
    EXPECT_EQ(RunGuarded([] {}), 0);
    // Four calls but three entries: the call that throws nothing must show nothing. All four
    // return 0, so the exit code does not reveal an error.
    ASSERT_EQ(dialogs.Log().size(), 3u);
    EXPECT_EQ(dialogs.Log()[0].Text, "ファイル x は開けません。 ");
    for (const auto& shown : dialogs.Log()) {
        EXPECT_EQ(shown.What, "exception box");
        EXPECT_EQ(shown.Caption, "ミルテア");
    }
    EXPECT_EQ(dialogs.Log()[1].Text, "");
    EXPECT_EQ(dialogs.Log()[2].Text, "");
}

TEST_F(EntryTest, MissingListIsReportedWithoutOwnerAndTheProgramEndsAtOnce) {
    // SetUp has already written the list, so it is removed again here while its folder stays.
    std::filesystem::remove(folder.List());
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_LT(ranMilliseconds, 8000) << "the message loop did not end";
    ASSERT_EQ(dialogs.Log().size(), 1u);
    const auto& report = dialogs.Log()[0];
    EXPECT_EQ(report.What, "error box");
    EXPECT_EQ(report.Owner, nullptr);
    EXPECT_EQ(report.Caption, "例外 - ミルテア");
    // The middle of the text is left unchecked and only its fixed start and end are compared. The
    // space before the line breaks belongs to the expected text.
    EXPECT_TRUE(report.Text.startsWith("ファイル ")) << report.Text.toStdString();
    EXPECT_TRUE(report.Text.endsWith(" \n\n例外（EFOpenError）が発生したため、アプリケーションを終了します！"))
        << report.Text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(folder.Cache()));
}

TEST_F(EntryTest, MissingDataFolderGivesTwoReportsAndStillEnds) {
    std::filesystem::remove_all(folder.Data());
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_LT(ranMilliseconds, 8000) << "the message loop did not end";
    // The order matters: first the file that could not be opened, then the one that could not be
    // created. The second failure must not keep the program from ending.
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_TRUE(dialogs.Log()[0].Text.contains("EFOpenError"));
    EXPECT_TRUE(dialogs.Log()[1].Text.contains("EFCreateError"));
}

} // namespace
