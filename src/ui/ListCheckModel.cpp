/*
 * Turns the rows of a finished list check into what a table view, the saved file and the label
 * sheet read. Reset takes the rows in and starts an equally long list of decisions, so one index
 * serves both; Refilter then lists the indexes the filter lets through. The view's row numbers go
 * through that list, while counts, saved cells and labels walk all the rows whatever is shown.
 * Accepting or rejecting writes to the decision alone and leaves the check's answer as it was, so
 * a decision can be undone.
 */
#include "ui/ListCheckModel.h"

#include <QColor>

#include "labels/LabelSheetRows.h"
#include "labels/TownAreaSplit.h"
#include "search/TextFolding.h"

namespace {

// The length is passed along because a string_view need not end in a null character.
QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const QColor AcceptedColour(0xD6, 0xE6, 0xFA);

QColor StatusColour(RowAnswer::Status status) {
    switch (status) {
    case RowAnswer::Status::Ok:
        return QColor(0xDF, 0xF2, 0xDF);
    case RowAnswer::Status::Unknown:
        return QColor(0xF8, 0xD7, 0xDA);
    // Every status other than Ok and Unknown shares this colour, a newly added one included.
    default:
        return QColor(0xFF, 0xF0, 0xC8);
    }
}

} // namespace

void ListCheckModel::Reset(const Table* table, const Columns& columns, std::vector<ListCheck::CheckedRow> rows) {
    beginResetModel();
    table_ = table;
    columns_ = columns;
    rows_ = std::move(rows);
    // One empty decision per row: decisions_[i] belongs to rows_[i], and what was decided for the
    // previous rows is dropped.
    decisions_.assign(rows_.size(), {});
    // The old indexes could point past the end of the new rows, so they go before views are told
    // to read again. Refilter fills the list anew under the filter already set.
    shown_.clear();
    endResetModel();
    Refilter();
}

void ListCheckModel::SetFilter(Filter filter, RowAnswer::Status status) {
    filter_ = filter;
    status_ = status;
    Refilter();
}

void ListCheckModel::Refilter() {
    // A full reset rather than row by row removal, so a view loses its selection and current row
    // whenever the filter is set.
    beginResetModel();
    shown_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The test reads the check's answer and not the decision, so an accepted row that needed a
        // look still counts as needing one.
        const RowAnswer& answer = rows_[i].Answer;
        const bool shown = filter_ == Filter::All || (filter_ == Filter::NeedsLook && answer.NeedsLook()) ||
                           (filter_ == Filter::Status && answer.RowStatus == status_);
        if (shown) {
            shown_.push_back(i);
        }
    }
    endResetModel();
}

int ListCheckModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ListCheckModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const ListCheck::CheckedRow* ListCheckModel::RowAt(int row) const {
    // A view's row is a position in shown_, whose entry is the index into rows_. With shown_
    // holding 2, 5 and 9, row 1 gives rows_[5] and row 3 gives null. The pointer holds until the
    // next Reset; a change of filter leaves it valid but moves the row number.
    return row >= 0 && static_cast<std::size_t>(row) < shown_.size() ? &rows_[shown_[static_cast<std::size_t>(row)]]
                                                                     : nullptr;
}

const ListCheckModel::Decision* ListCheckModel::DecisionAt(int row) const {
    return RowAt(row) != nullptr ? &decisions_[shown_[static_cast<std::size_t>(row)]] : nullptr;
}

bool ListCheckModel::Rejected(int row) const {
    const Decision* decision = DecisionAt(row);
    return decision != nullptr && decision->Made == Decision::What::Rejected;
}

bool ListCheckModel::Accepted(int row) const {
    const Decision* decision = DecisionAt(row);
    return decision != nullptr && decision->Made == Decision::What::Accepted;
}

void ListCheckModel::SetRejected(int row, bool rejected) {
    // Passing false puts the row back to undecided, which also clears an acceptance.
    Decide(row, {rejected ? Decision::What::Rejected : Decision::What::None, {}, RowAnswer::Kind::None});
}

void ListCheckModel::Accept(int row, const RowAnswer::Candidate* chosen) {
    const ListCheck::CheckedRow* checked = RowAt(row);
    if (checked == nullptr) {
        return;
    }
    // The code and kind are stored in the decision itself, so they no longer depend on the
    // candidate passed in.
    Decide(row, chosen != nullptr ? Decision{Decision::What::Accepted, chosen->Code, chosen->CodeKind}
                                  : Decision{Decision::What::Accepted, checked->Answer.Code, checked->Answer.CodeKind});
}

void ListCheckModel::Decide(int row, Decision decision) {
    if (RowAt(row) == nullptr) {
        return;
    }
    decisions_[shown_[static_cast<std::size_t>(row)]] = std::move(decision);
    // The whole row is announced because status, code and kind can all change. The row stays
    // visible, as no filtering follows a decision.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QVariant ListCheckModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, which RowAt answers with null.
    const ListCheck::CheckedRow* row = RowAt(index.row());
    if (row == nullptr || table_ == nullptr) {
        return {};
    }
    const RowAnswer& answer = row->Answer;
    if (role == Qt::BackgroundRole && index.column() == Status) {
        // An acceptance overrides the status colour; a rejected row keeps the colour of its
        // status.
        return Accepted(index.row()) ? AcceptedColour : StatusColour(answer.RowStatus);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) {
        return {};
    }
    // RowAt succeeded above, so DecisionAt cannot return null here.
    const Decision& decision = *DecisionAt(index.row());
    const bool accepted = decision.Made == Decision::What::Accepted;
    switch (index.column()) {
    case Row:
        return static_cast<qulonglong>(row->DataRow);
    case Status:
        if (accepted) {
            return QStringLiteral("✔ 採用");
        }
        return Text(RowAnswer::StatusLabel(answer.RowStatus)) +
               (Rejected(index.row()) ? QStringLiteral("（提案を却下）") : QString());
    case Name:
        return columns_.Name ? Text(table_->Cell(row->TableRow, *columns_.Name)) : QString();
    case Address:
        return QString::fromStdString(columns_.AddressOf(*table_, row->TableRow));
    case Given:
        return Text(answer.GivenCode);
    case Code:
        // A rejected row still shows the code the check suggested; the list's own code takes its
        // place in AddedCells and Labels.
        return Text(accepted ? decision.Code : answer.Code);
    case Kind:
        return Text(RowAnswer::KindLabel(accepted ? decision.CodeKind : answer.CodeKind));
    case Confidence:
        // Without a code the cell stays blank instead of showing a confidence in nothing.
        return answer.Code.empty() ? QVariant() : QVariant(answer.Confidence);
    case Reasons:
        return QString::fromStdString(answer.JoinedReasons());
    default:
        return {};
    }
}

QVariant ListCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The order must follow the Column enum, since the section number is the index.
    static const char* const Headers[ColumnCount] = {"行",           "判定", "名前",   "住所", "元の番号",
                                                     "確認後の番号", "種別", "信頼度", "根拠"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return {};
    }
    return QString::fromUtf8(Headers[section]);
}

std::vector<std::size_t> ListCheckModel::Counts() const {
    // Indexed by the numeric value of the status, so Unknown must remain the highest one or the
    // counting below would write past the end.
    std::vector<std::size_t> counts(static_cast<std::size_t>(RowAnswer::Status::Unknown) + 1, 0);
    for (const ListCheck::CheckedRow& row : rows_) {
        ++counts[static_cast<std::size_t>(row.Answer.RowStatus)];
    }
    return counts;
}

std::vector<std::vector<std::string>> ListCheckModel::AddedCells() const {
    std::vector<std::vector<std::string>> added = ListCheck::AddedCells(*table_, columns_, rows_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The added cells are indexed by the row's place in the table, the decisions by its place
        // in rows_; the two can differ.
        std::vector<std::string>& cells = added[rows_[i].TableRow];
        const Decision& decision = decisions_[i];
        if (decision.Made == Decision::What::Rejected) {
            // Cell 0 holds the status, 1 the code and 2 the kind. A rejection appends to the
            // status the check gave, an acceptance replaces it.
            cells[0] += "（提案を却下）";
            cells[1] = rows_[i].Answer.GivenCode;
        } else if (decision.Made == Decision::What::Accepted) {
            cells[0] = "採用";
            cells[1] = decision.Code;
            cells[2] = std::string(RowAnswer::KindLabel(decision.CodeKind));
        }
    }
    return added;
}

// An individual business code's barcode is the code alone; any other code takes the address number.
// A rejected suggestion leaves the list's own code, whose kind the check did not establish.
bool ListCheckModel::Confirmed(std::size_t i) const {
    // A rejection confirms a row as much as an acceptance does, since either way a person has
    // settled which code to use.
    return decisions_[i].Made != Decision::What::None || rows_[i].Answer.RowStatus == RowAnswer::Status::Ok;
}

std::size_t ListCheckModel::ConfirmedCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // The same test as in Labels, so this equals the number of labels made when confirmedOnly
        // is true.
        count += Confirmed(i) ? 1 : 0;
    }
    return count;
}

std::vector<LabelRecord> ListCheckModel::Labels(const TownAreaSplit& split, bool confirmedOnly) const {
    const CustomerBarcodeMaker maker(split);
    const std::optional<std::size_t> department = DepartmentColumn(*table_, columns_.HeaderRow);
    TextFolding folding;
    std::vector<LabelRecord> labels;
    labels.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (confirmedOnly && !Confirmed(i)) {
            continue;
        }
        const ListCheck::CheckedRow& row = rows_[i];
        LabelRecord label;
        const Decision& decision = decisions_[i];
        const bool accepted = decision.Made == Decision::What::Accepted;
        // The list's own code is used after a rejection, or when nothing was accepted and the
        // check found no code. If the list has A and the check suggests B, an undecided row gets
        // B, a rejected one A, and one accepted with candidate C gets C.
        const bool useGiven = decision.Made == Decision::What::Rejected || (!accepted && row.Answer.Code.empty());
        label.Code = useGiven ? row.Answer.GivenCode : accepted ? decision.Code : row.Answer.Code;
        const RowAnswer::Kind kind = accepted ? decision.CodeKind : row.Answer.CodeKind;
        // The kind describes the suggested or accepted code, so it must not be applied to the
        // list's own: a rejected Individual suggestion gets an Area barcode.
        const bool individual = !useGiven && kind == RowAnswer::Kind::Individual;
        label.Address = columns_.AddressOf(*table_, row.TableRow);
        if (columns_.Name) {
            label.Name = std::string(table_->Cell(row.TableRow, *columns_.Name));
        }
        if (department) {
            label.Department = std::string(table_->Cell(row.TableRow, *department));
        }
        // An establishment's own code means the list knows the row's name as an establishment's.
        label.Organisation = individual || folding.HoldsLegalForm(label.Name);
        label.Barcode = maker.Make(label.Code, label.Address, individual ? CodeKind::Individual : CodeKind::Area);
        labels.push_back(std::move(label));
    }
    return labels;
}
