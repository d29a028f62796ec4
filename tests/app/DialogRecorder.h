#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QUrl>

#include "shell/Dialogs.h"

// Stands in for the real dialogs while it lives: records every sound, box and opened address in
// order with its owner, caption and text, and shows nothing, so no test waits for a person.
class DialogRecorder {
public:
    struct Shown {
        QString What; // "beep", "information", "error", "error box", "exception box", "open"
        QWidget* Owner = nullptr;
        QString Text;
        QString Caption;
    };

    DialogRecorder() { previous_ = Dialogs::Replace(std::make_unique<Recorder>(log_)); }
    ~DialogRecorder() { Dialogs::Replace(std::move(previous_)); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    const std::vector<Shown>& Log() const { return log_; }
    void Clear() { log_.clear(); }

private:
    class Recorder : public Dialogs {
    public:
        explicit Recorder(std::vector<Shown>& log) : log_(log) {}
        void ErrorBeep() override { log_.push_back({"beep", nullptr, {}, {}}); }
        void MessageDlg(QWidget* parent, Kind kind, const QString& text) override {
            log_.push_back({kind == Kind::Information ? "information" : "error", parent, text, {}});
        }
        void ErrorBox(QWidget* owner, const QString& text, const QString& caption) override {
            log_.push_back({"error box", owner, text, caption});
        }
        void ExceptionBox(const QString& text, const QString& caption) override {
            log_.push_back({"exception box", nullptr, text, caption});
        }
        bool OpenUrl(const QUrl& url) override {
            log_.push_back({"open", nullptr, url.toString(), {}});
            return true;
        }

    private:
        std::vector<Shown>& log_;
    };

    std::vector<Shown> log_;
    std::unique_ptr<Dialogs> previous_;
};
