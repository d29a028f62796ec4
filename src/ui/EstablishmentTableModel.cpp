/*
 * Turns search hits into table rows of text, sorts them and renders chosen rows as text for
 * copying. A row number is translated through places_ into a place: places below hits_.size() are
 * hits in the order received, and the ones after them are gone rows, whose cells arrive ready
 * made. Sorting permutes places_ alone, so hits_, cells_ and gone_ keep their positions. The cells
 * of a hit are built from index_, book_ or addressPlace_ when first asked for and cached in
 * cells_, so SetResult and Clear replace hits and sources together inside a model reset.
 */
#include "ui/EstablishmentTableModel.h"

#include <algorithm>
#include <numeric>

#include <QCollator>
#include <QLocale>

#include "addresses/AddressBook.h"
#include "listupdate/EditionDate.h"
#include "search/EstablishmentIndex.h"

namespace {

QString Text(const Establishment& record, Establishment::Field field) {
    return QString::fromStdString(record[field]);
}

// 〒 and the code with a hyphen after its third digit; a code that is not seven digits as it is.
QString CodeText(const QString& code) {
    // Seven ASCII digits are required, so "1000001" becomes 〒100-0001, while a code with
    // full-width digits gets no hyphen and an empty one leaves a bare 〒.
    const bool sevenDigits =
        code.size() == 7 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return u'〒' + (sevenDigits ? code.left(3) + u'-' + code.mid(3) : code);
}

// What the list's kind and several-codes fields mean: 0 an establishment, 1 a post-office box;
// a several-codes field other than 0 marks one of several codes of the same establishment.
QString KindText(const Establishment& record) {
    // A kind other than "0" and "1" is shown as it stands, so an unexpected value stays visible in
    // the table.
    const std::string& kind = record[Establishment::Kind];
    QString text = kind == "0"   ? QStringLiteral("大口事業所")
                   : kind == "1" ? QStringLiteral("私書箱")
                                 : QString::fromStdString(kind);
    const std::string& several = record[Establishment::SeveralCodes];
    // An empty field counts as a single code, like "0". The separator is added after a kind text
    // alone: kind "1" with several "1" gives 私書箱・複数番号, an empty kind gives 複数番号.
    if (!several.empty() && several != "0") {
        text += text.isEmpty() ? QStringLiteral("複数番号") : QStringLiteral("・複数番号");
    }
    return text;
}

} // namespace

EstablishmentTableModel::EstablishmentTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Wraps plain establishment hits for the general overload. The null book is allowed because each
// hit is marked From::Establishment, and HitCells reads those through the index.
void EstablishmentTableModel::SetResult(std::shared_ptr<const EstablishmentIndex> index, const SearchResult& result) {
    BothListsResult both;
    for (const SearchHit& hit : result.Hits) {
        both.Hits.push_back({BothListsHit::From::Establishment, hit.Record, hit.Rank});
    }
    SetResult(std::move(index), nullptr, both);
}

// Builds the cells at once, since a gone row has no entry in hits_ through which HitCells could
// look it up later. The kind column carries the date of the record's last edition in place of the
// usual kind text. NFKC turns half-width kana in the reading into full-width, with ｶﾞ becoming the
// single character ガ.
EstablishmentTableModel::Cells EstablishmentTableModel::GoneCells(const Establishment& record, int year, int month,
                                                                  int day) {
    return Cells{CodeText(Text(record, Establishment::Code)),
                 Text(record, Establishment::Name),
                 Text(record, Establishment::Reading).normalized(QString::NormalizationForm_KC),
                 QString::fromStdString(record.Address()),
                 Text(record, Establishment::HandlingOffice),
                 QString::fromStdString("廃止（" + JapaneseDateText({year, month, day}) + "版まで）")};
}

// The index is kept alive by shared ownership, but the book is a plain pointer read later, as
// cells are asked for: it has to outlive these rows, until Clear or the next SetResult. A
// From::Place hit needs a non-null book, and a From::AddressMatch hit needs result.Address to be
// set.
void EstablishmentTableModel::SetResult(std::shared_ptr<const EstablishmentIndex> index, const AddressBook* book,
                                        const BothListsResult& result, std::vector<Cells> gone) {
    beginResetModel();
    index_ = std::move(index);
    book_ = book;
    addressPlace_.reset();
    if (result.Address) {
        addressPlace_ = result.Address->Place;
    }
    hits_ = result.Hits;
    // Empty slots postpone reading the records, so a long result costs little until its rows are
    // shown or sorted by their cells.
    cells_.assign(hits_.size(), std::nullopt);
    gone_ = std::move(gone);
    places_.resize(hits_.size() + gone_.size());
    std::iota(places_.begin(), places_.end(), std::size_t{0});
    // The column and order last chosen apply to the new rows too. The surrounding reset already
    // tells views to reread everything, so no layout signals are needed here.
    SortRows();
    endResetModel();
}

// The sources go together with the hits, because a hit left behind would make HitCells follow a
// null index or book. The sort column and order stay for the next result.
void EstablishmentTableModel::Clear() {
    beginResetModel();
    index_.reset();
    book_ = nullptr;
    addressPlace_.reset();
    hits_.clear();
    cells_.clear();
    gone_.clear();
    places_.clear();
    endResetModel();
}

int EstablishmentTableModel::rowCount(const QModelIndex& parent) const {
    // Qt asks for the children of a cell through a valid parent; a flat table has to answer 0.
    return parent.isValid() ? 0 : static_cast<int>(places_.size());
}

int EstablishmentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EstablishmentTableModel::data(const QModelIndex& index, int role) const {
    // The tooltip repeats the cell text, which lets a reader see in full what a narrow column cuts
    // off.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return Cell(index.row(), static_cast<Column>(index.column()));
}

QVariant EstablishmentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The titles follow the order in which the Cells are filled, so a change to one order has to
    // be made in the other.
    static const std::array<QString, ColumnCount> titles = {QStringLiteral("郵便番号"), QStringLiteral("事業所名"),
                                                            QStringLiteral("読み"),     QStringLiteral("所在地"),
                                                            QStringLiteral("取扱局"),   QStringLiteral("種別")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return titles[static_cast<std::size_t>(section)];
}

QString EstablishmentTableModel::Cell(int row, Column column) const {
    return RowCells(row)[column];
}

bool EstablishmentTableModel::IsGone(int row) const {
    // With 3 hits and 2 gone rows, places 3 and 4 are the gone ones, wherever sorting has put
    // their rows.
    return places_.at(static_cast<std::size_t>(row)) >= hits_.size();
}

const EstablishmentTableModel::Cells& EstablishmentTableModel::RowCells(int row) const {
    return HitCells(places_.at(static_cast<std::size_t>(row)));
}

// Takes a place, not a row; RowCells does the translation. The reference points into cells_ or
// gone_ and holds until the next SetResult or Clear, as sorting moves neither.
const EstablishmentTableModel::Cells& EstablishmentTableModel::HitCells(std::size_t place) const {
    if (place >= hits_.size()) {
        return gone_[place - hits_.size()];
    }
    std::optional<Cells>& cells = cells_[place];
    if (cells) {
        return *cells;
    }
    const BothListsHit& hit = hits_[place];
    if (hit.List == BothListsHit::From::Place) {
        cells = PlaceCells(book_->PlaceAt(hit.Record));
    } else if (hit.List == BothListsHit::From::AddressMatch) {
        cells = PlaceCells(*addressPlace_);
    } else {
        const Establishment record = index_->Record(hit.Record);
        cells = Cells{CodeText(Text(record, Establishment::Code)),
                      Text(record, Establishment::Name),
                      Text(record, Establishment::Reading).normalized(QString::NormalizationForm_KC),
                      QString::fromStdString(record.Address()),
                      Text(record, Establishment::HandlingOffice),
                      KindText(record)};
    }
    return *cells;
}

// Name and handling office stay empty because a place has neither; sorting by name therefore falls
// back on the reading for such rows.
EstablishmentTableModel::Cells EstablishmentTableModel::PlaceCells(const AddressPlace& place) const {
    const QString reading = QString::fromStdString(place.ReadingPrefecture + place.ReadingCity + place.ReadingTown);
    return Cells{CodeText(QString::fromStdString(place.Code)),
                 QString(),
                 reading.normalized(QString::NormalizationForm_KC),
                 QString::fromStdString(place.Prefecture + place.City + place.Town),
                 QString(),
                 QStringLiteral("地域")};
}

void EstablishmentTableModel::sort(int column, Qt::SortOrder order) {
    // This signal has to come before anything moves: views and selection models answer it by
    // storing persistent indexes, which are then remapped below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // SortRows overwrites places_, so the old order is saved to find out which place each old row
    // showed.
    const std::vector<std::size_t> before = places_;
    sortColumn_ = column;
    sortOrder_ = order;
    SortRows();
    // Inverts places_ to lead from a place to its new row. If the order goes from {0,1,2} to
    // {2,0,1}, rowOfPlace is {1,2,0}, and an index on old row 0 moves to row 1. Selections thus
    // follow their record instead of the row number.
    std::vector<int> rowOfPlace(places_.size());
    for (std::size_t row = 0; row < places_.size(); ++row) {
        rowOfPlace[places_[row]] = static_cast<int>(row);
    }
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent) {
        moved.append(index(rowOfPlace[before[static_cast<std::size_t>(old.row())]], old.column()));
    }
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Rank order, then a stable sort on the chosen column in Japanese collation order (the codes by
// their digits, names and readings by the reading without legal forms), so rows with equal cells
// stay in rank order.
void EstablishmentTableModel::SortRows() {
    // Starting again from the received order keeps the previous sort from deciding the order of
    // equal rows.
    std::iota(places_.begin(), places_.end(), std::size_t{0});
    // A column of -1, which Qt uses for no sorting, leaves the rows in rank order.
    if (sortColumn_ < 0 || sortColumn_ >= ColumnCount || places_.empty()) {
        return;
    }
    // One collation key per row, compared byte-wise, costs far less than collating each pair anew.
    const std::vector<QCollatorSortKey> keys = SortKeys(static_cast<std::size_t>(sortColumn_));
    // The keys are numbered by place, which stays fixed while stable_sort moves the entries of
    // places_.
    auto less = [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; };
    if (sortOrder_ == Qt::AscendingOrder) {
        std::stable_sort(places_.begin(), places_.end(), less);
    } else {
        // Swapping the arguments keeps equal rows in rank order in descending sorts as well;
        // reversing an ascending result would turn them round.
        std::stable_sort(places_.begin(), places_.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
    }
}

// Returns one key per place, in place order. Sorting establishments by name or reading takes the
// index's sort reading and builds no cells; other columns go through HitCells and so fill the
// cache for all hits.
std::vector<QCollatorSortKey> EstablishmentTableModel::SortKeys(std::size_t column) const {
    QCollator collator{QLocale(QLocale::Japanese, QLocale::Japan)};
    // Runs of digits compare by value, so 2丁目 sorts before 10丁目.
    collator.setNumericMode(true);
    // Names are ordered by their reading, since collating kanji does not give the order of
    // pronunciation.
    const bool byReading = column == Name || column == Reading;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(places_.size());
    for (std::size_t place = 0; place < places_.size(); ++place) {
        const bool establishment = place < hits_.size() && hits_[place].List == BothListsHit::From::Establishment;
        const QString text = byReading && establishment
                                 ? QString::fromStdString(std::string(index_->SortReading(hits_[place].Record)))
                                 : HitCells(place)[byReading ? std::size_t{Reading} : column];
        keys.push_back(collator.sortKey(text));
    }
    return keys;
}

// Rows come out in the order given. Each ends in a newline, the last included, and empty cells
// keep their tabs so that columns stay aligned when pasted.
QString EstablishmentTableModel::TabSeparated(const QList<int>& rows) const {
    QString text;
    for (const int row : rows) {
        const Cells& cells = RowCells(row);
        for (int column = 0; column < ColumnCount; ++column) {
            text += (column == 0 ? QString() : QStringLiteral("\t")) + cells[static_cast<std::size_t>(column)];
        }
        text += u'\n';
    }
    return text;
}

QString EstablishmentTableModel::AddressLabels(const QList<int>& rows) const {
    QStringList labels;
    for (const int row : rows) {
        const Cells& cells = RowCells(row);
        const QString gone = IsGone(row) ? QStringLiteral("（廃止）") : QString();
        // Each label ends in its own newline and the join adds another, which leaves a blank line
        // between labels. A gone establishment is marked beside its code, because the kind column
        // that would tell is not part of a label.
        labels << cells[Code] + gone + u'\n' + cells[Address] + u'\n' + cells[Name] + u'\n';
    }
    return labels.join(u'\n');
}
