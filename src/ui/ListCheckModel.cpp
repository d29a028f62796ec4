#include "ui/ListCheckModel.h"

#include <QColor>

#include "labels/TownAreaSplit.h"

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QColor StatusColour(RowAnswer::Status status) {
    switch (status) {
    case RowAnswer::Status::Ok:
        return QColor(0xDF, 0xF2, 0xDF);
    case RowAnswer::Status::Unknown:
        return QColor(0xF8, 0xD7, 0xDA);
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
    rejected_.assign(rows_.size(), false);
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
    beginResetModel();
    shown_.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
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
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int ListCheckModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const ListCheck::CheckedRow* ListCheckModel::RowAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < shown_.size() ? &rows_[shown_[static_cast<std::size_t>(row)]]
                                                                    : nullptr;
}

bool ListCheckModel::Rejected(int row) const {
    return RowAt(row) != nullptr && rejected_[shown_[static_cast<std::size_t>(row)]];
}

void ListCheckModel::SetRejected(int row, bool rejected) {
    if (RowAt(row) == nullptr) {
        return;
    }
    rejected_[shown_[static_cast<std::size_t>(row)]] = rejected;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

QVariant ListCheckModel::data(const QModelIndex& index, int role) const {
    const ListCheck::CheckedRow* row = RowAt(index.row());
    if (row == nullptr || table_ == nullptr) {
        return {};
    }
    const RowAnswer& answer = row->Answer;
    if (role == Qt::BackgroundRole && index.column() == Status) {
        return StatusColour(answer.RowStatus);
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    switch (index.column()) {
    case Row:
        return static_cast<qulonglong>(row->DataRow);
    case Status:
        return Text(RowAnswer::StatusLabel(answer.RowStatus)) +
               (Rejected(index.row()) ? QStringLiteral("（提案を却下）") : QString());
    case Name:
        return columns_.Name ? Text(table_->Cell(row->TableRow, *columns_.Name)) : QString();
    case Address:
        return QString::fromStdString(columns_.AddressOf(*table_, row->TableRow));
    case Given:
        return Text(answer.GivenCode);
    case Code:
        return Text(answer.Code);
    case Kind:
        return Text(RowAnswer::KindLabel(answer.CodeKind));
    case Confidence:
        return answer.Code.empty() ? QVariant() : QVariant(answer.Confidence);
    case Reasons:
        return QString::fromStdString(answer.JoinedReasons());
    default:
        return {};
    }
}

QVariant ListCheckModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const Headers[ColumnCount] = {"行", "判定", "名前", "住所", "元の番号", "確認後の番号", "種別", "信頼度", "根拠"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount) {
        return {};
    }
    return QString::fromUtf8(Headers[section]);
}

std::vector<std::size_t> ListCheckModel::Counts() const {
    std::vector<std::size_t> counts(static_cast<std::size_t>(RowAnswer::Status::Unknown) + 1, 0);
    for (const ListCheck::CheckedRow& row : rows_) {
        ++counts[static_cast<std::size_t>(row.Answer.RowStatus)];
    }
    return counts;
}

std::vector<std::vector<std::string>> ListCheckModel::AddedCells() const {
    std::vector<std::vector<std::string>> added = ListCheck::AddedCells(*table_, columns_, rows_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rejected_[i]) {
            std::vector<std::string>& cells = added[rows_[i].TableRow];
            cells[0] += "（提案を却下）";
            cells[1] = rows_[i].Answer.GivenCode;
        }
    }
    return added;
}

// An individual business code's barcode is the code alone; any other code takes the address number.
// A rejected suggestion leaves the list's own code, whose kind the check did not establish.
std::vector<LabelRecord> ListCheckModel::Labels(const TownAreaSplit& split) const {
    const CustomerBarcodeMaker maker(split);
    std::vector<LabelRecord> labels;
    labels.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ListCheck::CheckedRow& row = rows_[i];
        LabelRecord label;
        const bool useGiven = rejected_[i] || row.Answer.Code.empty();
        label.Code = useGiven ? row.Answer.GivenCode : row.Answer.Code;
        const bool individual = !useGiven && row.Answer.CodeKind == RowAnswer::Kind::Individual;
        label.Address = columns_.AddressOf(*table_, row.TableRow);
        if (columns_.Name) {
            label.Name = std::string(table_->Cell(row.TableRow, *columns_.Name));
        }
        label.Barcode = maker.Make(label.Code, label.Address, individual ? CodeKind::Individual : CodeKind::Area);
        labels.push_back(std::move(label));
    }
    return labels;
}
