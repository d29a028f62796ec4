#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "addresses/AddressBook.h"
#include "search/SearchResult.h"
#include "ui/EstablishmentTableModel.h"

class EstablishmentIndex;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class StringList;

// The search for establishments by words of their name, reading or address, or by code: a search
// box whose results follow the typing, a prefecture choice, the result table and its count. Enter
// in the box moves to the table; Ctrl+C and the context menu (Menu key or Shift+F10) copy the
// selected rows as tab-separated text or as address labels, and the menu sorts the rows by a
// column as a header click does. The name and address columns take the window's spare width. Not
// modal.
//
// A kind choice (すべて / 事業所 / 地域) adds the ordinary places of the list of area codes or keeps
// to one list; an address typed whole shows its area code first. The address book is opened when
// first needed; without one the dialog finds establishments only and says so on the count line.
//
// A check box adds the establishments gone from the list: those of an older edition kept beside the
// list that are neither in the last edition nor in the loaded list, found by their records in the
// last edition they were in and shown after the others, marked 廃止 with that edition's date.
//
// The search data is built from the loaded list when first needed and holds its own copy of what it
// reads; after the list is replaced, DropIndex() makes the dialog build it afresh from the list the
// source then gives.
class EstablishmentSearchDialog : public QDialog {
    Q_OBJECT
public:
    // `source` gives the loaded list, or null while there is none.
    // `openAddressBook` opens the list of area codes, or gives null when there is none; it is
    // called once, at the first search that includes places. Without it the dialog searches the
    // establishments alone and says nothing of places.
    explicit EstablishmentSearchDialog(std::function<const StringList*()> source, QWidget* parent = nullptr,
                                       std::function<std::unique_ptr<AddressBook>()> openAddressBook = {});
    ~EstablishmentSearchDialog() override;

    // The list of area codes beside the business list of the program folder given (as the window's
    // list is found), through its index kept on disk; null when there is none.
    static std::unique_ptr<AddressBook> OpenAddressBookFor(const std::string& appDir);

    // Forgets the search data, the list of area codes and the rows shown from them, after the lists
    // have been replaced. An open dialog builds it again and repeats its search once the current
    // event is handled.
    void DropIndex();
    // The folder of the editions kept (as EditionStore::FolderFor gives it), for the gone
    // establishments and the history; by default the one beside the program's list.
    void SetEditionFolder(std::string folder);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetUpControls();
    void SetUpTable();
    void LayOut(QPushButton* closeButton);
    void SetUpActions();
    void BindEvents();

    bool EnsureIndex();
    const AddressBook* EnsureAddressBook();
    QString CountText(std::size_t total, bool placesMissing) const;
    std::string EditionFolder() const;
    bool EnsureGone();
    std::vector<EstablishmentTableModel::Cells> GoneRows(const std::string& words, const SearchOptions& options);
    void FillPrefectures();
    void Rebuild();
    void RunSearch();
    void MoveToResults();
    QList<int> SelectedRows() const;
    void UpdateCopyActions();
    void AddSortActions();
    void SortBy(int column);
    void OpenResultMenu(const QPoint& at);
    void CopyRows();
    void CopyAddressLabels();
    void ShowHistory();
    void MakeLabels();

    std::function<const StringList*()> source_;
    std::shared_ptr<const EstablishmentIndex> index_;
    bool rebuildPending_ = false;
    std::function<std::unique_ptr<AddressBook>()> openAddressBook_;
    std::unique_ptr<AddressBook> addressBook_;
    bool addressBookTried_ = false;
    std::string editionFolder_;
    // The search over the gone establishments' records and the date of the last edition of each record.
    std::shared_ptr<const EstablishmentIndex> goneIndex_;
    std::vector<std::array<int, 3>> goneDates_;
    bool goneTried_ = false;
    QString goneProblem_;

    QLineEdit* wordsEdit_ = nullptr;
    QComboBox* prefectureBox_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QCheckBox* goneBox_ = nullptr;
    QTableView* resultView_ = nullptr;
    QLabel* countLabel_ = nullptr;
    EstablishmentTableModel* model_ = nullptr;
    QAction* copyRows_ = nullptr;
    QAction* copyLabels_ = nullptr;
    QAction* showHistory_ = nullptr;
    QAction* openMenu_ = nullptr;
    QAction* makeLabels_ = nullptr;
    QMenu* resultMenu_ = nullptr;
};
