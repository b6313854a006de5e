#pragma once

#include "core/db/Connection.h"
#include "core/db/Filter.h"

#include <memory>

namespace orv::db {

// A long-lived list query (the program's adq... objects): a statement whose
// rows are read into memory in the statement's order, with a current row,
// re-query that keeps the position, locate by ID, and the record-set filter.
// The filter narrows the rows already read: setting or clearing it never
// runs the statement again, requery() does and filters what it reads.  Rows,
// positions and fields are those of the rows the filter keeps.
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

    int rowCount() const { return shown().rowCount; }
    bool isEmpty() const { return shown().rowCount == 0; }
    int position() const { return m_pos; }
    bool setPosition(int row);
    void first() { m_pos = 0; }
    void next() { ++m_pos; }
    bool eof() const { return m_pos < 0 || m_pos >= shown().rowCount; }

    // Moves to the row whose ID is id; false (position unchanged) when absent.
    bool locate(qint64 id);
    bool locate(const QString& column, const QVariant& value);

    const QStringList& columnNames() const { return shown().columns; }
    int columnIndex(const QString& name) const { return shown().indexOf(name); }
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    // Field of the current row; an unknown column raises DbError.
    Field field(const QString& name) const;
    Field field(int row, const QString& name) const;
    Field field(int row, int column) const { return shown().at(row, column); }
    const ResultSet& rows() const { return shown(); }

    // The record-set filter.  Returns an empty text when the filter is in
    // force (an empty filter text switches it off), otherwise the reason why
    // the text was refused; a refused text leaves the rows unfiltered.
    QString setFilter(const QString& text);
    void clearFilter();
    const QString& filterText() const { return m_filterText; }
    bool isFiltered() const { return m_filtered; }

private:
    // Where the list stands, so that it can stay on the same row (by ID, else
    // by position) when the rows change under it.
    struct Place {
        bool hadId = false;
        qint64 id = 0;
        int pos = -1;
    };

    const ResultSet& shown() const { return m_filtered ? m_kept : m_all; }
    int checkedColumn(const QString& name) const;
    void load();
    void applyFilter();
    Place place() const;
    void restore(const Place& place);

    Connection* m_connection;
    QString m_sql;
    Params m_params;
    QString m_filterText;
    RowFilter m_filter;
    bool m_filtered = false; // a filter is in force (m_filter is not empty)
    // The statement's columns and declared types without rows: what a filter
    // is compiled against, known also while the query is closed.
    ResultSet m_shape;
    ResultSet m_all;  // every row of the statement
    ResultSet m_kept; // the rows the filter keeps, when one is in force
    int m_pos = -1;
    bool m_open = false;
};

} // namespace orv::db
