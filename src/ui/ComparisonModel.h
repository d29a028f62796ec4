#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QString>

struct AddressCodeChange;
struct ListComparison;

// The records a new list changes, one row each, for a table: what happened to it (追加, 削除,
// 変更, 番号の変更), its code (〒100-8001), name and address in the new list (the current one for
// a removed record), and each field it changes as old → new, on one line. The codes a new list of
// ordinary codes adds, removes or changes follow, each with its places.
class ComparisonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows the records of the comparison, or none.
    void SetComparison(const ListComparison* comparison);
    // Shows the codes a new list of ordinary codes changes after the records.
    void SetAddressChanges(const std::vector<AddressCodeChange>& codes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QString Kind;
        QString Code;
        QString Name;
        QString Address;
        QString Before;
    };

    const Row& RowAt(int row) const;

    std::vector<Row> rows_;
    std::vector<Row> codeRows_;
};
