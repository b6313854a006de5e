/*
 * Holds a statement's rows in memory with a current position, optionally narrowed by a record-set
 * filter. load reads every row into m_all, records the column shape and, when a filter is in
 * force, recompiles it and copies the matching rows into m_kept. shown() picks one of the two
 * sets, so positions, fields and locate all work on the filtered rows. place and restore carry the
 * current row across a requery or a filter change.
 */
#include "core/db/Query.h"

#include <algorithm>

namespace orv::db {

namespace {

ResultSet shapeOf(const ResultSet& rows) {
    ResultSet shape;
    // Only columns, declared types and the name index are copied; cells and rowCount stay empty.
    shape.columns = rows.columns;
    shape.declaredTypes = rows.declaredTypes;
    shape.columnIndex = rows.columnIndex;
    return shape;
}

} // namespace

Query::Query(Connection& connection) : m_connection(&connection) {}

Query::Query(Connection& connection, const QString& sql, const Params& params)
    : m_connection(&connection), m_sql(sql), m_params(params) {}

void Query::setSql(const QString& sql, const Params& params) {
    close();
    m_sql = sql;
    m_params = params;
    // Dropping the old shape makes the next setFilter read the new statement's columns.
    m_shape = ResultSet();
}

void Query::load() {
    m_all = m_connection->select(m_sql, m_params);
    m_shape = shapeOf(m_all);
    if (m_filtered) {
        // Compiled again for what the statement gives now: a statement set
        // anew may have other columns or types.
        QString error;
        std::optional<RowFilter> filter = RowFilter::compile(m_filterText, m_shape, &error);
        if (!filter) {
            // m_filtered stays set, so after this throw shown() gives an empty m_kept while m_all
            // holds the fresh rows.
            m_kept = ResultSet();
            throw DbError(error);
        }
        m_filter = std::move(*filter);
    }
    applyFilter();
}

// The kept rows are copied with their texts, in the statement's order, so
// that callers read them as any other result.
void Query::applyFilter() {
    m_kept = ResultSet();
    if (!m_filtered)
        return;
    m_kept.columns = m_all.columns;
    m_kept.declaredTypes = m_all.declaredTypes;
    m_kept.columnIndex = m_all.columnIndex;
    std::vector<int> kept;
    for (int r = 0; r < m_all.rowCount; ++r)
        if (m_filter.matches(m_all, r))
            kept.push_back(r);
    const std::size_t columns = m_all.columns.size();
    m_kept.cells.reserve(kept.size() * columns);
    // The arena reserve assumes an even text size per row: 9000 bytes over 30 rows with 10 kept
    // reserves 3000 bytes. The check avoids dividing by zero.
    if (m_all.rowCount > 0)
        m_kept.arena.reserve(m_all.arena.size() / static_cast<std::size_t>(m_all.rowCount) * kept.size());
    for (const int r : kept) {
        const Cell* row = m_all.cells.data() + static_cast<std::size_t>(r) * columns;
        for (std::size_t c = 0; c < columns; ++c) {
            Cell cell = row[c];
            if (cell.type == StorageType::Text || cell.type == StorageType::Blob) {
                const std::size_t offset = m_kept.arena.size();
                // Text and blob cells point into their own set's arena, so the bytes are copied
                // and the offset is rebased.
                m_kept.arena.append(m_all.arena, cell.offset, cell.length);
                cell.offset = offset;
            }
            m_kept.cells.push_back(cell);
        }
    }
    m_kept.rowCount = static_cast<int>(kept.size());
}

void Query::open() {
    load();
    m_open = true;
    m_pos = rowCount() > 0 ? 0 : -1;
}

void Query::close() {
    m_all = ResultSet();
    m_kept = ResultSet();
    m_open = false;
    m_pos = -1;
}

Query::Place Query::place() const {
    Place p;
    p.pos = m_pos;
    const int idColumn = shown().indexOf(QStringLiteral("ID"));
    // A row is remembered by ID only when the query is open, stands on a row and has an ID column;
    // otherwise restore uses the position alone.
    p.hadId = m_open && !eof() && idColumn >= 0;
    p.id = p.hadId ? shown().at(m_pos, idColumn).toInt() : 0;
    return p;
}

void Query::restore(const Place& p) {
    if (rowCount() == 0) {
        m_pos = -1;
        return;
    }
    // Clamping first keeps a valid row when the ID is gone: position 7 with 5 rows becomes 4.
    // locate then moves to the ID when it is found.
    m_pos = std::clamp(p.pos, 0, rowCount() - 1);
    if (p.hadId)
        locate(p.id);
}

void Query::requery() {
    const Place before = place();
    load();
    m_open = true;
    restore(before);
}

bool Query::setPosition(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    m_pos = row;
    return true;
}

bool Query::locate(qint64 id) {
    const ResultSet& rows = shown();
    const int c = rows.indexOf(QStringLiteral("ID"));
    if (c < 0)
        return false;
    for (int r = 0; r < rows.rowCount; ++r) {
        const Field f = rows.at(r, c);
        if (!f.isNull() && f.toInt() == id) {
            m_pos = r;
            return true;
        }
    }
    return false;
}

bool Query::locate(const QString& column, const QVariant& value) {
    const ResultSet& rows = shown();
    const int c = checkedColumn(column);
    const QString wanted = value.toString();
    for (int r = 0; r < rows.rowCount; ++r) {
        const Field f = rows.at(r, c);
        // A null value finds a null field; any other value is compared as text regardless of case,
        // so the integer 5 finds the text "5".
        if (value.isNull() ? f.isNull()
                           : (!f.isNull() && f.toString().compare(wanted, Qt::CaseInsensitive) == 0)) {
            m_pos = r;
            return true;
        }
    }
    return false;
}

int Query::checkedColumn(const QString& name) const {
    const int c = shown().indexOf(name);
    if (c < 0)
        throw DbError(
            QStringLiteral("Položka ") + name +
            QStringLiteral(" nebyla v kolekci nalezena (odpovídá požadovanému názvu nebo pořadí)."));
    return c;
}

Field Query::field(const QString& name) const {
    const int c = checkedColumn(name);
    if (eof())
        throw DbError(QStringLiteral("Aktuální záznam neexistuje (seznam je prázdný nebo je na konci)."));
    return shown().at(m_pos, c);
}

Field Query::field(int row, const QString& name) const {
    const int c = checkedColumn(name);
    if (row < 0 || row >= rowCount())
        throw DbError(QStringLiteral("Řádek ") + QString::number(row) + QStringLiteral(" neexistuje."));
    return shown().at(row, c);
}

QString Query::setFilter(const QString& text) {
    // Only a non-blank text runs the statement here, and only to learn its shape; the rows read
    // are not kept.
    if (m_shape.columns.isEmpty() && !text.trimmed().isEmpty()) {
        // Not read yet: the statement's columns and types come from a read of its rows.
        m_shape = shapeOf(m_connection->select(m_sql, m_params));
    }
    QString error;
    std::optional<RowFilter> filter = RowFilter::compile(text, m_shape, &error);
    // The place is taken before m_filtered changes, so it describes the row shown under the old
    // filter.
    const Place before = place();
    m_filtered = filter && !filter->isEmpty();
    // A refused text leaves an empty RowFilter with m_filtered false.
    m_filter = filter ? std::move(*filter) : RowFilter();
    m_filterText = m_filtered ? text : QString();
    if (m_open) {
        applyFilter();
        restore(before);
    }
    return filter ? QString() : error;
}

void Query::clearFilter() {
    setFilter(QString());
}

} // namespace orv::db
