/*
 * Implements the dialog interface with Qt's own boxes and keeps the one instance in use. Callers
 * reach it through Current, and Replace exchanges it for another. The message boxes are modal and
 * return only when closed.
 */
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

    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                         QString* selectedFilter) override {
        return QFileDialog::getSaveFileName(parent, caption, suggested, filter, selectedFilter);
    }

    // Escape and closing the box count as No, as does Enter on the default button, so only a
    // deliberate Yes gives true.
    bool Confirm(QWidget* parent, const QString& text, const QString& caption) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

private:
    static void Show(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
        // Set by hand, so the label does not depend on which Qt translation is installed.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        box.exec();
    }
};

// Built on first use, so Current and Replace work in whichever order they are first called.
std::unique_ptr<Dialogs>& Installed() {
    static std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>();
    return dialogs;
}

} // namespace

Dialogs& Dialogs::Current() {
    return *Installed();
}

// The swap leaves the previous dialogs in the parameter, which passes their ownership to the
// caller. References from an earlier Current stay valid only while that result is kept. The
// argument must not be null, because Current dereferences it.
std::unique_ptr<Dialogs> Dialogs::Replace(std::unique_ptr<Dialogs> dialogs) {
    Installed().swap(dialogs);
    return dialogs;
}
