/*
 * Shows what the kept editions of two lists record about one postal code, and adds an older
 * edition from a file. The constructor builds and binds the controls, sets the code and shows its
 * history at once; after that, Enter in the code box or a successful AddAndShow runs ShowHistory
 * again. ShowHistory asks the stores anew each time and fills the table through AddRow, which
 * splits a kept line by the layout and encoding of its own list. AddPastEdition is static, so it
 * also works without an open dialog.
 */
#include "ui/EditionHistoryDialog.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

#include "datastore/DataLocation.h"
#include "editions/BothListsHistory.h"
#include "editions/DateText.h"
#include "editions/EditionStore.h"
#include "listupdate/UpdateTarget.h"
#include "platform/EstablishmentFields.h"
#include "platform/Exception.h"
#include "platform/StringList.h"
#include "shell/Dialogs.h"
#include "shell/HandlerGuard.h"
#include "ui/AnsiText.h"

namespace {

// The table's columns from left to right. The header labels and the cells in AddRow must keep this
// order; ColumnCount is the number of columns and not a column itself.
enum Column { Edition, Change, Side, List, Code, Name, Address, ColumnCount };

QString ChangeText(ChangeKind change) {
    switch (change) {
    case ChangeKind::Added:
        return QStringLiteral("追加");
    case ChangeKind::Removed:
        return QStringLiteral("廃止");
    case ChangeKind::Changed:
        // Changed shares the return after the switch, so the function has an answer on every path.
        break;
    }
    return QStringLiteral("変更");
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The list a record is of, as the table names it.
QString ListText(const ListKind& kind) {
    // The kind is recognised by its address, not its contents, so callers must pass the shared
    // ListKinds object; a copy would be taken for 事業所.
    return &kind == &ListKinds::OrdinaryCodes() ? QStringLiteral("地域") : QStringLiteral("事業所");
}

// A record's code, name and whole address, from its line as kept: an establishment's line of the
// list in code page 932, or an ordinary code's kept line in UTF-8 (code and places; no name).
QStringList RecordColumns(std::string_view line, const ListKind& kind) {
    StringList fields;
    if (&kind == &ListKinds::OrdinaryCodes()) {
        namespace F = ListKinds::OrdinaryField;
        fields.SetCommaText(line, F::Count);
        const auto field = [&fields](std::size_t index) {
            // A line with too few fields gives empty text for the missing ones instead of reading
            // past the end.
            return index < fields.Count() ? Utf8(std::string(fields[static_cast<long long>(index)])) : QString();
        };
        // The empty name keeps the result at three entries, which AddRow reads by position.
        return {field(F::Code), QString(), field(F::Prefecture) + field(F::City) + field(F::Town)};
    }
    using F = EstablishmentFields;
    fields.SetCommaText(line, F::FieldCount);
    const auto field = [&fields](long long index) {
        // The same guard for short lines, but these bytes are in code page 932 and go through
        // FromAnsi.
        return index < static_cast<long long>(fields.Count()) ? FromAnsi(fields[index]) : QString();
    };
    return {field(F::Code), field(F::Name),
            field(F::Prefecture) + field(F::City) + field(F::TownArea) + field(F::AddressDetail)};
}

void AddRow(QTableWidget* table, const ListEvent& event, const QString& side, std::string_view line) {
    // The count before the insertion is the index of the new last row: with 4 rows in the table,
    // the new one is row 4.
    const int row = table->rowCount();
    table->insertRow(row);
    const QStringList record = RecordColumns(line, *event.Kind);
    const QStringList cells{Utf8(DateText(event.Dated.Edition)),
                            ChangeText(event.Dated.Event.Change),
                            side,
                            ListText(*event.Kind),
                            record[0],
                            record[1],
                            record[2]};
    for (int column = 0; column < ColumnCount; ++column) {
        // The table takes ownership of each item and deletes it when the rows are cleared.
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}

// One list's editions for the line above the table: its name, how many, and the first and last date.
QString EditionsText(const ListKind& kind, const std::vector<KeptEdition>& editions) {
    // front and back need at least one edition, so ShowHistory calls this only for a list that has
    // some.
    return QStringLiteral("%1 %2 版（%3 〜 %4）")
        .arg(ListText(kind))
        .arg(editions.size())
        .arg(Utf8(DateText(editions.front().Date)), Utf8(DateText(editions.back().Date)));
}

} // namespace

EditionHistoryDialog::EditionHistoryDialog(std::string storeFolder, const QString& code, QWidget* parent)
    : QDialog(parent), storeFolder_(std::move(storeFolder)) {
    BuildControls();
    BindEvents();
    // Setting the text does not send returnPressed, so the first history is asked for separately
    // on the next line.
    codeEdit_->setText(code);
    Guarded([this] { ShowHistory(); });
}

std::string EditionHistoryDialog::StoreFolderFor(const std::string& appDir) {
    return EditionStore::FolderFor(UpdateTarget::For(DataLocation::ForProgramFolder(appDir))).native();
}

void EditionHistoryDialog::BuildControls() {
    setWindowTitle(QStringLiteral("郵便番号の履歴"));
    codeEdit_ = new QLineEdit(this);
    codeEdit_->setObjectName(QStringLiteral("CodeEdit"));
    codeEdit_->setAccessibleName(QStringLiteral("郵便番号"));
    // Fewer than seven digits also count as acceptable input, because Qt sends returnPressed only
    // for acceptable text. Enter on a short code therefore reaches ShowHistory, which asks for the
    // remaining digits.
    codeEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), this));
    editions_ = new QLabel(this);
    editions_->setObjectName(QStringLiteral("EditionsLabel"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("HistoryTable"));
    table_->setAccessibleName(QStringLiteral("変更の履歴"));
    table_->setHorizontalHeaderLabels({QStringLiteral("版"), QStringLiteral("変更"), QStringLiteral("前後"),
                                       QStringLiteral("種類"), QStringLiteral("郵便番号"), QStringLiteral("事業所名"),
                                       QStringLiteral("住所")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    addButton_ = new QPushButton(QStringLiteral("過去のデータを追加(&A)…"), this);
    addButton_->setObjectName(QStringLiteral("AddEditionButton"));
    // Left on, autoDefault would let Enter in the code box press a button as well as show the
    // history.
    addButton_->setAutoDefault(false);
    closeButton_ = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    closeButton_->setAutoDefault(false);
    auto* codeLabel = new QLabel(QStringLiteral("郵便番号(&N)："), this);
    codeLabel->setBuddy(codeEdit_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(codeLabel, 0, 0);
    layout->addWidget(codeEdit_, 0, 1);
    layout->addWidget(editions_, 1, 0, 1, 3);
    layout->addWidget(table_, 2, 0, 1, 3);
    layout->addWidget(addButton_, 3, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(closeButton_, 3, 2, Qt::AlignRight);
    layout->setColumnStretch(2, 1);
    resize(900, 420);
}

void EditionHistoryDialog::BindEvents() {
    connect(codeEdit_, &QLineEdit::returnPressed, this, [this] { Guarded([this] { ShowHistory(); }); });
    connect(addButton_, &QPushButton::clicked, this, [this] { Guarded([this] { AddAndShow(); }); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
}

// The events of both lists, as the tool's history answers them; the line above names the editions
// each list has kept.
void EditionHistoryDialog::ShowHistory() {
    // The old rows go first, so that an early return or a failure below does not leave another
    // code's history under the new one.
    table_->setRowCount(0);
    const std::vector<EditionStore> stores = BothListsHistory::Stores(storeFolder_);
    QStringList kept;
    for (const EditionStore& store : stores) {
        const std::vector<KeptEdition> editions = store.Editions();
        // A list without editions is left out of the line; only when both have none does the hint
        // to add a file appear.
        if (!editions.empty()) {
            kept << EditionsText(store.Kind(), editions);
        }
    }
    if (kept.isEmpty()) {
        editions_->setText(QStringLiteral("記録された版がありません。「過去のデータを追加…」で日本郵便の ZIP "
                                          "ファイルを追加してください。"));
        return;
    }
    const std::string code = codeEdit_->text().toStdString();
    // The editions whose changes cannot be read are left out and named below.
    EditionStore::Unread unread;
    // The stores are asked only for a full code; a shorter one gives an empty history. The lambda
    // runs for the stores with the same unread, so the failures of both lists gather in one place.
    const std::vector<ListEvent> history =
        code.size() == 7
            ? BothListsHistory::Merged(stores, [&](const EditionStore& store) { return store.History(code, &unread); })
            : std::vector<ListEvent>();
    // An event gives one row for each record before it and then one for each after it. A change of
    // a single record thus makes two rows, 前 above 後, while an event with nothing before has only
    // 後 rows.
    for (const ListEvent& event : history) {
        for (const std::string& line : event.Dated.Event.Before) {
            AddRow(table_, event, QStringLiteral("前"), line);
        }
        for (const std::string& line : event.Dated.Event.After) {
            AddRow(table_, event, QStringLiteral("後"), line);
        }
    }
    table_->resizeColumnsToContents();
    QString text = QStringLiteral("記録した版：") + kept.join(QStringLiteral("、"));
    if (code.size() != 7) {
        text += QStringLiteral("。郵便番号を 7 桁で入力して Enter キーを押してください。");
    } else if (history.empty() && unread.empty()) {
        text += QStringLiteral("。この郵便番号の変更は記録されていません。");
    }
    // Each unread edition gets its own line with its date and reason, below whatever could be
    // shown.
    for (const UnreadEdition& edition : unread) {
        text += QStringLiteral("\n%1 版の変更は読めなかったので表示していません。").arg(Utf8(DateText(edition.Date))) +
                QString::fromStdString(edition.Message);
    }
    editions_->setText(text);
}

bool EditionHistoryDialog::AddPastEdition(QWidget* parent, const std::string& storeFolder) {
    const QString path =
        Dialogs::Current().OpenFileName(parent, QStringLiteral("過去のデータを追加"),
                                        QStringLiteral("日本郵便の ZIP (*.zip *.ZIP);;CSV (*.csv *.CSV)"));
    // An empty path means the person cancelled, so nothing is said.
    if (path.isEmpty()) {
        return false;
    }
    AddResult result;
    // The call below sets this to the list the file belongs to. It is only compared by address
    // afterwards, so null would not be followed.
    const ListKind* kind = nullptr;
    try {
        // Qt keeps override cursors on a stack, so each set needs one restore. Both paths restore
        // it before their message box opens, or the person would answer it under a wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = EditionStore::AddToItsStore(storeFolder, QFile::encodeName(path).toStdString(), kind);
        QApplication::restoreOverrideCursor();
    } catch (const Exception& error) {
        QApplication::restoreOverrideCursor();
        Dialogs::Current().MessageDlg(parent, Dialogs::Kind::Error,
                                      QString::fromStdString(error.Message()) +
                                          QStringLiteral("\n追加しませんでした。"));
        return false;
    }
    // For a duplicate, the date named is that of the edition already kept, not one from the chosen
    // file.
    const QString date = Utf8(DateText(result.Added ? result.Date : result.KeptAs));
    Dialogs::Current().MessageDlg(
        parent, Dialogs::Kind::Information,
        result.Added
            ? QStringLiteral("%1%2 版（%3 件）を追加しました。")
                  .arg(kind == &ListKinds::OrdinaryCodes() ? QStringLiteral("地域の郵便番号の ") : QString(), date)
                  .arg(result.Records)
            : QStringLiteral("同じ内容の %1 版が既に記録されているので、追加しませんでした。").arg(date));
    // A duplicate counts as false, so AddAndShow does not rebuild a table that would not differ.
    return result.Added;
}

void EditionHistoryDialog::AddAndShow() {
    if (AddPastEdition(this, storeFolder_)) {
        ShowHistory();
    }
}
