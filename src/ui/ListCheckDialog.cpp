/*
 * Opens a customer list, checks the postal code of its rows on a worker thread, takes the person's
 * decisions on the suggestions, and saves the result or makes labels from it. OpenFile fills file_
 * and the column choices, Run hands both to the worker, and ShowChecked puts the returned rows
 * into the model that Decide, Save and MakeLabels work on. Checking and saving share worker_, the
 * cancelled_ flag and the progress bar, so one must end before the other starts. Workers touch no
 * control: they post queued calls to the dialog. The model is given a pointer to the file's table,
 * so it is emptied before the file is replaced.
 */
#include "ui/ListCheckDialog.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include "labels/AddressBookSplit.h"
#include "labels/TownAreaSplit.h"
#include "listcheck/EstablishmentMatcher.h"
#include "platform/Exception.h"
#include "sheets/SheetFile.h"
#include "shell/Dialogs.h"
#include "shell/HandlerGuard.h"
#include "ui/DialogControls.h"
#include "ui/LabelDialog.h"
#include "ui/ListCheckModel.h"

namespace {

// Serves both as the text at the top of the window and as the dialog's description for screen
// readers.
const QString Hint = QStringLiteral(
    "顧客リスト（CSV または Excel の .xlsx）を開くか、ここにドロップしてください。列を確かめて「確認する」を押すと、"
    "各行の郵便番号を事業所の個別番号と地域の番号で確かめます。");

// Save compares the filter the dialog hands back with these strings to pick an extension, so the
// same constants have to be offered there.
const QString CsvFilter = QStringLiteral("CSV (*.csv)");
const QString ExcelFilter = QStringLiteral("Excel (*.xlsx)");

// The length is passed along, as a string_view need not end in a zero byte.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The statuses in the order the filter lists them after 要確認 and すべて.
constexpr RowAnswer::Status Statuses[] = {RowAnswer::Status::Unknown,   RowAnswer::Status::Changed,
                                          RowAnswer::Status::Abolished, RowAnswer::Status::Individual,
                                          RowAnswer::Status::Area,      RowAnswer::Status::Ok};

// Short columns as wide as their contents; name, address and reasons share the rest, their full
// text in the tool tip.
void SizeColumns(QHeaderView* header) {
    for (int column = 0; column < ListCheckModel::ColumnCount; ++column) {
        const bool wide =
            column == ListCheckModel::Name || column == ListCheckModel::Address || column == ListCheckModel::Reasons;
        header->setSectionResizeMode(column, wide ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
}

} // namespace

// The list comes as a function, so each run asks for it anew and can find it not loaded. Signals
// are connected after the controls are filled, which keeps the first filter entry from triggering
// a handler during construction. SetBusy comes last because it reads the model and sets most of
// the controls.
ListCheckDialog::ListCheckDialog(std::function<const StringList*()> list, const AreaCodeLookup& areas, QWidget* parent)
    : QDialog(parent), list_(std::move(list)), areas_(areas) {
    setWindowTitle(QStringLiteral("顧客リストの郵便番号を確認"));
    setAcceptDrops(true);
    BuildControls();
    NameControls();
    BindEvents();
    SetBusy(false);
}

// The worker uses this object and the file it owns, so it has to end before the members are
// destroyed.
ListCheckDialog::~ListCheckDialog() { StopWorker(); }

// The file and its columns, the check's progress and its status, top to bottom.
void ListCheckDialog::BuildSourceControls(QVBoxLayout* layout) {
    auto* hint = new QLabel(Hint, this);
    hint->setWordWrap(true);
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setReadOnly(true);
    openButton_ = NewButton(QStringLiteral("ファイルを開く(&O)…"), this);
    nameCombo_ = new QComboBox(this);
    addressList_ = new QListWidget(this);
    addressList_->setMaximumHeight(90);
    codeCombo_ = new QComboBox(this);
    auto* columnsForm = new QFormLayout;
    columnsForm->addRow(QStringLiteral("名前の列(&N):"), nameCombo_);
    columnsForm->addRow(QStringLiteral("住所の列(&A):"), addressList_);
    columnsForm->addRow(QStringLiteral("郵便番号の列(&Z):"), codeCombo_);
    runButton_ = NewButton(QStringLiteral("確認する(&R)"), this);
    progress_ = new QProgressBar(this);
    ResetProgress();
    cancelButton_ = NewButton(QStringLiteral("中止(&T)"), this);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    layout->addWidget(hint);
    layout->addLayout(RowOf({fileEdit_, openButton_}, fileEdit_));
    layout->addLayout(columnsForm);
    layout->addLayout(RowOf({runButton_, progress_, cancelButton_}, progress_));
    layout->addWidget(status_);
}

// The filter and the counts, the checked rows, and a row's candidates with the decisions on it.
void ListCheckDialog::BuildRowControls(QVBoxLayout* layout) {
    filterCombo_ = new QComboBox(this);
    // The position of an entry is its meaning: 0 is the rows to look at, 1 is all rows, and from 2
    // on the statuses follow in the order of Statuses. ApplyFilter relies on this. The threshold
    // in the caption comes from the constant, so the two cannot drift apart.
    filterCombo_->addItem(QStringLiteral("要確認（正しい以外と確度%1未満）").arg(RowAnswer::AutomaticAccept));
    filterCombo_->addItem(QStringLiteral("すべて"));
    for (const RowAnswer::Status status : Statuses) {
        filterCombo_->addItem(Text(RowAnswer::StatusLabel(status)));
    }
    counts_ = new QLabel(this);
    counts_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    model_ = new ListCheckModel(this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    SetUpRowTable(table_);
    // Set after SetUpRowTable, so it holds whatever mode that helper chooses. The candidates and
    // the two decision buttons work on one current row.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    SizeColumns(table_->horizontalHeader());
    candidates_ = new QListWidget(this);
    candidates_->setMaximumHeight(90);
    acceptButton_ = NewButton(QStringLiteral("提案を採用(&Y)"), this);
    rejectButton_ = NewButton(QStringLiteral("提案を却下(&J)"), this);
    layout->addLayout(RowOf({LabelFor(QStringLiteral("表示(&F):"), filterCombo_, this), filterCombo_, counts_}, counts_));
    layout->addWidget(table_, 1);
    layout->addLayout(
        RowOf({LabelFor(QStringLiteral("候補(&K):"), candidates_, this), nullptr, acceptButton_, rejectButton_}));
    layout->addWidget(candidates_);
}

void ListCheckDialog::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    BuildSourceControls(layout);
    BuildRowControls(layout);
    saveEdit_ = new QLineEdit(this);
    saveEdit_->setReadOnly(true);
    saveEdit_->setPlaceholderText(QStringLiteral("（まだ保存していません）"));
    saveButton_ = NewButton(QStringLiteral("保存(&S)…"), this);
    labelsButton_ = NewButton(QStringLiteral("宛名ラベルを作成(&L)…"), this);
    closeButton_ = NewButton(QStringLiteral("閉じる(&C)"), this);
    layout->addLayout(RowOf({LabelFor(QStringLiteral("保存先(&P):"), saveEdit_, this), saveEdit_, saveButton_,
                             labelsButton_, closeButton_},
                            saveEdit_));
    resize(900, 640);
}

// Each control has an object name and a name for screen readers; the keyboard goes through them in reading order.
void ListCheckDialog::NameControls() {
    NameAll({{fileEdit_, "FileEdit", "顧客リストのファイル"},
             {openButton_, "OpenButton", "ファイルを開く"},
             {nameCombo_, "NameColumn", "名前の列"},
             {addressList_, "AddressColumns", "住所の列"},
             {codeCombo_, "CodeColumn", "郵便番号の列"},
             {runButton_, "RunButton", "確認する"},
             {progress_, "CheckProgress", "確認または保存の進み具合"},
             {cancelButton_, "CancelButton", "確認または保存を中止"},
             {status_, "Status", "状態"},
             {filterCombo_, "Filter", "表示する行"},
             {counts_, "Counts", "判定ごとの件数"},
             {table_, "RowsTable", "確認した行"},
             {candidates_, "Candidates", "選んだ行の候補"},
             {acceptButton_, "AcceptButton", "提案を採用"},
             {rejectButton_, "RejectButton", "提案を却下"},
             {saveEdit_, "SaveEdit", "保存先のファイル"},
             {saveButton_, "SaveButton", "保存"},
             {labelsButton_, "LabelsButton", "宛名ラベルを作成"},
             {closeButton_, "CloseButton", "閉じる"}});
    setAccessibleDescription(Hint);
    ChainTabOrder({openButton_, nameCombo_, addressList_, codeCombo_, runButton_, cancelButton_, filterCombo_, table_,
                   candidates_, acceptButton_, rejectButton_, saveEdit_, saveButton_, labelsButton_, closeButton_});
}

// Every control reaches its handler through the guard; cancelling only raises the worker's flag.
void ListCheckDialog::BindEvents() {
    connect(openButton_, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFile(); }); });
    connect(runButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Run(); }); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(filterCombo_, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ApplyFilter(); }); });
    // setModel gives the view a new selection model, so this connection has to come after it and
    // would have to be made again if the table got another model.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { ShowCandidates(); }); });
    // A reset clears the current row without a currentRowChanged signal, so the candidates of the
    // old row would stay on screen without this.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { Guarded([this] { ShowCandidates(); }); });
    // Entering 候補 makes its current candidate the chosen one, as an arrow key would.
    connect(candidates_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, for which there is no item.
        if (row >= 0) {
            candidates_->item(row)->setSelected(true);
        }
    });
    connect(acceptButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Decide(true); }); });
    connect(rejectButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Decide(false); }); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Save(); }); });
    connect(labelsButton_, &QPushButton::clicked, this, [this] { Guarded([this] { MakeLabels(); }); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void ListCheckDialog::ChooseFile() {
    const QString path = Dialogs::Current().OpenFileName(
        this, QStringLiteral("顧客リスト"),
        QStringLiteral("顧客リスト (*.csv *.CSV *.xlsx *.XLSX *.txt);;すべてのファイル (*)"));
    if (!path.isEmpty()) {
        OpenFile(path);
    }
}

void ListCheckDialog::OpenFile(const QString& path) {
    // A dropped file arrives here without passing the open button, so a running worker is checked
    // for again: it reads the file that would be replaced.
    if (Running()) {
        return;
    }
    try {
        // The new file is read into a local first, so a failed read leaves the old file, its rows
        // and its columns as they were. The model is emptied before the assignment destroys the
        // table it points to.
        auto file = std::make_unique<SheetFile>(SheetFile::Read(path.toStdString(), {}));
        model_->Reset(nullptr, {}, {});
        file_ = std::move(file);
    } catch (const Exception& error) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error, QString::fromStdString(error.Message()));
        return;
    }
    fileEdit_->setText(path);
    saveEdit_->clear();
    unsaved_ = false;
    ShowSpokenText(counts_, {});
    ResetProgress();
    // When no columns are recognised, a default Columns is shown and the person chooses them.
    columns_ = Columns::Detect(file_->Rows()).value_or(Columns{});
    ShowColumns();
    // Rows up to and including the header are not counted: 101 rows with the header in row 0 give
    // 100, and with the header in row 2 give 98. The comparison keeps the unsigned subtraction
    // from wrapping when the table has no row at the header's index.
    ShowSpokenText(status_, QStringLiteral("%1 行を読み込みました。列を確かめて「確認する」を押してください。")
                                .arg(file_->Rows().RowCount() > columns_.HeaderRow
                                         ? file_->Rows().RowCount() - columns_.HeaderRow - 1
                                         : 0));
    SetBusy(false);
}

// The header row's cells as choices; the detected columns chosen.
void ListCheckDialog::ShowColumns() {
    nameCombo_->clear();
    codeCombo_->clear();
    addressList_->clear();
    // The combo boxes have （なし） at index 0, so column n is at index n + 1. The address list has no
    // such entry, and its row is the column itself.
    nameCombo_->addItem(QStringLiteral("（なし）"));
    codeCombo_->addItem(QStringLiteral("（なし）"));
    const Table& rows = file_->Rows();
    const std::size_t header = columns_.HeaderRow;
    for (std::size_t column = 0; column < rows.ColumnCount(); ++column) {
        // People see columns counted from 1, so column 0 with the header 氏名 reads "1: 氏名". The
        // header text is inserted last, so a percent sign and digit in it are not taken for a
        // placeholder.
        const QString name = QStringLiteral("%1: %2").arg(column + 1).arg(Text(rows.Cell(header, column)));
        nameCombo_->addItem(name);
        codeCombo_->addItem(name);
        auto* item = new QListWidgetItem(name, addressList_);
        // An address can be spread over several columns, so these are ticked rather than picked
        // from a combo box.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        const bool address = std::find(columns_.Address.begin(), columns_.Address.end(), column) != columns_.Address.end();
        item->setCheckState(address ? Qt::Checked : Qt::Unchecked);
    }
    nameCombo_->setCurrentIndex(columns_.Name ? static_cast<int>(*columns_.Name) + 1 : 0);
    codeCombo_->setCurrentIndex(columns_.Code ? static_cast<int>(*columns_.Code) + 1 : 0);
}

// The reverse of ShowColumns: index 3 in a combo box is column 2, and index 0 leaves the column
// unset. The header row is carried over from the detection, as no control changes it. Address
// columns come out in ascending order, whatever order the detection gave them.
Columns ListCheckDialog::ChosenColumns() const {
    Columns columns;
    columns.HeaderRow = columns_.HeaderRow;
    if (nameCombo_->currentIndex() > 0) {
        columns.Name = static_cast<std::size_t>(nameCombo_->currentIndex() - 1);
    }
    if (codeCombo_->currentIndex() > 0) {
        columns.Code = static_cast<std::size_t>(codeCombo_->currentIndex() - 1);
    }
    for (int row = 0; row < addressList_->count(); ++row) {
        if (addressList_->item(row)->checkState() == Qt::Checked) {
            columns.Address.push_back(static_cast<std::size_t>(row));
        }
    }
    return columns;
}

// The check runs on a thread of its own; it reports through queued calls, which Qt drops once
// the dialog is gone, and the dialog waits for it before it goes.
void ListCheckDialog::Run() {
    const StringList* list = list_();
    if (!file_ || Running()) {
        return;
    }
    // Asked before the columns are looked at, since no choice of columns helps while there is no
    // list.
    if (list == nullptr) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error,
                                      QStringLiteral("事業所の郵便番号データが読み込まれていません。"));
        return;
    }
    const Columns columns = ChosenColumns();
    if (columns.Address.empty()) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error,
                                      QStringLiteral("住所の列を一つ以上選んでください。"));
        return;
    }
    // Kept for ShowChecked and StartSave, so they use the columns of this check.
    columns_ = columns;
    model_->Reset(nullptr, {}, {});
    unsaved_ = false;
    ShowSpokenText(counts_, {});
    ResetProgress();
    // The flag is still raised after an earlier check, because ShowChecked ends through
    // StopWorker, which raises it. Without this line the next check would stop at its first
    // progress report.
    cancelled_ = false;
    // The worker gets pointers, not copies. The table stays valid because OpenFile refuses while a
    // worker runs and the destructor waits for it. The history is dereferenced on the worker, so
    // history_ has to be set before a check starts.
    const Table* table = &file_->Rows();
    const AreaCodeLookup* areas = &areas_;
    const CodeHistoryLookup* history = history_;
    worker_ = QThread::create([this, list, table, columns, areas, history] {
        try {
            // The matcher is built on the worker, so the window stays responsive meanwhile and a
            // failure in building it is reported like one in the check.
            const EstablishmentMatcher establishments(*list);
            ListChecker checker(establishments, *areas, *history);
            auto rows = ListCheck::Run(*table, columns, checker, [this](std::size_t done, std::size_t total) {
                // The counts are captured by value, since the worker goes on before the window
                // gets to show them.
                QMetaObject::invokeMethod(this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
                return !cancelled_;
            });
            // Read once after the check has ended and sent along with the rows. A cancel raised
            // after the last progress report but before this line still counts; a later one comes
            // too late.
            const bool cancelled = cancelled_;
            // The lambda is mutable so that the rows can be moved out of it rather than copied.
            QMetaObject::invokeMethod(
                this, [this, rows = std::move(rows), cancelled]() mutable { ShowChecked(std::move(rows), cancelled); },
                Qt::QueuedConnection);
        } catch (const std::exception& error) {
            // An exception must not leave the thread's function. The text is copied because the
            // error object is gone by the time the window shows it.
            const QString message = QString::fromUtf8(error.what());
            QMetaObject::invokeMethod(this, [this, message] { ShowFailure(message); }, Qt::QueuedConnection);
        }
    });
    SetBusy(true);
    ShowSpokenText(status_, QStringLiteral("確認しています…"));
    worker_->start();
}

// Does nothing without a worker, so it can be called at any end. The wait blocks the window until
// the worker returns, and it cannot deadlock on the reports, as those are queued and the worker
// does not wait for them. cancelled_ is left raised.
void ListCheckDialog::StopWorker() {
    if (worker_ != nullptr) {
        cancelled_ = true;
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
}

// Waits for the worker that has just reported its end. False when it was stopped already (the
// dialog was closed), so its report is no longer wanted.
bool ListCheckDialog::FinishWorker() {
    // Unlike StopWorker, this leaves cancelled_ alone. The wait is short, because posting the
    // report is the last thing the save does.
    if (worker_ == nullptr) {
        return false;
    }
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    return true;
}

// Only raises the worker's flag; the worker stops at its next progress report.
void ListCheckDialog::Cancel() {
    if (Running()) {
        // The controls stay in their busy state until the worker's final report arrives and its
        // handler releases them.
        cancelled_ = true;
        ShowSpokenText(status_, QStringLiteral("中止しています…"));
    }
}

void ListCheckDialog::ShowProgress(std::size_t done, std::size_t total) {
    // The bar takes int, so larger counts are held at INT_MAX: 3,000,000,000 rows would show as
    // 2,147,483,647.
    progress_->setRange(0, static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
    progress_->setValue(static_cast<int>(std::min<std::size_t>(done, INT_MAX)));
}

void ListCheckDialog::ShowChecked(std::vector<ListCheck::CheckedRow> rows, bool cancelled) {
    // The worker has already posted its result, so this just collects the thread. It raises
    // cancelled_ on the way, which is why the outcome comes as a parameter and is not read from
    // the flag here.
    StopWorker();
    // The rows checked so far are dropped, and the table stays empty as Run left it.
    if (cancelled) {
        ShowSpokenText(status_, QStringLiteral("確認を中止しました。"));
        ResetProgress();
        SetBusy(false);
        return;
    }
    ShowSpokenText(status_, areas_.Available()
                                ? QStringLiteral("%1 行を確認しました。").arg(rows.size())
                                : QStringLiteral("%1 行を確認しました。地域の郵便番号の一覧（KEN_ALL.CSV）がないため、"
                                                 "事業所以外の行は「不明」になります。")
                                      .arg(rows.size()));
    // The rows go in before the filter, the counts and SetBusy, which all read the model. The
    // table is passed by pointer and has to stay in place while the model shows it.
    model_->Reset(&file_->Rows(), columns_, std::move(rows));
    progress_->setValue(progress_->maximum());
    ApplyFilter();
    ShowCounts();
    SetBusy(false);
    table_->setFocus();
    // The filter can leave nothing to show, for example when no row needs a look.
    if (model_->rowCount() > 0) {
        table_->selectRow(0);
    }
}

void ListCheckDialog::ShowFailure(const QString& message) {
    // The thread is collected and the controls released before the message, so the window behind
    // it is already usable again when it closes.
    StopWorker();
    SetBusy(false);
    ShowSpokenText(status_, QStringLiteral("確認できませんでした。"));
    Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error, message);
}

void ListCheckDialog::ShowCounts() {
    // The counts are indexed by the enum's value but listed in the order of Statuses, so the text
    // matches the filter's entries.
    const std::vector<std::size_t> counts = model_->Counts();
    QStringList parts;
    for (const RowAnswer::Status status : Statuses) {
        parts << QStringLiteral("%1 %2").arg(Text(RowAnswer::StatusLabel(status))).arg(counts[static_cast<std::size_t>(status)]);
    }
    ShowSpokenText(counts_, parts.join(QStringLiteral("、")));
}

void ListCheckDialog::ApplyFilter() {
    // An index of -1, meaning no entry, is treated like the first one. Index 2 is Statuses[0],
    // Unknown, and index 7 is Statuses[5], Ok; a new status has to be added to that array to be
    // offered.
    const int index = filterCombo_->currentIndex();
    if (index <= 0) {
        model_->SetFilter(ListCheckModel::Filter::NeedsLook);
    } else if (index == 1) {
        model_->SetFilter(ListCheckModel::Filter::All);
    } else {
        model_->SetFilter(ListCheckModel::Filter::Status, Statuses[index - 2]);
    }
}

void ListCheckDialog::ShowCandidates() {
    candidates_->clear();
    const int row = table_->currentIndex().row();
    // Without a current row the index is -1 and the model is expected to answer null, which
    // empties the list and disables both decisions.
    const ListCheck::CheckedRow* checked = model_->RowAt(row);
    acceptButton_->setEnabled(checked != nullptr && !Running());
    rejectButton_->setEnabled(checked != nullptr && !Running());
    if (checked == nullptr) {
        return;
    }
    // Added in the order of the answer's candidates, so a row number in the list is also an index
    // into them; Decide uses it so.
    for (const RowAnswer::Candidate& candidate : checked->Answer.Candidates) {
        candidates_->addItem(QStringLiteral("%1 %2 %3 %4")
                                 .arg(Text(candidate.Code), Text(RowAnswer::KindLabel(candidate.CodeKind)),
                                      Text(candidate.Name), Text(candidate.Address)));
    }
    // This line is not a candidate. Choosing it has no effect, because Decide compares the row
    // with the number of candidates, and 0 is not below 0.
    if (candidates_->count() == 0) {
        candidates_->addItem(QStringLiteral("（候補なし）"));
    }
}

// Accepting takes the candidate chosen in 候補 when there is one, the suggestion otherwise.
void ListCheckDialog::Decide(bool accept) {
    const int row = table_->currentIndex().row();
    const ListCheck::CheckedRow* checked = model_->RowAt(row);
    if (checked == nullptr) {
        return;
    }
    // An item can be current without being selected, so both are asked. If the third of three
    // candidates is selected, the row is 2 and it is taken; with nothing selected, null is passed
    // and the suggestion is accepted.
    const int candidate = candidates_->currentRow();
    const bool chosen = candidate >= 0 && candidates_->currentItem()->isSelected() &&
                        static_cast<std::size_t>(candidate) < checked->Answer.Candidates.size();
    if (!accept) {
        model_->SetRejected(row, true);
    } else {
        model_->Accept(row, chosen ? &checked->Answer.Candidates[static_cast<std::size_t>(candidate)] : nullptr);
    }
    unsaved_ = true;
    // Moves on so that a list can be worked through with one button; on the last row the selection
    // stays.
    if (row + 1 < model_->rowCount()) {
        table_->selectRow(row + 1);
    }
}

// The checked file is saved where the person chooses, as CSV or XLSX by the name's extension (the
// chosen filter's when it has none); the list read is written over only when the person says so.
void ListCheckDialog::Save() {
    if (!file_ || Running() || model_->CheckedCount() == 0) {
        return;
    }
    const QFileInfo input(fileEdit_->text());
    const bool workbook = file_->Format().FileKind == SheetFormat::Kind::Xlsx;
    // completeBaseName drops just the last extension: 顧客.xlsx suggests 顧客_確認済み.xlsx, and
    // list.v2.csv suggests list.v2_確認済み.csv. A text file that is not a workbook is offered as CSV.
    const QString suggested = input.dir().filePath(input.completeBaseName() + QStringLiteral("_確認済み.") +
                                                   (workbook ? QStringLiteral("xlsx") : QStringLiteral("csv")));
    QString filter = workbook ? ExcelFilter : CsvFilter;
    QString path = Dialogs::Current().SaveFileName(this, QStringLiteral("確認した顧客リストを保存"), suggested,
                                                   CsvFilter + QStringLiteral(";;") + ExcelFilter, &filter);
    if (path.isEmpty()) {
        return;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A known extension wins over the filter, so a.csv stays CSV with the Excel filter chosen. Any
    // other ending is kept as part of the name: list.old becomes list.old.csv or list.old.xlsx.
    if (suffix != QStringLiteral("csv") && suffix != QStringLiteral("xlsx")) {
        path += filter == ExcelFilter ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    }
    const QFileInfo target(path);
    // Canonical paths see through links and relative parts, so another spelling of the input's
    // path is recognised. They are empty for a file that does not exist, hence the check for
    // existence first.
    const bool overInput = target.exists() && target.canonicalFilePath() == input.canonicalFilePath();
    if (overInput &&
        !Dialogs::Current().Confirm(this,
                                    QStringLiteral("読み込んだ顧客リスト %1 を確認結果で上書きします。元の内容には戻せません。"
                                                   "よろしいですか？")
                                        .arg(path),
                                    QStringLiteral("上書きの確認"))) {
        return;
    }
    StartSave(path, overInput);
}

// The answers are taken from the rows as they are now, accepted and rejected suggestions
// included; the worker writes them from that copy and the file read, which stays as it is while
// it runs (nothing that changes the rows or the file can be used until it ends). The file
// appears only once it is whole.
void ListCheckDialog::StartSave(const QString& path, bool overInput) {
    std::vector<std::size_t> codeColumns;
    if (columns_.Code) {
        codeColumns.push_back(*columns_.Code);
    }
    // Column indexes start at 0. For a file of 5 columns, 0 to 4, this is index 6, the second
    // column past the file's own.
    codeColumns.push_back(file_->Rows().ColumnCount() + 1);
    // An earlier check or save can have left the flag raised, which would stop this save at its
    // first report.
    cancelled_ = false;
    const SheetFile* file = file_.get();
    // AddedCells() is evaluated here, on the window's thread, before the worker starts; the worker
    // gets the finished copy and does not touch the model.
    worker_ = QThread::create([this, file, path, added = model_->AddedCells(), codeColumns, overInput] {
        const auto progress = [this](std::size_t done, std::size_t total) {
            QMetaObject::invokeMethod(this, [this, done, total] { ShowProgress(done, total); }, Qt::QueuedConnection);
            // When set, this is called on the worker's thread, before the flag is looked at, so a
            // cancel raised during the step takes effect at once.
            if (saveStep_) {
                saveStep_(done);
            }
            return !cancelled_;
        };
        // Declared outside the try so that both handlers can fill it and share the one report
        // below; a finished or cancelled save returns before that.
        QString failure;
        try {
            const bool written = file->WriteAnswer(path.toStdString(), added, codeColumns, overInput, progress);
            // False from WriteAnswer means the save was cancelled, so it is passed on negated.
            QMetaObject::invokeMethod(this, [this, path, written] { ShowSaved(path, !written); }, Qt::QueuedConnection);
            return;
        } catch (const Exception& error) {
            // This error's message is shown as it stands, while the text of other exceptions is
            // put into a sentence first.
            failure = QString::fromStdString(error.Message());
        } catch (const std::exception& error) {
            failure = QStringLiteral("保存中に問題が起きました（%1）。").arg(QString::fromUtf8(error.what()));
        }
        QMetaObject::invokeMethod(this, [this, failure] { ShowSaveFailure(failure); }, Qt::QueuedConnection);
    });
    SetBusy(true);
    ShowSpokenText(status_, QStringLiteral("%1 に保存しています…").arg(path));
    worker_->start();
}

void ListCheckDialog::ShowSaved(const QString& path, bool cancelled) {
    // A report may still be queued when closing the dialog has already stopped the worker; it is
    // then ignored, and no message appears.
    if (!FinishWorker()) {
        return;
    }
    SetBusy(false);
    if (cancelled) {
        ShowSpokenText(status_, QStringLiteral("保存を中止しました。保存先には何も書いていません。"));
        ResetProgress();
        return;
    }
    // Cleared here and not when the save starts, so a cancelled or failed save still makes the
    // dialog ask before it closes.
    unsaved_ = false;
    progress_->setValue(progress_->maximum());
    saveEdit_->setText(path);
    ShowSpokenText(status_, QStringLiteral("%1 に保存しました。").arg(path));
    Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information, QStringLiteral("%1 に保存しました。").arg(path));
}

void ListCheckDialog::ShowSaveFailure(const QString& message) {
    if (!FinishWorker()) {
        return;
    }
    // The rows and unsaved_ are untouched, so the save button is available again for another try.
    SetBusy(false);
    ShowSpokenText(status_, QStringLiteral("保存できませんでした。"));
    Dialogs::Current().MessageDlg(
        this, Dialogs::Kind::Error,
        message + QStringLiteral("\n確認結果はこの画面に残っています。保存先を変えてもう一度保存してください。"));
}

// Labels for every checked row, in the label window, which stays open beside this one. The address
// number starts where the list of ordinary codes says the town area ends; without it, at the first
// numeral.
void ListCheckDialog::MakeLabels() {
    // Both splitters live on the stack until the labels are made. The casts below give the two
    // branches one common base type, without which the conditional would not compile.
    const PlainTownAreaSplit plain;
    std::optional<AddressBookSplit> byBook;
    if (const AddressBook* book = areas_.Book()) {
        byBook.emplace(*book);
    }
    const bool confirmedOnly = !AllRowsForLabels();
    std::vector<LabelRecord> labels = model_->Labels(
        byBook ? static_cast<const TownAreaSplit&>(*byBook) : static_cast<const TownAreaSplit&>(plain), confirmedOnly);
    if (labels.empty()) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information,
                                      QStringLiteral("ラベルにする行がありません。行の提案を採用するか却下してください。"));
        return;
    }
    // The labels are moved into the window, so later decisions in this one do not change them. It
    // deletes itself when closed, and as a child it goes with this dialog at the latest.
    auto* dialog = new LabelDialog(std::move(labels), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// Labels are for the confirmed rows (正しい, accepted or rejected) unless the person also wants
// the rows still to be looked at; asked only when there are such rows.
bool ListCheckDialog::AllRowsForLabels() {
    // With 120 rows checked and 100 confirmed, the question names 100 and 20. With no others the
    // answer is true without asking, which comes to the same rows.
    const std::size_t confirmed = model_->ConfirmedCount();
    const std::size_t others = model_->CheckedCount() - confirmed;
    if (others == 0) {
        return true;
    }
    return Dialogs::Current().Confirm(this,
                                      QStringLiteral("宛名ラベルは確認済みの %1 行（正しい、採用・却下した行）に作ります。"
                                                     "まだ確認していない %2 行も含めますか？")
                                          .arg(confirmed)
                                          .arg(others),
                                      QStringLiteral("ラベルにする行"));
}

// Works out the state from the file and the model, so it has to be called after they change, not
// before. The filter and the table are left alone and can be used while a worker runs.
void ListCheckDialog::SetBusy(bool busy) {
    const bool loaded = file_ != nullptr;
    openButton_->setEnabled(!busy);
    nameCombo_->setEnabled(!busy && loaded);
    addressList_->setEnabled(!busy && loaded);
    codeCombo_->setEnabled(!busy && loaded);
    runButton_->setEnabled(!busy && loaded);
    cancelButton_->setEnabled(busy);
    // Accepting and rejecting need a row on display, while saving and labels go by the number of
    // checked rows.
    const bool checked = !busy && model_->rowCount() > 0;
    saveButton_->setEnabled(!busy && model_->CheckedCount() > 0);
    saveEdit_->setEnabled(!busy && loaded);
    acceptButton_->setEnabled(checked);
    rejectButton_->setEnabled(checked);
    labelsButton_->setEnabled(!busy && model_->CheckedCount() > 0);
}

void ListCheckDialog::ResetProgress() {
    // A range of 0 to 0 would turn the bar into a moving busy indicator, so an idle bar gets 0 to
    // 1.
    progress_->setRange(0, 1);
    progress_->setValue(0);
}

void ListCheckDialog::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Exactly one local file is taken; a web link or several files are refused while still being
    // dragged.
    if (!Running() && urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void ListCheckDialog::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Looks at the data again but not at the worker, since OpenFile returns by itself while one
    // runs.
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
        Guarded([&] { OpenFile(urls.front().toLocalFile()); });
    }
}

// Closing asks first when accepted or rejected rows have not been saved, then stops a running check
// or save and waits for it.
void ListCheckDialog::reject() {
    // The close button, Escape and the window's own close all end up here. The question comes
    // before the worker is stopped, so answering no leaves a running save undisturbed.
    if (unsaved_ &&
        !Dialogs::Current().Confirm(this,
                                    QStringLiteral("採用・却下した行をまだ保存していません。"
                                                   "保存せずに閉じると、その判断は失われます。閉じますか？"),
                                    QStringLiteral("未保存の確認結果"))) {
        return;
    }
    StopWorker();
    QDialog::reject();
}
