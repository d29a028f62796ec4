#pragma once

#include <memory>
#include <vector>

#include <QString>

class QWidget;
class Dialogs;

// Stands in for the real dialogs while it lives: records every sound, box and opened address in
// order with its owner, caption and text, and shows nothing, so no test waits for a person. The
// opener and the file dialog answer with preset results.
class DialogRecorder {
public:
    struct Shown {
        // "beep", "information", "error", "error box", "exception box", "open", "open file", "save file"
        // (its text the suggested path), "question"
        QString What;
        QWidget* Owner = nullptr;
        QString Text;
        QString Caption;
    };

    DialogRecorder();
    ~DialogRecorder();
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    const std::vector<Shown>& Log() const { return log_; }
    void Clear() { log_.clear(); }
    // What opening an address answers from now on; true unless set.
    void SetOpenUrlSucceeds(bool succeeds) { openUrlSucceeds_ = succeeds; }
    // The file the file dialog answers from now on; empty (cancelled) unless set.
    void SetChosenFile(const QString& path) { chosenFile_ = path; }
    // The file the save dialog answers from now on; empty (cancelled) unless set.
    void SetSaveFile(const QString& path) { saveFile_ = path; }
    // What a question answers from now on; いいえ unless set.
    void SetConfirms(bool confirms) { confirms_ = confirms; }

private:
    class Recorder;

    std::vector<Shown> log_;
    bool openUrlSucceeds_ = true;
    QString chosenFile_;
    QString saveFile_;
    bool confirms_ = false;
    std::unique_ptr<Dialogs> previous_;
};
