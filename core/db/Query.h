#pragma once

#include "core/db/Connection.h"

#include <memory>

namespace orv::db {

// A long-lived list query (the program's adq... objects): a statement whose
// rows are read into memory in the statement's order, with a current row,
// re-query that keeps the position, locate by ID, and the record-set filter.
// Iterate with: for (q.first(); !q.eof(); q.next()) { q.field("Popis")... }
class Query {
public:
    explicit Query(Connection& connection);
    Query(Connection& connection, const QString& sql, const Params& params = {});

    Connection& connection() const { return *m_connection; }
    void setSql(const QString& sql, const Params& params = {});
    const QString& sql() const { return m_sql; }

    // Raise DbError when the statement fails.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Reads the rows again and stays on the row with the same ID (or the same
    // position when that row is gone).
    void requery();

    int rowCount() const { return m_rows.rowCount; }
    bool isEmpty() const { return m_rows.rowCount == 0; }
    int position() const { return m_pos; }
    bool setPosition(int row);
    void first() { m_pos = 0; }
    void next() { ++m_pos; }
    bool eof() const { return m_pos < 0 || m_pos >= m_rows.rowCount; }

    // Moves to the row whose ID is id; false (position unchanged) when absent.
    bool locate(qint64 id);
    bool locate(const QString& column, const QVariant& value);

    const QStringList& columnNames() const { return m_rows.columns; }
    int columnIndex(const QString& name) const { return m_rows.indexOf(name); }
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    // Field of the current row; an unknown column raises DbError.
    Field field(const QString& name) const;
    Field field(int row, const QString& name) const;
    Field field(int row, int column) const { return m_rows.at(row, column); }
    const ResultSet& rows() const { return m_rows; }

    // The record-set filter.  Returns an empty text when the filter is in
    // force (an empty filter text switches it off), otherwise the reason why
    // the text was refused; a refused text leaves the rows unfiltered.
    QString setFilter(const QString& text);
    void clearFilter();
    const QString& filterText() const { return m_filterText; }
    bool isFiltered() const { return !m_filterSql.isEmpty(); }

private:
    int checkedColumn(const QString& name) const;
    void load();

    Connection* m_connection;
    QString m_sql;
    Params m_params;
    QString m_filterText;
    QString m_filterSql;
    Params m_filterParams;
    QStringList m_baseColumns;
    ResultSet m_rows;
    int m_pos = -1;
    bool m_open = false;
};

} // namespace orv::db
