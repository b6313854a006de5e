#include "core/db/Query.h"

#include "core/db/Filter.h"

#include <algorithm>

namespace orv::db {

Query::Query(Connection& connection) : m_connection(&connection) {}

Query::Query(Connection& connection, const QString& sql, const Params& params)
    : m_connection(&connection), m_sql(sql), m_params(params) {}

void Query::setSql(const QString& sql, const Params& params) {
    close();
    m_sql = sql;
    m_params = params;
}

void Query::load() {
    if (m_filterSql.isEmpty()) {
        m_rows = m_connection->select(m_sql, m_params);
        m_baseColumns = m_rows.columns;
        return;
    }
    // The filter narrows the statement's own rows and keeps their order.
    Params all = m_params;
    for (std::size_t i = 0; i < m_filterParams.size(); ++i)
        all.set(m_filterParams.nameAt(i), m_filterParams.valueAt(i));
    m_rows = m_connection->select(QStringLiteral("SELECT * FROM (") + m_sql + QStringLiteral(") WHERE ") +
                                      m_filterSql,
                                  all);
}

void Query::open() {
    load();
    m_open = true;
    m_pos = m_rows.rowCount > 0 ? 0 : -1;
}

void Query::close() {
    m_rows = ResultSet();
    m_open = false;
    m_pos = -1;
}

void Query::requery() {
    const int idColumn = m_rows.indexOf(QStringLiteral("ID"));
    const bool had = m_open && !eof() && idColumn >= 0;
    const qint64 id = had ? m_rows.at(m_pos, idColumn).toInt() : 0;
    const int oldPos = m_pos;
    load();
    m_open = true;
    if (m_rows.rowCount == 0) {
        m_pos = -1;
        return;
    }
    m_pos = std::clamp(oldPos, 0, m_rows.rowCount - 1);
    if (had)
        locate(id);
}

bool Query::setPosition(int row) {
    if (row < 0 || row >= m_rows.rowCount)
        return false;
    m_pos = row;
    return true;
}

bool Query::locate(qint64 id) {
    const int c = m_rows.indexOf(QStringLiteral("ID"));
    if (c < 0)
        return false;
    for (int r = 0; r < m_rows.rowCount; ++r) {
        const Field f = m_rows.at(r, c);
        if (!f.isNull() && f.toInt() == id) {
            m_pos = r;
            return true;
        }
    }
    return false;
}

bool Query::locate(const QString& column, const QVariant& value) {
    const int c = checkedColumn(column);
    const QString wanted = value.toString();
    for (int r = 0; r < m_rows.rowCount; ++r) {
        const Field f = m_rows.at(r, c);
        if (value.isNull() ? f.isNull() : (!f.isNull() && f.toString().compare(wanted, Qt::CaseInsensitive) == 0)) {
            m_pos = r;
            return true;
        }
    }
    return false;
}

int Query::checkedColumn(const QString& name) const {
    const int c = m_rows.indexOf(name);
    if (c < 0)
        throw DbError(QStringLiteral("Položka ") + name +
                      QStringLiteral(" nebyla v kolekci nalezena (odpovídá požadovanému názvu nebo pořadí)."));
    return c;
}

Field Query::field(const QString& name) const {
    const int c = checkedColumn(name);
    if (eof())
        throw DbError(QStringLiteral("Aktuální záznam neexistuje (seznam je prázdný nebo je na konci)."));
    return m_rows.at(m_pos, c);
}

Field Query::field(int row, const QString& name) const {
    const int c = checkedColumn(name);
    if (row < 0 || row >= m_rows.rowCount)
        throw DbError(QStringLiteral("Řádek ") + QString::number(row) + QStringLiteral(" neexistuje."));
    return m_rows.at(row, c);
}

QString Query::setFilter(const QString& text) {
    QStringList columns = m_baseColumns.isEmpty() ? m_rows.columns : m_baseColumns;
    if (columns.isEmpty()) {
        // Not opened yet: the statement's columns come from a read of its rows.
        m_baseColumns = m_connection->select(m_sql, m_params).columns;
        columns = m_baseColumns;
    }
    QString error;
    const std::optional<FilterCondition> cond = translateFilter(text, columns, &error);
    if (!cond) {
        m_filterText.clear();
        m_filterSql.clear();
        m_filterParams = Params();
    } else {
        m_filterText = text;
        m_filterSql = cond->sql;
        m_filterParams = cond->params;
    }
    if (m_open)
        requery();
    return cond ? QString() : error;
}

void Query::clearFilter() { setFilter(QString()); }

} // namespace orv::db
