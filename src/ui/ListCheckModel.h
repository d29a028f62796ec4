#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "labels/LabelRecord.h"
#include "labels/TownAreaSplit.h"
#include "listcheck/ListCheck.h"
#include "sheets/Columns.h"
#include "sheets/Table.h"

// The checked rows of a customer list as a table: row number, status (as text, with a colour
// beside it, never the colour alone), name, address, the code the list has, the code to use, its
// kind, the confidence and the reasons. Shows the rows of one status, every row, or those that
// need a look (the default: every status but 正しい, and 正しい below the confidence taken without a
// look). Each row's suggestion, or one of its candidates, can be accepted (判定 採用, with its own
// colour), or rejected, which keeps the list's own code in the saved file.
class ListCheckModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Filter { NeedsLook, All, Status };
    enum Column { Row, Status, Name, Address, Given, Code, Kind, Confidence, Reasons, ColumnCount };

    explicit ListCheckModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The table and columns must outlive the model's use of them, until the next Reset.
    void Reset(const Table* table, const Columns& columns, std::vector<ListCheck::CheckedRow> rows);
    void SetFilter(Filter filter, RowAnswer::Status status = RowAnswer::Status::Ok);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The checked row shown at a table row, or null.
    const ListCheck::CheckedRow* RowAt(int row) const;
    void SetRejected(int row, bool rejected);
    bool Rejected(int row) const;
    // Takes the row's suggestion, or the candidate given, as the row's code.
    void Accept(int row, const RowAnswer::Candidate* chosen = nullptr);
    bool Accepted(int row) const;
    // How many rows the last check answered, whatever the filter shows.
    std::size_t CheckedCount() const { return rows_.size(); }
    // A label for each checked row, or only for those confirmed (正しい, or accepted or rejected by
    // the person): its name, department and address as the command line takes them, the code to use
    // (the list's own where the suggestion was rejected) and that code's barcode.
    std::vector<LabelRecord> Labels(const TownAreaSplit& split, bool confirmedOnly = false) const;
    // How many checked rows are confirmed.
    std::size_t ConfirmedCount() const;
    // Rows per status, over every checked row.
    std::vector<std::size_t> Counts() const;
    // The cells the saved file adds, with the rejected suggestions replaced by the list's own code
    // and the accepted ones by the code taken.
    std::vector<std::vector<std::string>> AddedCells() const;

private:
    // What the person decided for a row, and the code taken when accepted.
    struct Decision {
        enum class What { None, Accepted, Rejected } Made = What::None;
        std::string Code;
        RowAnswer::Kind CodeKind = RowAnswer::Kind::None;
    };

    void Refilter();
    bool Confirmed(std::size_t i) const;
    void Decide(int row, Decision decision);
    const Decision* DecisionAt(int row) const;

    const Table* table_ = nullptr;
    Columns columns_;
    std::vector<ListCheck::CheckedRow> rows_;
    std::vector<Decision> decisions_;
    std::vector<std::size_t> shown_;
    Filter filter_ = Filter::NeedsLook;
    RowAnswer::Status status_ = RowAnswer::Status::Ok;
};
