/*
 * Turns the outcome of comparing an old and a new list into ready-made text rows for a Qt table.
 * SetComparison and SetAddressChanges each rebuild one vector and leave the other as it was. The
 * table shows rows_ first and codeRows_ straight after it, an order that RowAt and rowCount share.
 * The texts are made during the rebuild, so the comparison is not needed once the call returns.
 */
#include "ui/ComparisonModel.h"

#include <array>

#include "listupdate/AddressListImport.h"
#include "listupdate/ListComparison.h"
#include "ui/AnsiText.h"

namespace {

const std::array<QString, 5> Headers = {QStringLiteral("種類"), QStringLiteral("郵便番号"), QStringLiteral("事業所名"),
                                        QStringLiteral("所在地"), QStringLiteral("変更内容")};

const QString Arrow = QStringLiteral(" → ");

QString AddressOf(const ListRecord& record) {
    return FromAnsi(record.Address());
}

// A code as the search window writes it: 〒963-8540.
QString CodeText(const QString& code) {
    // Seven characters are split after the third, so 1008001 becomes 〒100-8001. A text of another
    // length passes through unchanged.
    return code.size() == 7 ? QStringLiteral("〒") + code.left(3) + u'-' + code.mid(3) : code;
}

QString CodeOf(const ListRecord& record) {
    return CodeText(FromAnsi(record.Code()));
}

QString KindOf(const ListRecord& record) {
    // Only the exact text 1 gives 私書箱; an empty or unknown kind falls to 事業所.
    return record.Kind() == "1" ? QStringLiteral("私書箱") : QStringLiteral("事業所");
}

// Each field a changed record changes, old → new, on one line.
QString ChangedFields(const ListRecord& old, const ListRecord& now) {
    // The fields are compared as stored, and only those that differ are converted. When none of
    // the three differs the result is empty.
    QStringList parts;
    if (old.Address() != now.Address()) {
        parts << QStringLiteral("所在地：") + AddressOf(old) + Arrow + AddressOf(now);
    }
    if (old.Office() != now.Office()) {
        parts << QStringLiteral("取扱局：") + FromAnsi(old.Office()) + Arrow + FromAnsi(now.Office());
    }
    if (old.Kind() != now.Kind()) {
        parts << QStringLiteral("種別：") + KindOf(old) + Arrow + KindOf(now);
    }
    return parts.join(QStringLiteral("　"));
}

} // namespace

void ComparisonModel::SetComparison(const ListComparison* comparison) {
    // The rows may change only between beginResetModel and endResetModel, which make attached
    // views drop their indexes and ask again. A null comparison leaves rows_ empty.
    beginResetModel();
    rows_.clear();
    if (comparison) {
        auto add = [this](const QString& kind, const ListRecord& record, const QString& before) {
            rows_.push_back({kind, CodeOf(record), FromAnsi(record.Name()), AddressOf(record), before});
        };
        for (const RecordChange& change : comparison->Changed) {
            add(QStringLiteral("変更"), change.New, ChangedFields(change.Old, change.New));
        }
        // A moved record stands under its new code, with both codes in the last column.
        for (const RecordChange& move : comparison->Moved) {
            add(QStringLiteral("番号の変更"), move.New, QStringLiteral("郵便番号：") + CodeOf(move.Old) + Arrow + CodeOf(move.New));
        }
        for (const ListRecord& record : comparison->Added) {
            add(QStringLiteral("追加"), record, {});
        }
        for (const ListRecord& record : comparison->Removed) {
            add(QStringLiteral("削除"), record, {});
        }
    }
    endResetModel();
}

// Changed codes first, then added, then removed, as the records above them; a code's texts are made
// only in the pass that shows it, a whole list of new codes being some 120,000 rows.
void ComparisonModel::SetAddressChanges(const std::vector<AddressCodeChange>& codes) {
    beginResetModel();
    codeRows_.clear();
    codeRows_.reserve(codes.size());
    const QString name = QStringLiteral("（地域の郵便番号）");
    const QString kinds[] = {QStringLiteral("変更"), QStringLiteral("追加"), QStringLiteral("削除")};
    for (int pass = 0; pass < 3; ++pass) {
        for (const AddressCodeChange& change : codes) {
            // No old text means the code is new (1), no new text means it is gone (2), and
            // otherwise it changed (0). The number is both the pass that shows the code and its
            // index in kinds, so the two orders must agree.
            const int kind = change.Old.empty() ? 1 : change.New.empty() ? 2 : 0;
            if (kind != pass) {
                continue;
            }
            // A removed code has no new places, so its old ones are shown.
            const QString shown = QString::fromStdString(kind == 2 ? change.Old : change.New);
            const QString before =
                kind == 0 ? QStringLiteral("所在地：") + QString::fromStdString(change.Old) + Arrow + shown : QString();
            codeRows_.push_back({kinds[kind], CodeText(QString::fromStdString(change.Code)), name, shown, before});
        }
    }
    endResetModel();
}

const ComparisonModel::Row& ComparisonModel::RowAt(int row) const {
    const auto index = static_cast<std::size_t>(row);
    // With 3 records and 2 codes, row 1 is rows_[1] and row 4 is codeRows_[1]. The row must be
    // below rowCount.
    return index < rows_.size() ? rows_[index] : codeRows_[index - rows_.size()];
}

int ComparisonModel::rowCount(const QModelIndex& parent) const {
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size() + codeRows_.size());
}

int ComparisonModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Headers.size());
}

QVariant ComparisonModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const Row& row = RowAt(index.row());
    // The cells stand in the order of Headers. A tooltip gets the same text, so one cut by a
    // narrow column can still be read whole.
    const std::array<const QString*, 5> cells = {&row.Kind, &row.Code, &row.Name, &row.Address, &row.Before};
    return *cells[static_cast<std::size_t>(index.column())];
}

QVariant ComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return Headers[static_cast<std::size_t>(section)];
    }
    // Rows are numbered from 1.
    return section + 1;
}
