#pragma once

#include "core/GridColumns.h"
#include "core/db/Query.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace orv::ui {

// Money as the price list shows it: "# ### ### ##0.00" with a decimal comma.
QString moneyText(double value);

// The rows of a price list query (items or groups) in the columns of a grid
// catalogue.  Cells are read from the query when they are drawn, so a sheet
// of any size costs nothing to show beyond its visible rows.  Call reset()
// after the query was read again or moved.
class PriceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Answered for every cell: the row is marked, the row is the query's
    // current row.
    static constexpr int MarkedRole = Qt::UserRole + 1;
    static constexpr int CurrentRole = Qt::UserRole + 2;

    PriceListModel(db::Query& query, std::vector<GridColumn> columns, QObject* parent = nullptr);

    void reset();
    db::Query& query() const { return m_query; }
    const std::vector<GridColumn>& columns() const { return m_columns; }
    int columnOfField(const QString& field) const;
    qint64 idAt(int row) const;

    // Whether a row ID is marked; none is without it.
    std::function<bool(qint64)> isMarked;
    // Whether purchase prices are shown; NakCena is blank otherwise.
    std::function<bool()> purchasePricesVisible = [] { return true; };

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The availability column "D": its letters in words.
    bool isAvailabilityColumn(int column) const;
    static QString availabilityTip(); // "Dostupnost: S - skladem, O - na objednávku, ..."
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

    // The text of a cell as drawn.
    QString text(int row, int column) const;

private:
    enum class Kind { Text, Money, Purchase, Rate };
    QVariant cell(const QModelIndex& index, int role) const;

    db::Query& m_query;
    std::vector<GridColumn> m_columns;
    std::vector<Kind> m_kinds;
    std::vector<int> m_indexes; // query column of each grid column, -1 when absent
    int m_idColumn = -1;
    int m_errorColumn = -1;
};

// Draws marked rows grey (navy when current) over the grid's own drawing of
// the current row.
class MarkedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace orv::ui
