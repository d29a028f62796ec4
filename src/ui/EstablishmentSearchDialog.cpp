/*
 * Searches establishments and area codes while the person types, and offers the rows for copying,
 * history and labels. A change to the words or the filters leads to RunSearch, which builds what
 * it needs on first use through EnsureIndex, EnsureAddressBook and EnsureGone and hands the hits
 * to model_. Those caches stay until DropIndex empties them and, for a visible window, schedules
 * one Rebuild. The table's commands read their rows back from model_ by row number.
 */
#include "ui/EstablishmentSearchDialog.h"

#include <algorithm>
#include <unordered_set>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "addresses/AddressBook.h"
#include "datastore/AddressListLocation.h"
#include "datastore/DataLocation.h"
#include "datastore/SearchProgram.h"
#include "editions/EditionStore.h"
#include "labels/TownAreaSplit.h"
#include "platform/Exception.h"
#include "search/BothListsSearch.h"
#include "search/EstablishmentIndex.h"
#include "search/PlaceSearch.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/HandlerGuard.h"
#include "ui/AccessibleControls.h"
#include "ui/DialogControls.h"
#include "ui/EditionHistoryDialog.h"
#include "ui/EstablishmentTableModel.h"
#include "ui/LabelDialog.h"
#include "ui/ProgramIcon.h"

namespace {

const QString AllPrefectures = QStringLiteral("すべて");
const QString NoAreaListText = QStringLiteral(
    "（住所の郵便番号データ KEN_ALL.CSV がないため、地域は探していません。data フォルダに置くと探せます）");
const QString OnlyLegalFormsText = QStringLiteral(
    "「株式会社」などの法人の種類は名前から除いて探すため、それだけでは見つかりません。名前の語句も入れてください。");

} // namespace

EstablishmentSearchDialog::EstablishmentSearchDialog(std::function<const StringList*()> source, QWidget* parent,
                                                     std::function<std::unique_ptr<AddressBook>()> openAddressBook)
    : QDialog(parent), source_(std::move(source)), openAddressBook_(std::move(openAddressBook)) {
    // Before the controls exist: Qt keeps the accessibility interface it makes for a control first.
    InstallAccessibleControls();
    // The order matters: the actions are attached to resultView_ and read its selection model, and
    // BindEvents connects controls and actions that must both exist.
    SetUpControls();
    SetUpActions();
    BindEvents();
}

EstablishmentSearchDialog::~EstablishmentSearchDialog() = default;

std::unique_ptr<AddressBook> EstablishmentSearchDialog::OpenAddressBookFor(const std::string& appDir) {
    const DataLocation location = DataLocation::ForProgramFolder(appDir);
    const std::string list = AddressListPath(location);
    // No path means there is no list of area codes, and null says so. RunSearch then searches the
    // establishments alone and adds NoAreaListText to the count where places were wanted.
    if (list.empty()) {
        return nullptr;
    }
    return std::make_unique<AddressBook>(AddressBook::Open(list, AddressIndexFolder(location)));
}

void EstablishmentSearchDialog::SetUpControls() {
    setObjectName(QStringLiteral("EstablishmentSearchDialog"));
    setWindowTitle(QStringLiteral("事業所名・住所で探す"));
    setWindowIcon(ProgramIcon());
    // Set before the controls are made, because the table's row height and the width of the last
    // column are measured from the font.
    setFont(Application::WindowFont());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setModal(false);

    wordsEdit_ = new QLineEdit(this);
    wordsEdit_->setObjectName(QStringLiteral("WordsEdit"));
    wordsEdit_->setPlaceholderText(QStringLiteral("事業所名・読み・住所・郵便番号（空白で区切って複数）"));
    wordsEdit_->setAccessibleDescription(wordsEdit_->placeholderText());
    wordsEdit_->setClearButtonEnabled(true);
    // The clear button exists only once setClearButtonEnabled has made it, so the loop must come
    // after that call. It has no text of its own, hence the tooltip and the name.
    for (QToolButton* clear : wordsEdit_->findChildren<QToolButton*>()) {
        clear->setToolTip(QStringLiteral("検索語を消去"));
        clear->setAccessibleName(clear->toolTip());
    }
    prefectureBox_ = new QComboBox(this);
    prefectureBox_->setObjectName(QStringLiteral("PrefectureBox"));
    prefectureBox_->addItem(AllPrefectures);
    // Some styles open a list as a menu and then ignore setMaxVisibleItems. This turns that form
    // off, so the limit of 20 rows holds.
    prefectureBox_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    prefectureBox_->setMaxVisibleItems(20);
    kindBox_ = new QComboBox(this);
    kindBox_->setObjectName(QStringLiteral("KindBox"));
    // In the order of SearchKind.
    kindBox_->addItems({QStringLiteral("すべて"), QStringLiteral("事業所"), QStringLiteral("地域")});
    goneBox_ = new QCheckBox(QStringLiteral("廃止された事業所も表示(&G)"), this);
    goneBox_->setObjectName(QStringLiteral("GoneBox"));
    goneBox_->setAccessibleName(QStringLiteral("廃止された事業所も表示"));
    goneBox_->setToolTip(
        QStringLiteral("記録した過去の版にあって今のデータにない事業所を、最後の版の郵便番号で示します"));
    model_ = new EstablishmentTableModel(this);
    resultView_ = new QTableView(this);
    resultView_->setObjectName(QStringLiteral("ResultView"));
    // This creates the selection model that UpdateCopyActions and BindEvents use. Setting another
    // model later would replace it and lose the connection made there.
    resultView_->setModel(model_);
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("CountLabel"));
    countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Enter belongs to the search box and the table, never to a button that has no focus.
    auto* closeButton = NewButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setAccessibleName(closeButton->text());
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

    SetUpTable();
    LayOut(closeButton);
}

// Tab leaves the table rather than walking its cells; rows are chosen whole; the first header click
// sorts up, the second down, the third back to rank order.
void EstablishmentSearchDialog::SetUpTable() {
    SetUpRowTable(resultView_);
    resultView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    resultView_->setAlternatingRowColors(true);
    resultView_->horizontalHeader()->setSortIndicatorClearable(true);
    resultView_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the header's current indicator. The indicator is
    // therefore set to -1, no column, beforehand, and the rows start in rank order.
    resultView_->setSortingEnabled(true);
    // 種別 holds the longest fixed text: 廃止（2025年12月22日版まで）.
    const int kindWidth = fontMetrics().horizontalAdvance(QStringLiteral("廃止（0000年00月00日版まで）")) + 16;
    // One width per column, in the model's column order. The last is at least 120 and grows with
    // the font, so that the longest text still fits.
    const int widths[EstablishmentTableModel::ColumnCount] = {80, 210, 190, 270, 80, std::max(120, kindWidth)};
    for (int column = 0; column < EstablishmentTableModel::ColumnCount; ++column) {
        resultView_->setColumnWidth(column, widths[column]);
    }
    // The name and the address are the texts that get cut; they share the width the window has.
    for (const int column : {EstablishmentTableModel::Name, EstablishmentTableModel::Address}) {
        resultView_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
}

void EstablishmentSearchDialog::LayOut(QPushButton* closeButton) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelFor(QStringLiteral("検索語(&W)："), wordsEdit_, this), 0, 0);
    layout->addWidget(wordsEdit_, 0, 1);
    layout->addWidget(LabelFor(QStringLiteral("都道府県(&P)："), prefectureBox_, this), 0, 2);
    layout->addWidget(prefectureBox_, 0, 3);
    layout->addWidget(LabelFor(QStringLiteral("種類(&K)："), kindBox_, this), 0, 4);
    layout->addWidget(kindBox_, 0, 5);
    layout->addWidget(LabelFor(QStringLiteral("検索結果(&R)："), resultView_, this), 1, 0);
    layout->addWidget(countLabel_, 1, 1, 1, 5);
    layout->addWidget(resultView_, 2, 0, 1, 6);
    layout->addWidget(goneBox_, 3, 0, 1, 5);
    layout->addWidget(closeButton, 3, 5, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    // The open list of prefectures is read out under the same name as its box.
    prefectureBox_->view()->setAccessibleName(prefectureBox_->accessibleName());
    // Both names are read from the boxes, so these lines must stay below the LabelFor calls that
    // set them.
    kindBox_->view()->setAccessibleName(kindBox_->accessibleName());
    ChainTabOrder({wordsEdit_, prefectureBox_, kindBox_, goneBox_, resultView_, closeButton});
    resize(1020, 560);
}

// Copying works on the table while it has the focus, by its shortcut or its context menu.
void EstablishmentSearchDialog::SetUpActions() {
    copyRows_ = new QAction(QStringLiteral("コピー(&C)"), resultView_);
    copyRows_->setObjectName(QStringLiteral("CopyRows"));
    copyRows_->setShortcut(QKeySequence::Copy);
    // Bound to the table alone, so that the same keys in the search box still copy the words
    // there.
    copyRows_->setShortcutContext(Qt::WidgetShortcut);
    copyLabels_ = new QAction(QStringLiteral("宛名の形でコピー(&A)"), resultView_);
    copyLabels_->setObjectName(QStringLiteral("CopyLabels"));
    copyLabels_->setShortcutContext(Qt::WidgetShortcut);
    // The table and the menu share the same action objects, so enabling or disabling one covers
    // both the shortcut and the menu entry.
    resultView_->addAction(copyRows_);
    resultView_->addAction(copyLabels_);
    resultMenu_ = new QMenu(this);
    resultMenu_->setObjectName(QStringLiteral("ResultMenu"));
    resultMenu_->addAction(copyRows_);
    resultMenu_->addAction(copyLabels_);
    showHistory_ = resultMenu_->addAction(QStringLiteral("履歴を表示(&H)…"));
    showHistory_->setObjectName(QStringLiteral("ShowHistory"));
    makeLabels_ = resultMenu_->addAction(QStringLiteral("宛名ラベルを作成(&L)…"));
    makeLabels_->setObjectName(QStringLiteral("MakeLabels"));
    AddSortActions();
    resultView_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Shift+F10 opens the menu as the Menu key does, at the current row.
    openMenu_ = new QAction(resultView_);
    openMenu_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    openMenu_->setShortcutContext(Qt::WidgetShortcut);
    resultView_->addAction(openMenu_);
    UpdateCopyActions();
}

// The menu's sort commands: rank order, or one column; the column chosen again reverses its order.
void EstablishmentSearchDialog::AddSortActions() {
    QMenu* sortMenu = resultMenu_->addMenu(QStringLiteral("並べ替え(&S)"));
    sortMenu->setObjectName(QStringLiteral("SortMenu"));
    sortMenu->addAction(QStringLiteral("一致した順(&0)"), this, [this] { SortBy(-1); });
    for (int column = 0; column < EstablishmentTableModel::ColumnCount; ++column) {
        const QString title = model_->headerData(column, Qt::Horizontal).toString();
        // The key is the column number plus one: column 0 gets 1, column 1 gets 2. The key 0
        // belongs to rank order above.
        sortMenu->addAction(QStringLiteral("%1の順(&%2)").arg(title).arg(column + 1), this,
                            [this, column] { SortBy(column); });
    }
}

void EstablishmentSearchDialog::SortBy(int column) {
    const QHeaderView* header = resultView_->horizontalHeader();
    // The test for 0 or more keeps rank order out: -1 would equal the indicator of an unsorted
    // table and wrongly count as choosing a column again.
    const bool again = column >= 0 && header->sortIndicatorSection() == column;
    // Choosing column 2 gives ascending, again descending, and a third time ascending. Another
    // column always starts ascending.
    const Qt::SortOrder order =
        again && header->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    resultView_->sortByColumn(column, order);
}

// At the pointer, or below the current cell when the keyboard asks.
void EstablishmentSearchDialog::OpenResultMenu(const QPoint& at) {
    // The commands are brought up to date once more before the menu is seen, whatever happened to
    // the selection since.
    UpdateCopyActions();
    // The point is in the coordinates of the viewport, without the headers, so it must be mapped
    // from there and not from the table itself.
    resultMenu_->popup(resultView_->viewport()->mapToGlobal(at));
}

// The copy commands work on the selected rows, so they are enabled only while some are.
void EstablishmentSearchDialog::UpdateCopyActions() {
    const bool selected = resultView_->selectionModel()->hasSelection();
    copyRows_->setEnabled(selected);
    copyLabels_->setEnabled(selected);
    showHistory_->setEnabled(selected);
}

void EstablishmentSearchDialog::BindEvents() {
    // Each keystroke starts a full search; there is no delay. That is why the costly parts are
    // kept between calls.
    connect(wordsEdit_, &QLineEdit::textChanged, this, [this] { Guarded([this] { RunSearch(); }); });
    connect(prefectureBox_, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { RunSearch(); }); });
    connect(kindBox_, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { RunSearch(); }); });
    connect(goneBox_, &QCheckBox::toggled, this, [this] { Guarded([this] { RunSearch(); }); });
    connect(copyRows_, &QAction::triggered, this, [this] { Guarded([this] { CopyRows(); }); });
    connect(copyLabels_, &QAction::triggered, this, [this] { Guarded([this] { CopyAddressLabels(); }); });
    connect(showHistory_, &QAction::triggered, this, [this] { Guarded([this] { ShowHistory(); }); });
    connect(makeLabels_, &QAction::triggered, this, [this] { Guarded([this] { MakeLabels(); }); });
    connect(resultView_, &QWidget::customContextMenuRequested, this, &EstablishmentSearchDialog::OpenResultMenu);
    connect(openMenu_, &QAction::triggered, this, [this] {
        // Without a current cell the rectangle is invalid, and the menu opens at the top left
        // corner of the rows.
        const QRect cell = resultView_->visualRect(resultView_->currentIndex());
        OpenResultMenu(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0));
    });
    // This signal covers selections made by the person. Qt does not send it when a model is reset,
    // so the code that refills or empties the model calls UpdateCopyActions itself.
    connect(resultView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &EstablishmentSearchDialog::UpdateCopyActions);
    wordsEdit_->installEventFilter(this);
}

// Opening starts in the search box with its words chosen, so new words replace them.
void EstablishmentSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    wordsEdit_->setFocus(Qt::OtherFocusReason);
    wordsEdit_->selectAll();
    // The list is first read here and not in the constructor. This also brings a window up to date
    // whose index was dropped while it was hidden.
    Guarded([this] { RunSearch(); });
}

// Enter in the search box goes on to the results.
bool EstablishmentSearchDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == wordsEdit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, so that flag is masked out before
        // testing for no modifiers. Shift+Enter and the like go on to the normal handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            Guarded([this] { MoveToResults(); });
            // True ends the event here, so neither the search box nor the dialog acts on this
            // Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void EstablishmentSearchDialog::DropIndex() {
    // The model is emptied before the caches go, because SetResult was given a bare pointer to the
    // address book that is deleted below.
    model_->Clear();
    index_.reset();
    // The list of area codes may have been replaced with the business list: it is opened afresh.
    addressBook_.reset();
    addressBookTried_ = false;
    goneIndex_.reset();
    goneDates_.clear();
    goneTried_ = false;
    countLabel_->clear();
    UpdateCopyActions();
    // A hidden window needs no timer, as showEvent searches anyway. The flag lets several drops in
    // a row lead to a single rebuild.
    if (isVisible() && !rebuildPending_) {
        rebuildPending_ = true;
        // A delay of zero runs the rebuild from the event loop, after the caller of DropIndex has
        // finished, so source_ is not asked in the middle of its work.
        QTimer::singleShot(0, this, [this] { Guarded([this] { Rebuild(); }); });
    }
}

void EstablishmentSearchDialog::Rebuild() {
    // Cleared before the search, so that a later DropIndex can schedule again even if this search
    // fails.
    rebuildPending_ = false;
    // The window may have been closed between the drop and the timer; its next showEvent does the
    // work then.
    if (isVisible()) {
        RunSearch();
    }
}

bool EstablishmentSearchDialog::EnsureIndex() {
    if (index_) {
        return true;
    }
    // Both a missing source and a source with no list end in false. No flag records this, so the
    // next search asks again and picks up a list that has become available.
    const StringList* lines = source_ ? source_() : nullptr;
    if (lines == nullptr) {
        return false;
    }
    // Shared, because the model receives the same index through SetResult, and constant, so
    // neither holder can change it for the other.
    index_ = std::make_shared<const EstablishmentIndex>(*lines);
    FillPrefectures();
    return true;
}

// "すべて" and the list's prefectures; the chosen one stays chosen when the new list has it.
void EstablishmentSearchDialog::FillPrefectures() {
    // Remembered as text and not as a position, since a prefecture may stand elsewhere in the new
    // list.
    const QString chosen = prefectureBox_->currentText();
    // Clearing and refilling change the current index. Without the blocker each such change would
    // start another RunSearch inside the one that is building this index.
    const QSignalBlocker blocker(prefectureBox_);
    prefectureBox_->clear();
    prefectureBox_->addItem(AllPrefectures);
    for (const std::string& prefecture : index_->Prefectures()) {
        prefectureBox_->addItem(QString::fromStdString(prefecture));
    }
    // findText gives -1 for a prefecture the new list lacks, and max turns that into 0, which is
    // すべて.
    prefectureBox_->setCurrentIndex(std::max(0, prefectureBox_->findText(chosen)));
}

void EstablishmentSearchDialog::RunSearch() {
    // Without a list the old hits are cleared, so nothing from an earlier list stays on view.
    if (!EnsureIndex()) {
        model_->Clear();
        countLabel_->clear();
        UpdateCopyActions();
        return;
    }
    SearchOptions options;
    // Index 0 is すべて and -1 is no choice; both leave the prefecture unset, and only a real entry
    // limits the search.
    if (prefectureBox_->currentIndex() > 0) {
        options.Prefecture = prefectureBox_->currentText().toStdString();
    }
    // The position in the box is used directly as the enum value, so the entries and SearchKind
    // must keep the same order. No choice (-1) counts as the first entry.
    const auto kind = static_cast<SearchKind>(std::max(0, kindBox_->currentIndex()));
    // A search for establishments alone does not open the address book, which spares the cost of
    // reading it.
    const AddressBook* book = kind == SearchKind::Office ? nullptr : EnsureAddressBook();
    const std::unique_ptr<const PlaceSearch> places = book != nullptr ? std::make_unique<PlaceSearch>(*book) : nullptr;
    const QString words = wordsEdit_->text();
    const BothListsResult result =
        BothListsSearch(index_.get(), places.get()).Search(words.toStdString(), options, kind);
    // Gone establishments are added only when the box is checked, the kind is not areas alone, and
    // there are words. Otherwise the editions are not read at all.
    const bool withGone = goneBox_->isChecked() && kind != SearchKind::Area && !words.trimmed().isEmpty();
    std::vector<EstablishmentTableModel::Cells> gone =
        withGone ? GoneRows(words.toStdString(), options) : std::vector<EstablishmentTableModel::Cells>();
    // Counted here because gone is moved into the model on the next line and its size cannot be
    // relied on afterwards.
    const std::size_t goneCount = gone.size();
    model_->SetResult(index_, book, result, std::move(gone));
    UpdateCopyActions();
    // Words made only of legal forms get the explanation in place of a count, but only if nothing
    // was found.
    if (result.OnlyLegalForms && result.Hits.empty()) {
        countLabel_->setText(OnlyLegalFormsText);
    } else if (!words.trimmed().isEmpty()) {
        // The note about missing area codes appears only if places were wanted and the dialog was
        // given a way to open them. A dialog built without openAddressBook_ shows the plain count.
        QString text = CountText(result.Total, kind != SearchKind::Office && openAddressBook_ && !book);
        if (withGone) {
            // With 12 hits and 3 gone the line reads 12 件、廃止 3 件. If the editions could not be
            // read, the reason stands in place of the second count.
            text += goneProblem_.isEmpty() ? QStringLiteral("、廃止 %1 件").arg(goneCount) : goneProblem_;
        }
        countLabel_->setText(text);
    } else {
        countLabel_->clear();
    }
}

QString EstablishmentSearchDialog::CountText(std::size_t total, bool placesMissing) const {
    return QStringLiteral("%1 件").arg(total) + (placesMissing ? NoAreaListText : QString());
}

void EstablishmentSearchDialog::SetEditionFolder(std::string folder) {
    editionFolder_ = std::move(folder);
    // What was read from the former folder no longer holds. The next search that wants gone
    // establishments reads the new one; the rows on view stay until then.
    goneIndex_.reset();
    goneDates_.clear();
    goneTried_ = false;
}

std::string EstablishmentSearchDialog::EditionFolder() const {
    return editionFolder_.empty() ? EditionHistoryDialog::StoreFolderFor(SearchProgram::DefaultAppDir())
                                  : editionFolder_;
}

// The gone establishments are read from the editions once: the codes gone by the last edition that
// the loaded list does not have either. A store that cannot be read is said on the count line.
bool EstablishmentSearchDialog::EnsureGone() {
    if (goneTried_) {
        return goneIndex_ != nullptr;
    }
    // Set before the reading, so that a failing store is read once and not at every keystroke.
    // goneProblem_ keeps the reason for the searches that follow, until DropIndex or
    // SetEditionFolder clears the flag.
    goneTried_ = true;
    goneProblem_.clear();
    const std::string folder = EditionFolder();
    std::vector<GoneCode> gone;
    try {
        gone = EditionStore(folder).Gone();
    } catch (const Exception& error) {
        goneProblem_ =
            QStringLiteral("（廃止された事業所は探せません：%1）").arg(QString::fromStdString(error.Message()));
        return false;
    }
    // The codes of the loaded list, in a set so that each lookup below is quick. index_ must exist
    // by now, which RunSearch sees to through EnsureIndex.
    std::unordered_set<std::string> current;
    for (std::size_t record = 0; record < index_->Count(); ++record) {
        current.insert(index_->Record(record)[Establishment::Code]);
    }
    StringList lines;
    for (const GoneCode& code : gone) {
        // A code the editions count as gone but the loaded list has is in use, so it must not
        // appear as gone.
        if (current.contains(code.Code)) {
            continue;
        }
        for (const std::string& line : code.Records) {
            lines.Add(line);
            // One date for each line, added in the same step, so that the record number of a hit
            // also finds its date. A code with two records therefore stores its date twice. Lines
            // and dates must not be sorted or filtered separately.
            goneDates_.push_back({code.LastEdition.Year, code.LastEdition.Month, code.LastEdition.Day});
        }
    }
    // With no line left there is no index, and GoneRows returns nothing. As goneProblem_ is empty
    // too, the count line says 廃止 0 件.
    if (lines.Count() > 0) {
        goneIndex_ = std::make_shared<const EstablishmentIndex>(lines);
    }
    return goneIndex_ != nullptr;
}

std::vector<EstablishmentTableModel::Cells> EstablishmentSearchDialog::GoneRows(const std::string& words,
                                                                                const SearchOptions& options) {
    std::vector<EstablishmentTableModel::Cells> rows;
    if (!EnsureGone()) {
        return rows;
    }
    for (const SearchHit& hit : goneIndex_->Search(words, options).Hits) {
        // goneDates_ runs parallel to the lines goneIndex_ was built from, so hit.Record serves
        // for both.
        const auto& [year, month, day] = goneDates_[hit.Record];
        rows.push_back(EstablishmentTableModel::GoneCells(goneIndex_->Record(hit.Record), year, month, day));
    }
    return rows;
}

// The list of area codes is opened once; a list that cannot be read counts as none.
const AddressBook* EstablishmentSearchDialog::EnsureAddressBook() {
    if (!addressBookTried_) {
        // Set first, so a book that is absent or fails to open is not tried again at each search;
        // DropIndex allows a new attempt.
        addressBookTried_ = true;
        if (openAddressBook_) {
            try {
                addressBook_ = openAddressBook_();
            } catch (const Exception&) {
                addressBook_.reset();
            }
        }
    }
    return addressBook_.get();
}

// The table takes the focus with its first row chosen when none is.
void EstablishmentSearchDialog::MoveToResults() {
    resultView_->setFocus(Qt::ShortcutFocusReason);
    // A selection already made is kept when the focus arrives. With no rows the focus still moves,
    // but nothing is chosen.
    if (model_->rowCount() > 0 && !resultView_->selectionModel()->hasSelection()) {
        resultView_->setCurrentIndex(model_->index(0, 0));
    }
}

QList<int> EstablishmentSearchDialog::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : resultView_->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // Qt gives the rows in no promised order. Sorted, rows picked as 5 and then 2 are copied and
    // printed as 2, 5, the order on screen.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void EstablishmentSearchDialog::CopyRows() {
    const QList<int> rows = SelectedRows();
    // With nothing selected the clipboard keeps what it had.
    if (!rows.isEmpty()) {
        QGuiApplication::clipboard()->setText(model_->TabSeparated(rows));
    }
}

void EstablishmentSearchDialog::CopyAddressLabels() {
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty()) {
        QGuiApplication::clipboard()->setText(model_->AddressLabels(rows));
    }
}

// The history of the code of the current row, from the editions kept beside the list in use.
void EstablishmentSearchDialog::ShowHistory() {
    // Only the current row counts here, even when several rows are selected, because the history
    // window takes a single code.
    const QModelIndex current = resultView_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // The table shows the code as 〒NNN-NNNN; the history takes its seven digits.
    QString code = model_->index(current.row(), EstablishmentTableModel::Code).data().toString();
    code.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // exec keeps this function waiting until the history window closes, so the dialog can live on
    // the stack.
    EditionHistoryDialog dialog(EditionFolder(), code, this);
    dialog.exec();
}

// Labels for the selected establishments: their codes are their own, so each barcode is the code alone.
// A gone establishment's code reaches no one now, so its rows are left out and the person is told.
void EstablishmentSearchDialog::MakeLabels() {
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const PlainTownAreaSplit split;
    const CustomerBarcodeMaker maker(split);
    std::vector<LabelRecord> labels;
    int gone = 0;
    for (const int row : rows) {
        // Gone rows are counted and not just skipped, since the count decides below between no
        // message, a notice and a refusal.
        if (model_->IsGone(row)) {
            ++gone;
            continue;
        }
        LabelRecord label;
        // The label takes its texts from the model's cells and not from the index, so it needs
        // only the row number.
        label.Code = model_->Cell(row, EstablishmentTableModel::Code).toStdString();
        label.Address = model_->Cell(row, EstablishmentTableModel::Address).toStdString();
        label.Name = model_->Cell(row, EstablishmentTableModel::Name).toStdString();
        label.Organisation = true;
        label.Barcode = maker.Make(label.Code, label.Address, CodeKind::Individual);
        labels.push_back(std::move(label));
    }
    if (gone > 0) {
        const QString refused = QStringLiteral("廃止された事業所の郵便番号はラベルに使えません。");
        // If all the chosen rows are gone there is nothing to print, so the person gets an error
        // and no window opens. With 5 chosen and 2 gone, a notice names both numbers and 3 labels
        // follow.
        if (labels.empty()) {
            Dialogs::Current().MessageDlg(this, Dialogs::Kind::Error,
                                          refused + QStringLiteral("今の一覧にある事業所を選んでください。"));
            return;
        }
        Dialogs::Current().MessageDlg(this, Dialogs::Kind::Information,
                                      refused +
                                          QStringLiteral("選んだ %1 件のうち、廃止の %2 件を除いてラベルを作ります。")
                                              .arg(rows.size())
                                              .arg(gone));
    }
    // The window is shown without waiting, so it must outlive this function: it is made on the
    // heap and deletes itself when closed. If it is still open when the search window is
    // destroyed, its parent deletes it.
    auto* dialog = new LabelDialog(std::move(labels), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
