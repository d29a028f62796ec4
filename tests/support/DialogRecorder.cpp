/*
 * Swaps the program's dialogs for a Recorder that logs each call and answers from values preset in
 * its DialogRecorder. The constructor installs it through Dialogs::Replace and keeps the
 * implementation that was there before, which the destructor puts back. Recorders that overlap
 * must therefore end in reverse order of their creation.
 */
#include "DialogRecorder.h"

#include <QUrl>

#include "shell/Dialogs.h"

class DialogRecorder::Recorder : public Dialogs {
public:
    explicit Recorder(DialogRecorder& owner) : owner_(owner) {}

    void ErrorBeep() override { Add("beep", nullptr, {}, {}); }
    void MessageDlg(QWidget* parent, Kind kind, const QString& text) override {
        Add(kind == Kind::Information ? "information" : "error", parent, text, {});
    }
    void ErrorBox(QWidget* owner, const QString& text, const QString& caption) override {
        Add("error box", owner, text, caption);
    }
    void ExceptionBox(const QString& text, const QString& caption) override {
        Add("exception box", nullptr, text, caption);
    }
    bool OpenUrl(const QUrl& url) override {
        Add("open", nullptr, url.toString(), {});
        // Read at the time of the call, so a changed preset applies from the next call on.
        return owner_.openUrlSucceeds_;
    }
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& filter) override {
        Add("open file", parent, filter, caption);
        return owner_.chosenFile_;
    }
    // The filter and the pointer are ignored; nothing is written through the pointer, so the
    // caller's variable keeps its value.
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested, const QString&,
                         QString*) override {
        Add("save file", parent, suggested, caption);
        return owner_.saveFile_;
    }
    bool Confirm(QWidget* parent, const QString& text, const QString& caption) override {
        Add("question", parent, text, caption);
        return owner_.confirms_;
    }

private:
    void Add(const QString& what, QWidget* owner, const QString& text, const QString& caption) {
        owner_.log_.push_back({what, owner, text, caption});
    }

    // Refers to the DialogRecorder by address, so that object must stay where it is while
    // installed; its copying is deleted.
    DialogRecorder& owner_;
};

DialogRecorder::DialogRecorder() {
    previous_ = Dialogs::Replace(std::make_unique<Recorder>(*this));
}

DialogRecorder::~DialogRecorder() {
    Dialogs::Replace(std::move(previous_));
}
