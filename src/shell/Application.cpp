#include "shell/Application.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMetaObject>

#include "Version.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "shell/Dialogs.h"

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

// A modal box runs a loop of its own, which a quit posted before the message loop runs does not
// end: each open box is ended with the request, so its caller goes on to the end.
void EndModalBoxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
        }
    }
}

} // namespace

void Initialize() {
    Current().terminationRequested = false;
    QCoreApplication::setApplicationName(QStringLiteral("miltea"));
    QCoreApplication::setOrganizationName(QStringLiteral("miltea"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(Version::ProductVersion));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(Version::AppId));
    QApplication::setFont(WindowFont());
    SetTitle(QString::fromUtf8(Version::ProductName));
}

QFont WindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    font.setPixelSize(12);
    return font;
}

void SetTitle(const QString& title) {
    Current().title = title;
    QGuiApplication::setApplicationDisplayName(title);
}

QString Title() {
    return Current().title;
}

void Terminate() {
    Current().terminationRequested = true;
    EndModalBoxes();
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
    return FileSystem::AnsiPath(FileSystem::ExecutableDir());
}

} // namespace Application
