#pragma once

#include <memory>

#include <QString>
#include <QUrl>

class QWidget;

// Every message box, file dialog, sound and web-address opening of the program goes through this
// thin interface, so tests can record what was shown and answer in advance; nothing waits for a
// person and no browser opens.
class Dialogs {
public:
    enum class Kind { Information, Error };

    virtual ~Dialogs() = default;

    // The system's error sound.
    virtual void ErrorBeep() = 0;
    // The standard message dialog: captioned "情報" or "エラー" with its icon and one "OK" button.
    virtual void MessageDlg(QWidget* parent, Kind kind, const QString& text) = 0;
    // A modal box with the error icon and one OK button, owned by the given window (or none).
    virtual void ErrorBox(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The standard exception display: stop icon, one OK button; an empty text shows no text.
    virtual void ExceptionBox(const QString& text, const QString& caption) = 0;
    // Hands an address to the desktop's opener; false when it could not be opened.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // The standard file dialog for opening one existing file; empty when the person cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // The standard file dialog for saving a file, starting at the suggested path, with the filter
    // in selectedFilter chosen; empty when the person cancels. selectedFilter holds the filter
    // chosen when the dialog closes.
    virtual QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter, QString* selectedFilter) = 0;
    // A question with はい and いいえ, いいえ chosen first; true for はい.
    virtual bool Confirm(QWidget* parent, const QString& text, const QString& caption) = 0;

    // The dialogs in use; the real Qt ones unless replaced.
    static Dialogs& Current();
    // Replaces the dialogs in use (tests install a recorder); returns the previous ones.
    static std::unique_ptr<Dialogs> Replace(std::unique_ptr<Dialogs> dialogs);
};
