#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include "search/BothListsSearch.h"
#include "search/Establishment.h"
#include "search/SearchResult.h"

class AddressBook;
class EstablishmentIndex;

// The rows of an establishment search for a table view: code (as 〒100-8798), name, reading in
// full-width katakana, address, handling office and kind (大口事業所, 私書箱, or 地域 for an ordinary
// place of the list of area codes, which has no name or office; 廃止 and the last edition's date for
// an establishment gone from the list, whose rows follow the others). Rows start in rank order; a column's
// sort keeps the rank order among equal cells, and sorting on no column (-1) brings it back. Names
// and readings sort by the reading with legal forms left out, as Japanese lists are ordered (50音順).
//
// The model shares the index its rows come from and reads each row's fields from it when the row is
// first shown, so a search that matches most of the list fills the table at once.
class EstablishmentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Code, Name, Reading, Address, Office, Kind, ColumnCount };
    using Cells = std::array<QString, ColumnCount>;

    // The row of an establishment gone from the list: its record in the last edition it was in, the
    // kind cell saying 廃止 and that edition's date.
    static Cells GoneCells(const Establishment& record, int year, int month, int day);

    explicit EstablishmentTableModel(QObject* parent = nullptr);

    // Shows the hits of a search of `index`, sorted as the last sort asked.
    void SetResult(std::shared_ptr<const EstablishmentIndex> index, const SearchResult& result);
    // Shows the hits of a search over both lists; the book gives the places' rows and must outlive
    // the rows shown. Rows of establishments gone from the list, when given, follow the hits.
    void SetResult(std::shared_ptr<const EstablishmentIndex> index, const AddressBook* book,
                   const BothListsResult& result, std::vector<Cells> gone = {});
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QString Cell(int row, Column column) const;
    // Whether the row is of an establishment gone from the list.
    bool IsGone(int row) const;
    // The rows given, in that order, one a line with their cells tab-separated.
    QString TabSeparated(const QList<int>& rows) const;
    // The rows given as address labels: code, address and name one a line, a blank line between rows.
    // A gone establishment's code is followed by （廃止）, so the copy is not taken for a valid code.
    QString AddressLabels(const QList<int>& rows) const;

private:
    const Cells& RowCells(int row) const;
    // The cells of a hit by its place in rank order.
    const Cells& HitCells(std::size_t place) const;
    void SortRows();

    std::vector<QCollatorSortKey> SortKeys(std::size_t column) const;

    Cells PlaceCells(const AddressPlace& place) const;
    std::shared_ptr<const EstablishmentIndex> index_;
    const AddressBook* book_ = nullptr;
    std::optional<AddressPlace> addressPlace_;
    // The hits in rank order, and the cells of each once read.
    std::vector<BothListsHit> hits_;
    mutable std::vector<std::optional<Cells>> cells_;
    // The rows of gone establishments, after the hits in rank order.
    std::vector<Cells> gone_;
    // Each shown row's place among the hits.
    std::vector<std::size_t> places_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
