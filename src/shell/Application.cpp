#include "shell/Application.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTranslator>

#include "Version.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "shell/Dialogs.h"

namespace Application {
namespace {

// Ends a modal box from inside its own loop, which then returns to whoever opened the box.
void EndBox(QDialog* dialog) {
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
}

// Once the program must end at once, ends each modal box as it opens.
class BoxEnder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isModal()) {
                EndBox(dialog);
            }
        }
        return false;
    }
};

struct State {
    QString title;
    bool terminationRequested = false;
    QPointer<BoxEnder> boxEnder;
    QPointer<QTranslator> qtTranslator;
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

} // namespace

void Initialize() {
    Current().terminationRequested = false;
    delete Current().boxEnder;
    QCoreApplication::setApplicationName(QStringLiteral("miltea"));
    QCoreApplication::setOrganizationName(QStringLiteral("miltea"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(Version::ProductVersion));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(Version::AppId));
    QApplication::setFont(WindowFont());
    SetTitle(QString::fromUtf8(Version::ProductName));
    InstallQtTranslations(QLocale::system());
}

bool InstallQtTranslations(const QLocale& locale) {
    if (Current().qtTranslator) {
        QCoreApplication::removeTranslator(Current().qtTranslator);
        delete Current().qtTranslator;
    }
    auto* translator = new QTranslator(qApp);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    Current().qtTranslator = translator;
    return true;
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
    PostQuit();
}

void EndNow() {
    Terminate();
    // A modal box runs a loop of its own, which the posted quit does not end.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal()) {
            EndBox(dialog);
        }
    }
    if (!Current().boxEnder) {
        Current().boxEnder = new BoxEnder(qApp);
        qApp->installEventFilter(Current().boxEnder);
    }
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
    return FileSystem::ExecutableDir();
}

} // namespace Application
