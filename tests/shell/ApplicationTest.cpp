/*
 * Checks the application shell: the exception text, the program's names and font, Qt's
 * translations, the error boxes and the way the message loop ends. The fixture initializes the
 * application before each of its cases and holds a DialogRecorder, so boxes land in a log that the
 * cases read back. The termination cases go through TimedRun, which tells a loop ended by request
 * from one stopped by the watchdog.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "Version.h"
#include "platform/Exception.h"
#include "shell/Application.h"
#include "shell/DataErrorBox.h"
#include "shell/HandlerGuard.h"
#include "support/DialogRecorder.h"
#include "support/NamedCase.h"

namespace {

// Has no constructor, so a row is written in braces as name, message and expected text.
struct TextCase : NamedCase {
    QString Message;
    QString Shown;
};

class ExceptionTextTest : public testing::TestWithParam<TextCase> {};

// The full stop is added when the last character's code is above that of '.' (0x2E). Slash, 0x2F,
// is the nearest one that gets it, while blank, comma, hyphen and the full stop itself leave the
// text alone, as does an empty message. The ideographic full stop lies far above, hence the
// doubled ending.
TEST_P(ExceptionTextTest, AppendsAFullStopAfterACharacterAboveIt) {
    EXPECT_EQ(Application::ExceptionText(Exception(GetParam().Message.toStdString())), GetParam().Shown);
}

// The character outside the basic plane is two UTF-16 units in a QString, and its last unit, a
// surrogate, also lies above '.'.
INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionTextTest,
    testing::Values(TextCase{"Empty", "", ""}, TextCase{"IdeographicFullStop", "失敗しました。", "失敗しました。."},
                    TextCase{"TrailingBlank", "ファイル x は開けません。 ", "ファイル x は開けません。 "},
                    TextCase{"FullStop", "done.", "done."}, TextCase{"Comma", "a,", "a,"},
                    TextCase{"Hyphen", "a-", "a-"}, TextCase{"Slash", "a/", "a/."}, TextCase{"Digit", "-1", "-1."},
                    TextCase{"OutsideTheBasicPlane", "𠮷", "𠮷."}),
    CaseName());

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override { Application::Initialize(); }

    // As a member it is built before SetUp runs and destroyed after the test body, so the recorder
    // is in place for the whole case.
    DialogRecorder dialogs;
};

TEST_F(ApplicationTest, NamesTheProgram) {
    EXPECT_EQ(Application::Title(), "ミルテア");
    EXPECT_EQ(DataErrorBox(nullptr).Title(), "ミルテア");
    EXPECT_EQ(QCoreApplication::applicationVersion(), Version::ProductVersion);
    EXPECT_EQ(QGuiApplication::desktopFileName(), Version::AppId) << "the name of the installed desktop entry";
    EXPECT_EQ(QCoreApplication::organizationName(), "miltea");
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
    EXPECT_EQ(QApplication::font().families(), QStringList({"ＭＳ Ｐゴシック", "IPAPGothic"}));
}

// Qt's own dialogs speak Japanese on a Japanese desktop, and English again on an English one.
TEST_F(ApplicationTest, QtsOwnDialogsSpeakTheSystemLanguage) {
    // A new button box is made on each call, so its label comes from the translators installed at
    // that moment. The temporary box lives until the end of the expression, long enough for the
    // text to be copied out.
    const auto cancel = [] { return QDialogButtonBox(QDialogButtonBox::Cancel).button(QDialogButtonBox::Cancel)->text(); };
    ASSERT_TRUE(Application::InstallQtTranslations(QLocale(QLocale::Japanese, QLocale::Japan)));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_EQ(cancel(), "キャンセル");
    // Besides checking the way back, this leaves English texts for the cases that run later in the
    // same process.
    Application::InstallQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_EQ(cancel(), "Cancel");
}

TEST_F(ApplicationTest, HandlerGuardShowsFailuresAndLetsTheProgramGoOn) {
    Guarded([] { throw EStringListError("リスト インデックスが範囲外です(2)。"); });
    // An exception that is a plain std::runtime_error still brings up a box, but with empty text.
    // With the handler below that throws nothing, three calls make two log entries.
    Guarded([] { throw std::runtime_error("not shown"); });
    Guarded([] {});
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_EQ(dialogs.Log()[0].What, "exception box");
    EXPECT_EQ(dialogs.Log()[0].Text, "リスト インデックスが範囲外です(2)。.");
    EXPECT_EQ(dialogs.Log()[0].Caption, "ミルテア");
    EXPECT_EQ(dialogs.Log()[1].Text, "");
    EXPECT_EQ(dialogs.Log()[1].Caption, "ミルテア");
}

TEST_F(ApplicationTest, DataErrorBoxIsOwnedByItsWindowOrByNone) {
    QWidget window;
    DataErrorBox box(&window);
    box.ShowErrorBox(ReportOwner::Window, "本文", "例外 - ミルテア");
    box.ShowErrorBox(ReportOwner::None, "本文", "例外 - ミルテア");
    ASSERT_EQ(dialogs.Log().size(), 2u);
    EXPECT_EQ(dialogs.Log()[0].What, "error box");
    EXPECT_EQ(dialogs.Log()[0].Owner, &window);
    EXPECT_EQ(dialogs.Log()[0].Text, "本文");
    EXPECT_EQ(dialogs.Log()[0].Caption, "例外 - ミルテア");
    EXPECT_EQ(dialogs.Log()[1].Owner, nullptr);
}

// Runs the message loop with a watchdog and returns how long it ran, in milliseconds.
qint64 TimedRun() {
    // A loop that ignores the request is ended after 5000 ms, so the case fails its 2000 ms bound
    // instead of hanging the test program.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::quit(); });
    watchdog.start(5000);
    QElapsedTimer elapsed;
    elapsed.start();
    Application::Run();
    return elapsed.elapsed();
}

TEST_F(ApplicationTest, TerminateBeforeTheLoopEndsTheLoopAsSoonAsItStarts) {
    // The request goes in through the error box and is read back from Application, which shows
    // that the two are connected.
    DataErrorBox(nullptr).RequestTermination();
    EXPECT_TRUE(Application::Terminated());
    EXPECT_LT(TimedRun(), 2000);
}

TEST_F(ApplicationTest, TerminateSurvivesANestedLoopBeforeTheMessageLoop) {
    Application::Terminate();
    // A modal box shown during start-up runs a nested loop that takes the posted request.
    QEventLoop nested;
    // The nested loop ends by its own timer after 50 ms. If Terminate relied on the posted request
    // alone, Run would then go on until the watchdog.
    QTimer::singleShot(50, &nested, &QEventLoop::quit);
    nested.exec();
    EXPECT_LT(TimedRun(), 2000);
}

TEST_F(ApplicationTest, TerminateReturnsAtOnceAndTheLoopEndsAfterTheCurrentEvent) {
    bool handlerFinished = false;
    // The zero timer fires once Run is processing events. The flag is set after Terminate, so it
    // stays false if that call does not return to the handler.
    QTimer::singleShot(0, [&] {
        Application::Terminate();
        handlerFinished = true;
    });
    EXPECT_LT(TimedRun(), 2000);
    EXPECT_TRUE(handlerFinished);
}

} // namespace
