/*
 * Holds the application title and the wish to end, and connects the platform layer's message hooks
 * to Qt. Once Initialize has installed the hooks, error boxes asked for through MessageHooks reach
 * Dialogs, and termination requests reach Terminate. Terminate sets a flag and posts a quit to
 * qApp, so an application object has to exist by then.
 */
#include "app/Application.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

#include "app/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/MessageHooks.h"

namespace Application {
namespace {

struct State {
    QString title;
    bool terminationRequested = false;
};

State& Current() {
    static State state;
    return state;
}

// Quitting does nothing while no loop runs, so the quit is posted and, if a nested loop took it
// before the message loop started, posted again by Run.
void PostQuit() {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void ShowErrorBox(WindowHandle owner, const std::string& text, const std::string& caption) {
    // A handle that belongs to no widget of this process gives a null parent.
    Dialogs::Current().ErrorBox(QWidget::find(static_cast<WId>(owner)), QString::fromUtf8(text),
                                QString::fromUtf8(caption));
}

} // namespace

void Initialize() {
    // A request left from an earlier run in the same process would make Run quit at once.
    Current().terminationRequested = false;
    QCoreApplication::setApplicationName(QStringLiteral("miltea"));
    QCoreApplication::setOrganizationName(QStringLiteral("miltea"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MILTEA_PRODUCT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(MILTEA_APP_ID));
    QApplication::setFont(WindowFont());
    SetTitle(QStringLiteral("ミルテア"));
    MessageHooks::SetErrorBox(&ShowErrorBox);
    MessageHooks::SetTerminate(&Terminate);
}

QFont WindowFont() {
    QFont font;
    // The second family is used where the first is not installed.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(12);
    return font;
}

void SetTitle(const QString& title) {
    Current().title = title;
    QGuiApplication::setApplicationDisplayName(title);
    MessageHooks::SetApplicationTitle(title.toStdString());
}

QString Title() {
    return Current().title;
}

void Terminate() {
    // Set before the quit is posted and never cleared by the loop, so Run still sees a request
    // made before it started.
    Current().terminationRequested = true;
    PostQuit();
}

bool Terminated() {
    return Current().terminationRequested;
}

void Run() {
    if (Terminated()) {
        PostQuit();
    }
    QCoreApplication::exec();
}

QString ExceptionText(const Exception& error) {
    QString text = QString::fromStdString(error.Message());
    // Compared as whole code points, so a last character outside the basic plane is not seen as
    // half a surrogate pair. "failed" gains a period; "failed." and "failed!" do not, as neither
    // ends above '.' in code order, and an empty text stays empty.
    const QList<uint> characters = text.toUcs4();
    if (!characters.isEmpty() && characters.back() > U'.') {
        text += u'.';
    }
    return text;
}

void ShowException(const Exception& error) {
    Dialogs::Current().ExceptionBox(ExceptionText(error), Title());
}

AnsiString ExeDir() {
    return FileSystem::ExecutableDir();
}

} // namespace Application
