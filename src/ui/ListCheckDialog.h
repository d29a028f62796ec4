#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>

#include "listcheck/AreaCodeLookup.h"
#include "listcheck/CodeHistoryLookup.h"
#include "listcheck/ListCheck.h"
#include "platform/StringList.h"
#include "sheets/Columns.h"

class ListCheckModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;
class QVBoxLayout;
class SheetFile;

// Checks the postal codes of a customer list: a CSV or XLSX file chosen or dropped on it, its
// name, address and code columns (found from the header, changeable), the check run on a worker
// thread with its progress and a cancel button, then the rows with their status, filtered (those
// that need a look first), the counts per status, a row's candidates, the suggestion of a row
// accepted or rejected, and the checked file saved as CSV or XLSX, written on a worker thread
// with the same progress bar and cancel button. Every control is reached by the keyboard and
// named for screen readers.
class ListCheckDialog : public QDialog {
    Q_OBJECT
public:
    // list gives the establishment list in use (null when none is loaded); it and the area codes
    // must outlive the dialog.
    ListCheckDialog(std::function<const StringList*()> list, const AreaCodeLookup& areas, QWidget* parent = nullptr);
    ~ListCheckDialog() override;

    // The kept editions that tell when a gone code went; it must outlive the dialog. Without it a
    // gone code is only said to be gone.
    void UseHistory(const CodeHistoryLookup& history) { history_ = &history; }

    // Reads the customer file and shows its columns; a file that cannot be read is reported.
    void OpenFile(const QString& path);
    // True while a check or a save runs.
    bool Running() const { return worker_ != nullptr; }
    // True once the running check or save has been asked to stop; safe from any thread.
    bool StopAsked() const { return cancelled_; }
    // Runs on the saving thread at each progress report, before the save looks whether it is to
    // stop: lets a test hold a save at a known point. Set it before saving.
    void OnSaveStep(std::function<void(std::size_t done)> step) { saveStep_ = std::move(step); }
    // Closing asks before losing unsaved decisions, and stops a running check or save first.
    void reject() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void BuildSourceControls(QVBoxLayout* layout);
    void BuildRowControls(QVBoxLayout* layout);
    void NameControls();
    void BindEvents();
    void ChooseFile();
    void ShowColumns();
    Columns ChosenColumns() const;
    void Run();
    void ShowProgress(std::size_t done, std::size_t total);
    void ShowChecked(std::vector<ListCheck::CheckedRow> rows, bool cancelled);
    void ShowFailure(const QString& message);
    void ShowCounts();
    void ShowCandidates();
    void ApplyFilter();
    void Decide(bool accept);
    void Save();
    void StartSave(const QString& path, bool overInput);
    void ShowSaved(const QString& path, bool cancelled);
    void ShowSaveFailure(const QString& message);
    void Cancel();
    void MakeLabels();
    bool AllRowsForLabels();
    void SetBusy(bool busy);
    void ResetProgress();
    void StopWorker();
    bool FinishWorker();

    std::function<const StringList*()> list_;
    const AreaCodeLookup& areas_;
    NoCodeHistory noHistory_;
    const CodeHistoryLookup* history_ = &noHistory_;
    std::unique_ptr<SheetFile> file_;
    Columns columns_;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancelled_{false};
    // Rows accepted or rejected since the last check or save.
    bool unsaved_ = false;
    std::function<void(std::size_t)> saveStep_;

    QLineEdit* fileEdit_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QComboBox* nameCombo_ = nullptr;
    QListWidget* addressList_ = nullptr;
    QComboBox* codeCombo_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* filterCombo_ = nullptr;
    QLabel* counts_ = nullptr;
    ListCheckModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QListWidget* candidates_ = nullptr;
    QPushButton* acceptButton_ = nullptr;
    QPushButton* rejectButton_ = nullptr;
    QLineEdit* saveEdit_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* labelsButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
