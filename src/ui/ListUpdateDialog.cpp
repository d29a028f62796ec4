#include "ui/ListUpdateDialog.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QAccessible>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "editions/UpdateEditions.h"
#include "listupdate/AddressListImport.h"
#include "listupdate/Download.h"
#include "listupdate/ListImport.h"
#include "listupdate/ListRecord.h"
#include "listupdate/ListReplacement.h"
#include "platform/Exception.h"
#include "shell/Dialogs.h"
#include "shell/HandlerGuard.h"
#include "ui/AnsiText.h"
#include "ui/ComparisonModel.h"
#include "ui/DialogControls.h"
#include "ui/DownloadLink.h"
#include "ui/EditionHistoryDialog.h"
#include "ui/ListUpdateWorker.h"

namespace {

const QString Question = QStringLiteral("このデータで現在のデータを置き換えますか？");

const QString Hint = QStringLiteral("新しいデータを日本郵便から取得するか、日本郵便の ZIP ファイルか CSV ファイルを"
                                    "選んでください。ファイルはこの画面にドロップすることもできます。");

// The user's settings key of the download address; absent while Japan Post's own is used.
const QString AddressKey = QStringLiteral("ListUpdate/DownloadAddress");

bool Before(const EditionDate& a, const EditionDate& b) {
    return std::tie(a.Year, a.Month, a.Day) < std::tie(b.Year, b.Month, b.Day);
}

// A list older than the one in use is said plainly before the person is asked; empty otherwise.
QString OlderWarning(const CheckedList& list) {
    if (!list.Source.Date.Known() || !list.CurrentEdition.Known() || !Before(list.Source.Date, list.CurrentEdition)) {
        return {};
    }
    return QStringLiteral("選んだデータ（%1版）は現在のデータ（%2版）より古い版です。")
        .arg(QString::fromStdString(JapaneseDateText(list.Source.Date)),
             QString::fromStdString(JapaneseDateText(list.CurrentEdition)));
}

// The same records under the same edition: putting it in place would change nothing.
bool SameAsCurrent(const CheckedList& list) {
    return list.Comparison.NoChange() && list.Source.Date == list.CurrentEdition;
}

bool SameAsCurrent(const CheckedAddressList& list) {
    const AddressListChanges& c = list.Changes;
    return c.Added == 0 && c.Removed == 0 && c.Changed == 0 && c.OldCount == c.NewCount && c.OldCount > 0;
}

QString Count(std::size_t number) {
    return QLocale(QLocale::Japanese).toString(static_cast<qulonglong>(number)) + QStringLiteral("件");
}

// The list of ordinary codes a checked one would replace: the bundled sample told by its content,
// else its edition as the store keeps it, with its records.
QString AddressListInUse(const CheckedAddressList& list) {
    const QString head = QStringLiteral("地域の郵便番号のデータ：");
    if (list.CurrentRecords == 0) {
        return head + QStringLiteral("ありません（または読めません）");
    }
    const QString what = list.CurrentIsSample ? QStringLiteral("同梱の見本")
                         : list.CurrentEdition.Known()
                             ? QStringLiteral("日本郵便 ") +
                                   QString::fromStdString(JapaneseDateText(list.CurrentEdition)) + QStringLiteral("版")
                             : QStringLiteral("版は不明です");
    return head + what + QStringLiteral("（") + Count(list.CurrentRecords) + QStringLiteral("）");
}

} // namespace

ListUpdateDialog::ListUpdateDialog(UpdateTarget target, QWidget* parent)
    : QDialog(parent), target_(std::move(target)) {
    setWindowTitle(QStringLiteral("郵便番号データの更新"));
    setAcceptDrops(true);
    BuildControls();
    NameControls();
    BindEvents();
    ShowComparison(nullptr);
    SetBusy(false, false);
    worker_ = std::make_unique<ListUpdateWorker>(
        target_, this,
        ListUpdateWorker::Callbacks{
            [this](std::uint64_t received, std::uint64_t total) { ShowProgress(received, total); },
            [this](std::shared_ptr<const CheckedList> list) { Guarded([&] { ShowChecked(std::move(list)); }); },
            [this](const QString& message, bool cancelled) { ShowFailure(message, cancelled); },
            [this](const CurrentListInfo& current) { ShowCurrentList(current); },
            [this](std::shared_ptr<const CheckedAddressList> list) {
                Guarded([&] { ShowAddressChecked(std::move(list)); });
            }});
    // The current list is read on the worker's thread; until then the labels say so.
    currentEdition_->setText(QStringLiteral("データを読んでいます…"));
    currentCount_->setText(QStringLiteral("件数：数えています…"));
    worker_->ReadCurrent();
}

ListUpdateDialog::~ListUpdateDialog() {
    // The worker goes first: its job may still call back into the controls.
    worker_.reset();
}

// The list in use, where a new one comes from, and the progress of taking it.
void ListUpdateDialog::BuildSourceControls(QVBoxLayout* layout) {
    auto* currentBox = new QGroupBox(QStringLiteral("現在のデータ"), this);
    currentEdition_ = new QLabel(currentBox);
    currentCount_ = new QLabel(currentBox);
    currentAddressList_ = new QLabel(currentBox);
    currentAddressList_->hide();
    auto* currentLayout = new QVBoxLayout(currentBox);
    currentLayout->addWidget(currentEdition_);
    currentLayout->addWidget(currentCount_);
    currentLayout->addWidget(currentAddressList_);
    hint_ = new QLabel(Hint, this);
    hint_->setWordWrap(true);
    address_ = new QLineEdit(QSettings().value(AddressKey, QString::fromUtf8(Download::JapanPostAddress)).toString(),
                             this);
    address_->setPlaceholderText(QString::fromUtf8(Download::JapanPostAddress));
    downloadButton_ = NewButton(QStringLiteral("日本郵便から取得(&D)"), this, true);
    fileButton_ = NewButton(QStringLiteral("ファイルから(&F)…"), this, true);
    pastButton_ = NewButton(QStringLiteral("過去のデータを追加(&P)…"), this, true);
    editionDate_ = new QLineEdit(this);
    editionDate_->setPlaceholderText(QStringLiteral("YYYY-MM-DD（CSV ファイルのとき）"));
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    cancelButton_ = NewButton(QStringLiteral("中止(&S)"), this, true);
    layout->addWidget(currentBox);
    layout->addWidget(hint_);
    layout->addLayout(RowOf({LabelFor(QStringLiteral("取得先(&A):"), address_, this), address_}, address_));
    layout->addLayout(RowOf({downloadButton_, fileButton_, pastButton_, nullptr,
                             LabelFor(QStringLiteral("版の日付(&E):"), editionDate_, this), editionDate_}));
    layout->addLayout(RowOf({progress_, cancelButton_}, progress_));
}

// One line per record: the kind and code as wide as they need, the name, the address and the
// changes sharing the rest (a long name would leave them no room); a cut cell shows its whole text
// as a tool tip.
void ListUpdateDialog::BuildChangesTable() {
    model_ = new ComparisonModel(this);
    table_ = new QTableView(this);
    table_->setModel(model_);
    SetUpRowTable(table_);
    QHeaderView* columns = table_->horizontalHeader();
    for (int column = 0; column < 5; ++column) {
        columns->setSectionResizeMode(column, column < 2 ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
    }
}

void ListUpdateDialog::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    BuildSourceControls(layout);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    BuildChangesTable();
    question_ = new QLabel(Question, this);
    question_->setWordWrap(true);
    confirm_ = new QCheckBox(QStringLiteral("少ないことを確かめました(&K)"), this);
    replaceButton_ = NewButton(QStringLiteral("置き換える(&R)"), this, true);
    closeButton_ = NewButton(QStringLiteral("閉じる(&C)"), this, true);
    layout->addWidget(status_);
    layout->addWidget(summary_);
    layout->addWidget(table_, 1);
    // The empty room takes the question's place while it is hidden, so the buttons keep their size.
    layout->addLayout(RowOf({question_, nullptr, confirm_, replaceButton_, closeButton_}, question_));
    resize(720, 520);
}

// Every button reaches its handler through the guard; cancelling only raises the worker's flag.
void ListUpdateDialog::BindEvents() {
    connect(downloadButton_, &QPushButton::clicked, this, [this] { Guarded([this] { StartDownload(); }); });
    connect(fileButton_, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFile(); }); });
    connect(pastButton_, &QPushButton::clicked, this, [this] {
        Guarded([this] { EditionHistoryDialog::AddPastEdition(this, EditionStore::FolderFor(target_).native()); });
    });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { worker_->Cancel(); });
    connect(replaceButton_, &QPushButton::clicked, this, [this] { Guarded([this] { ReplaceList(); }); });
    connect(confirm_, &QCheckBox::toggled, this, [this] { EnableReplace(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Each control has an object name and a name for screen readers; the keyboard goes through them in reading order.
void ListUpdateDialog::NameControls() {
    // The labels have no name of their own: a screen reader reads the text they show.
    for (auto [label, name] : {std::pair{currentEdition_, "CurrentEdition"}, {currentCount_, "CurrentCount"},
                               {currentAddressList_, "CurrentAddressList"}, {hint_, "Hint"}, {status_, "Status"},
                               {summary_, "Summary"}, {question_, "Question"}}) {
        label->setObjectName(QString::fromLatin1(name));
    }
    NameAll({{address_, "DownloadAddress", "取得先のアドレス"},
             {downloadButton_, "DownloadButton", "日本郵便から取得"},
             {fileButton_, "FileButton", "ファイルから"},
             {pastButton_, "PastEditionButton", "過去のデータを追加"},
             {editionDate_, "EditionDate", "CSV ファイルの版の日付"},
             {progress_, "DownloadProgress", "取得の進み具合"},
             {cancelButton_, "CancelButton", "取得を中止"},
             {table_, "ChangesTable", "変更されるレコード"},
             {confirm_, "ConfirmSmaller", "少ないことを確かめました"},
             {replaceButton_, "ReplaceButton", "置き換える"},
             {closeButton_, "CloseButton", "閉じる"}});
    setAccessibleDescription(Hint);
    ChainTabOrder({address_, downloadButton_, fileButton_, pastButton_, editionDate_, cancelButton_, summary_, table_,
                   confirm_, replaceButton_, closeButton_});
}

void ListUpdateDialog::ShowCurrentList(const CurrentListInfo& current) {
    currentEdition_->setText(current.Edition);
    currentCount_->setText(current.Records ? QStringLiteral("件数：") + Count(*current.Records)
                                           : QStringLiteral("件数：不明（データを読めません）"));
}

void ListUpdateDialog::SetDownloadUrl(const std::string& url) {
    address_->setText(QString::fromStdString(url));
}

// The address in the box, Japan Post's when it is empty.
std::string ListUpdateDialog::DownloadAddress() const {
    const QString typed = address_->text().trimmed();
    return typed.isEmpty() ? std::string(Download::JapanPostAddress) : typed.toStdString();
}

// The address is kept in the user's settings once a download from it starts, and forgotten when it
// is Japan Post's own again, so a later program's address comes into use.
void ListUpdateDialog::StartDownload() {
    const std::string url = DownloadAddress();
    if (!Download::AddressAllowed(url)) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error,
                                      QStringLiteral("取得先には https:// で始まるアドレスを指定してください。"));
        address_->setFocus();
        return;
    }
    QSettings settings;
    if (url == Download::JapanPostAddress) {
        settings.remove(AddressKey);
    } else {
        settings.setValue(AddressKey, QString::fromStdString(url));
    }
    ShowComparison(nullptr);
    addressListUrl_ = Download::AddressListAddress(url);
    SetBusy(true, true);
    SetStatus(QStringLiteral("日本郵便から取得しています…"));
    worker_->Download(url);
}

void ListUpdateDialog::ChooseFile() {
    const QString path = Dialogs::Current().OpenFileName(
        this, QStringLiteral("郵便番号データのファイル"),
        QStringLiteral("郵便番号データ (*.zip *.ZIP *.csv *.CSV);;すべてのファイル (*)"));
    if (!path.isEmpty()) {
        StartFile(path);
    }
}

// A date typed is a day of the calendar in YYYY-MM-DD, or the file is not read.
void ListUpdateDialog::StartFile(const QString& path) {
    const QString typed = editionDate_->text().trimmed();
    const std::optional<EditionDate> stated = typed.isEmpty() ? EditionDate() : ParseDateText(typed.toStdString());
    if (!stated) {
        Dialogs::Current().MessageDlg(
            this, Dialogs::Kind::Error,
            QStringLiteral("版の日付は YYYY-MM-DD の形で、暦にある日を入れてください（例: 2026-02-25）。"));
        editionDate_->setFocus();
        return;
    }
    ShowComparison(nullptr);
    addressListUrl_.reset();
    SetBusy(true, false);
    SetStatus(QStringLiteral("%1 を確かめています…").arg(QFileInfo(path).fileName()));
    worker_->CheckFile(path, *stated);
}

// While a job runs only the cancel button and the close button work.
void ListUpdateDialog::SetBusy(bool busy, bool downloading) {
    busy_ = busy;
    downloadButton_->setEnabled(!busy);
    address_->setEnabled(!busy);
    fileButton_->setEnabled(!busy);
    editionDate_->setEnabled(!busy);
    cancelButton_->setEnabled(busy);
    progress_->setEnabled(busy);
    if (busy) {
        progress_->setRange(0, 0);
    } else {
        progress_->setRange(0, 1);
        progress_->setValue(0);
    }
    EnableReplace();
    if (busy && downloading) {
        cancelButton_->setFocus();
    }
}

// In kilobytes, which an int holds for any list accepted; an unknown total shows a busy bar.
void ListUpdateDialog::ShowProgress(std::uint64_t received, std::uint64_t total) {
    if (!busy_) {
        return;
    }
    if (total > 0) {
        progress_->setRange(0, static_cast<int>(total / 1024 + 1));
        progress_->setValue(static_cast<int>(std::min(received, total) / 1024));
    }
    // The running count is shown, not announced: a screen reader hears the start and the end.
    status_->setText(QStringLiteral("日本郵便から取得しています… %1 KB").arg(received / 1024));
}

// A downloaded business list is followed by the list of ordinary codes beside it, when its address
// is known; the dialog stays busy until that one is checked too.
void ListUpdateDialog::ShowChecked(std::shared_ptr<const CheckedList> list) {
    checked_ = std::move(list);
    const std::optional<std::string> next = std::exchange(addressListUrl_, std::nullopt);
    ShowComparison(checked_.get());
    if (next && !next->empty()) {
        fetchingAddressList_ = true;
        SetStatus(QStringLiteral("地域の郵便番号のデータ（ken_all.zip）を取得しています…"));
        worker_->Download(*next);
        return;
    }
    SetBusy(false, false);
    SetStatus(
        next ? QStringLiteral("新しいデータを確かめました。地域の郵便番号のデータ（ken_all.zip）は、取得先のアドレスが "
                              "…/office/zip/jigyosyo.zip で終わらないため、取得していません。")
             : QStringLiteral("新しいデータを確かめました。"));
    FocusAnswer();
}

// 現在のデータ describes the lists a checked one would replace: the business list's lines go while
// only a list of ordinary codes is checked.
void ListUpdateDialog::ShowListsReplaced() {
    const bool addressOnly = checkedAddress_ && !checked_;
    currentEdition_->setVisible(!addressOnly);
    currentCount_->setVisible(!addressOnly);
    currentAddressList_->setText(checkedAddress_ ? AddressListInUse(*checkedAddress_) : QString());
    currentAddressList_->setVisible(checkedAddress_ != nullptr);
}

// The counts of the ordinary codes follow the business list's summary, when there is one, and its
// codes the business list's records.
void ListUpdateDialog::ShowAddressChecked(std::shared_ptr<const CheckedAddressList> list) {
    checkedAddress_ = std::move(list);
    model_->SetAddressChanges(checkedAddress_->ChangedCodes);
    ShowListsReplaced();
    fetchingAddressList_ = false;
    SetBusy(false, false);
    SetStatus(QStringLiteral("新しいデータを確かめました。"));
    QString text = summary_->text();
    if (!text.isEmpty()) {
        text += u'\n';
    }
    summary_->setText(text + QString::fromStdString(AddressListImport::Summary(checkedAddress_->Changes)));
    ShowQuestion();
    FocusAnswer();
}

// The focus goes to 置き換える only when replacing is what the person most likely wants: not for a
// list older than the one in use, nor for one that changes nothing.
void ListUpdateDialog::FocusAnswer() {
    const bool older = checked_ && !OlderWarning(*checked_).isEmpty();
    if (older || !Offered()) {
        closeButton_->setFocus();
    } else {
        replaceButton_->setFocus();
    }
}

// True when a checked list would change something once put in place.
bool ListUpdateDialog::Offered() const {
    return (checked_ && !SameAsCurrent(*checked_)) || (checkedAddress_ && !SameAsCurrent(*checkedAddress_));
}

// A failed or cancelled second download keeps the business list checked before it, ready to be put in place.
void ListUpdateDialog::ShowFailure(const QString& message, bool cancelled) {
    const bool keptBusinessList = std::exchange(fetchingAddressList_, false) && checked_;
    addressListUrl_.reset();
    SetBusy(false, false);
    const QString text = keptBusinessList ? message + u'\n' +
                                                QStringLiteral("地域の郵便番号のデータ（ken_all.zip）は取得できませんでした。"
                                                               "事業所の郵便番号のデータは置き換えることができます。")
                                          : message;
    SetStatus(text);
    if (!cancelled) {
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error, text);
    }
    if (keptBusinessList) {
        replaceButton_->setFocus();
    } else {
        downloadButton_->setFocus();
    }
}

// The counts of each kind of change and the records themselves; nothing without a list.
void ListUpdateDialog::ShowComparison(const CheckedList* list) {
    if (!list) {
        checked_.reset();
        checkedAddress_.reset();
    }
    model_->SetComparison(list ? &list->Comparison : nullptr);
    if (!list) {
        model_->SetAddressChanges({});
    }
    ShowListsReplaced();
    ShowQuestion();
    if (!list) {
        summary_->clear();
        return;
    }
    const ListComparison& c = list->Comparison;
    QString text = QStringLiteral("新しい") + FromAnsi(list->DataLine()) + u'\n';
    if (c.NoChange()) {
        text += QStringLiteral("現在のデータと同じ内容です。");
    } else {
        text += QStringLiteral("追加 %1　削除 %2　変更 %3　番号の変更 %4　変わらない %5")
                    .arg(Count(c.Added.size()), Count(c.Removed.size()), Count(c.Changed.size()), Count(c.Moved.size()),
                         Count(c.Unchanged));
    }
    summary_->setText(text);
}

// A much smaller list, of either kind, is said plainly, and replaced only once the person ticks the
// box; an older list is said plainly too.
void ListUpdateDialog::ShowQuestion() {
    QStringList warnings;
    if (checked_) {
        warnings << QString::fromStdString(checked_->ShrinkWarning());
    }
    if (checkedAddress_) {
        const std::string warning = checkedAddress_->ShrinkWarning();
        warnings << (warning.empty() ? QString()
                                     : QStringLiteral("地域の郵便番号：") + QString::fromStdString(warning));
    }
    warnings.removeAll(QString());
    const QString warning = warnings.join(u'\n');
    QStringList said{checked_ ? OlderWarning(*checked_) : QString(), warning};
    said.removeAll(QString());
    if (!Offered()) {
        question_->setText(QStringLiteral("現在のデータと同じ版・同じ内容です。置き換えるものはありません。"));
    } else {
        question_->setText(said.isEmpty() ? Question
                                          : said.join(u'\n') + u'\n' + QStringLiteral("それでも、") + Question);
    }
    question_->setVisible(checked_ || checkedAddress_);
    confirm_->setChecked(false);
    confirm_->setVisible(!warning.isEmpty());
    EnableReplace();
}

// Status changes are announced to screen readers, which read the label's text as its name.
void ListUpdateDialog::SetStatus(const QString& text) {
    status_->setText(text);
    QAccessibleEvent event(status_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void ListUpdateDialog::EnableReplace() {
    replaceButton_->setEnabled(Offered() && !busy_ && (confirm_->isHidden() || confirm_->isChecked()));
}

// A failed replacement leaves the current list in place, and the dialog open to try again.
void ListUpdateDialog::ReplaceList() {
    if (!replaceButton_->isEnabled()) {
        return;
    }
    // A list whose content is in use already is left as it is, with the copy kept of the one before it.
    if ((!checked_ || checked_->SameContent) && (!checkedAddress_ || checkedAddress_->SameContent)) {
        QString text = QString::fromUtf8(ListImport::SameContentText);
        for (const ListSource* list :
             {checked_ ? &checked_->Source : nullptr, checkedAddress_ ? &checkedAddress_->Source : nullptr}) {
            if (const std::string kept = list ? UpdateEditions::KeepUnreplaced(target_, *list) : ""; !kept.empty()) {
                text += u'\n' + QString::fromStdString(kept);
            }
        }
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information, text);
        accept();
        return;
    }
    if (checked_ && !checked_->SameContent) {
        try {
            ListImport::Replace(*checked_, target_);
        } catch (const Exception& error) {
            Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error, QString::fromStdString(error.Message()));
            return;
        }
        replaced_ = true;
        if (const std::string kept = UpdateEditions::Keep(target_, checked_->Source, checked_->CurrentEdition);
            !kept.empty()) {
            Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information, QString::fromStdString(kept));
        }
    }
    // The list of ordinary codes goes second: its failure leaves the business list as just replaced.
    if (checkedAddress_ && !checkedAddress_->SameContent) {
        try {
            const std::string keptName = AddressListImport::Replace(*checkedAddress_, target_);
            if (const std::string kept = UpdateEditions::KeepAddressList(target_, checkedAddress_->Source, keptName);
                !kept.empty()) {
                Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information, QString::fromStdString(kept));
            }
        } catch (const Exception& error) {
            QString text = QString::fromStdString(error.Message());
            if (replaced_) {
                text += u'\n' + QStringLiteral("事業所の郵便番号のデータは置き換えました。");
            }
            Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error, text);
            if (!replaced_) {
                return;
            }
        }
        replaced_ = true;
    }
    accept();
}

// The local ZIP or CSV file of a drag, alone; empty for anything else.
QString ListUpdateDialog::DroppedList(const QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile()) {
        return {};
    }
    const QString path = data->urls().front().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"zip" || suffix == u"csv" ? path : QString();
}

void ListUpdateDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && !DroppedList(event).isEmpty()) {
        event->acceptProposedAction();
    }
}

void ListUpdateDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (!busy_ && !DroppedList(event).isEmpty()) {
        event->acceptProposedAction();
    }
}

void ListUpdateDialog::dropEvent(QDropEvent* event) {
    const QString path = DroppedList(event);
    if (busy_ || path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    Guarded([this, &path] { StartFile(path); });
}
