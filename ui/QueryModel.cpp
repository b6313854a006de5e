/*
 * Shows a db::Query as a flat read-only table: reset() maps each Column to a query column by field
 * name once, and cells are read from the query on demand as display text. Headers give the
 * caption, and under FieldNameRole the field name.
 */
#include "ui/QueryModel.h"

#include "ui/GridLayout.h"

namespace orv::ui {

QueryModel::QueryModel(db::Query& query, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_query(query), m_columns(std::move(columns)) {
    // m_indexes must hold one entry per column before any view asks for data.
    reset();
}

void QueryModel::reset() {
    beginResetModel();
    m_indexes.clear();
    for (const Column& c : m_columns)
        m_indexes.push_back(m_query.isOpen() ? m_query.columnIndex(c.field) : -1);
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // A flat table: child indexes have no rows, and a closed query shows none.
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.rowCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    // Only display text is answered; the row check catches a query that shrank before reset().
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount() ||
        index.column() >= columnCount())
        return {};
    // Runs inside painting, where nothing may throw; a query read again
    // with other columns before reset() shows blank cells.
    const int column = m_indexes[static_cast<std::size_t>(index.column())];
    // Guards against a column index beyond the query's current column count.
    if (column < 0 || column >= m_query.rows().columnCount())
        return {};
    try {
        return m_query.field(index.row(), column).toString();
    } catch (const std::exception&) {
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < static_cast<int>(m_columns.size())) {
        if (role == Qt::DisplayRole)
            return m_columns[static_cast<std::size_t>(section)].caption;
        // Grid layouts are stored by field name.
        if (role == FieldNameRole)
            return m_columns[static_cast<std::size_t>(section)].field;
    }
    // Vertical headers and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace orv::ui
