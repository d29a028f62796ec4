#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "listupdate/UpdateTarget.h"
#include "platform/AnsiString.h"

class ComparisonModel;
class ListUpdateWorker;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QVBoxLayout;
struct CheckedAddressList;
struct CheckedList;
struct CurrentListInfo;

// The update of the postal code list: shows the current list's edition and number of records, takes
// a new list from Japan Post's site (at the address in its box, kept in the user's settings), from
// a ZIP or CSV file chosen or dropped on it, checks it and shows what it changes, and replaces the
// current list when asked (a much smaller list only once the person confirms it). Japan Post's list
// of ordinary codes (ken_all.zip, utf_ken_all.zip or the plain file) is taken the same way, and a
// download fetches it after the business list. Reading and checking run on a worker thread; a
// download shows its progress and can be cancelled. Every failure is shown in Japanese and leaves
// the data folder as it was.
class ListUpdateDialog : public QDialog {
    Q_OBJECT
public:
    // The data folder holds JIGYOSYO.CSV and about.dat.
    explicit ListUpdateDialog(UpdateTarget target, QWidget* parent = nullptr);
    ~ListUpdateDialog() override;

    // The address "日本郵便から取得" downloads from, as if typed in the address box.
    void SetDownloadUrl(const std::string& url);
    // True once the current list has been replaced.
    bool Replaced() const { return replaced_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildControls();
    void BuildSourceControls(QVBoxLayout* layout);
    void BuildChangesTable();
    void NameControls();
    void BindEvents();
    void ShowCurrentList(const CurrentListInfo& current);
    void ShowListsReplaced();
    void StartDownload();
    std::string DownloadAddress() const;
    void ChooseFile();
    void StartFile(const QString& path);
    void SetBusy(bool busy, bool downloading);
    void ShowProgress(std::uint64_t received, std::uint64_t total);
    void ShowChecked(std::shared_ptr<const CheckedList> list);
    void ShowAddressChecked(std::shared_ptr<const CheckedAddressList> list);
    void ShowFailure(const QString& message, bool cancelled);
    void ShowComparison(const CheckedList* list);
    void ShowQuestion();
    void SetStatus(const QString& text);
    void EnableReplace();
    void FocusAnswer();
    bool Offered() const;
    void ReplaceList();
    static QString DroppedList(const QDropEvent* event);

    UpdateTarget target_;
    bool busy_ = false;
    bool replaced_ = false;
    std::shared_ptr<const CheckedList> checked_;
    std::shared_ptr<const CheckedAddressList> checkedAddress_;
    // The address of the ordinary codes' list a download fetches once the business list is checked
    // (empty when the download's address gives none; none for a file), and whether that second
    // download is the job now running.
    std::optional<std::string> addressListUrl_;
    bool fetchingAddressList_ = false;
    std::unique_ptr<ListUpdateWorker> worker_;
    ComparisonModel* model_ = nullptr;

    QLabel* currentEdition_ = nullptr;
    QLabel* currentCount_ = nullptr;
    // The list of ordinary codes in use, shown once a new one is checked.
    QLabel* currentAddressList_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* address_ = nullptr;
    // The edition date of a CSV file, which carries none (a ZIP carries Japan Post's).
    QLineEdit* editionDate_ = nullptr;
    QPushButton* downloadButton_ = nullptr;
    QPushButton* fileButton_ = nullptr;
    QPushButton* pastButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* question_ = nullptr;
    QCheckBox* confirm_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
