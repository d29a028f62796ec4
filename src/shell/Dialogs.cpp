#include "shell/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The dialogs shown to the person: Qt's message boxes and file dialog, the desktop's beep and URL opener.
class QtDialogs : public Dialogs {
public:
    void ErrorBeep() override { QApplication::beep(); }

    void MessageDlg(QWidget* parent, Kind kind, const QString& text) override {
        const bool information = kind == Kind::Information;
        Show(parent, information ? QMessageBox::Information : QMessageBox::Critical,
             information ? QStringLiteral("情報") : QStringLiteral("エラー"), text);
    }

    void ErrorBox(QWidget* owner, const QString& text, const QString& caption) override {
        Show(owner, QMessageBox::Critical, caption, text);
    }

    void ExceptionBox(const QString& text, const QString& caption) override {
        Show(nullptr, QMessageBox::Critical, caption, text);
    }

    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    }

private:
    static void Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.exec();
    }
};

std::unique_ptr<Dialogs>& Installed() {
    static std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>();
    return dialogs;
}

} // namespace

Dialogs& Dialogs::Current() {
    return *Installed();
}

std::unique_ptr<Dialogs> Dialogs::Replace(std::unique_ptr<Dialogs> dialogs) {
    Installed().swap(dialogs);
    return dialogs;
}
