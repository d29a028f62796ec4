#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QUrl>

#include "shell/Dialogs.h"

// Stands in for the real dialogs while a test runs: records every sound, dialog and opened
// address in order, opens nothing, and answers the opener with a preset result.
class RecordingDialogs : public Dialogs {
public:
    struct Shown {
        QString What; // "beep", "message", "error box", "exception box", "open"
        QWidget* Parent = nullptr;
        Kind MessageKind = Kind::Information;
        QString Text;
    };

    std::vector<Shown> Log;
    bool OpenUrlSucceeds = true;

    void ErrorBeep() override { Log.push_back({"beep", nullptr, Kind::Information, {}}); }
    void MessageDlg(QWidget* parent, Kind kind, const QString& text) override {
        Log.push_back({"message", parent, kind, text});
    }
    void ErrorBox(QWidget* owner, const QString& text, const QString&) override {
        Log.push_back({"error box", owner, Kind::Error, text});
    }
    void ExceptionBox(const QString& text, const QString&) override {
        Log.push_back({"exception box", nullptr, Kind::Error, text});
    }
    bool OpenUrl(const QUrl& url) override {
        Log.push_back({"open", nullptr, Kind::Information, url.toString()});
        return OpenUrlSucceeds;
    }
};

// Installs a recorder for the lifetime of the object and puts the previous dialogs back after.
class InstalledRecorder {
public:
    InstalledRecorder() {
        auto recorder = std::make_unique<RecordingDialogs>();
        dialogs_ = recorder.get();
        previous_ = Dialogs::Replace(std::move(recorder));
    }
    ~InstalledRecorder() { Dialogs::Replace(std::move(previous_)); }
    InstalledRecorder(const InstalledRecorder&) = delete;
    InstalledRecorder& operator=(const InstalledRecorder&) = delete;

    RecordingDialogs& operator*() const { return *dialogs_; }
    RecordingDialogs* operator->() const { return dialogs_; }

private:
    RecordingDialogs* dialogs_;
    std::unique_ptr<Dialogs> previous_;
};
