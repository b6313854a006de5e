#pragma once

#include "core/db/Query.h"

#include <QAbstractTableModel>

#include <vector>

namespace orv::ui {

// A read-only table model over a list query: one column per field, with a
// Czech caption.  Call reset() after the query was re-read.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
    };
    QueryModel(db::Query& query, std::vector<Column> columns, QObject* parent = nullptr);

    void reset();
    db::Query& query() const { return m_query; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    db::Query& m_query;
    std::vector<Column> m_columns;
    std::vector<int> m_indexes;
};

} // namespace orv::ui
