#include "core/ChildRows.h"

#include "core/db/Statements.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace orv {

namespace {

bool isParent(const ChildTable& child, const QString& column) {
    return column.compare(child.parentColumn, Qt::CaseInsensitive) == 0;
}

bool listsParent(const ChildTable& child) {
    return std::any_of(child.columns.begin(), child.columns.end(),
                       [&](const QString& c) { return isParent(child, c); });
}

// The statement's parameters from the row; false when the row lacks a column.
bool rowParams(const ChildTable& child, const ChildRow& row, qint64 parentId, bool insert, db::Params* out) {
    for (const QString& column : child.columns) {
        if (isParent(child, column)) {
            if (insert)
                out->set(column, parentId);
            continue;
        }
        if (!row.values.contains(column)) {
            qWarning().noquote() << "WriteBackChildRows:" << child.table << "row" << row.LockID << "has no"
                                 << column;
            return false;
        }
        out->set(column, row.values.value(column));
    }
    if (insert && !listsParent(child))
        out->set(child.parentColumn, parentId);
    return true;
}

} // namespace

QString ChildTable::insertSql() const {
    QStringList names;
    QStringList params;
    for (const QString& c : columns) {
        names << c;
        params << QLatin1Char(':') + c;
    }
    if (!listsParent(*this)) {
        names << parentColumn;
        params << QLatin1Char(':') + parentColumn;
    }
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString ChildTable::updateSql(qint64 id) const {
    QStringList sets;
    for (const QString& c : columns)
        if (!isParent(*this, c))
            sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID = ") + QString::number(id);
}

Outcome WriteBackChildRows(db::Connection& connection, const ChildTable& child, qint64 parentId,
                           const std::vector<ChildRow>& rows, MessagePort& port) {
    const QString failure =
        child.failureMessage.isEmpty() ? db::writeFailedText(child.table) : child.failureMessage;

    std::vector<const ChildRow*> ordered;
    ordered.reserve(rows.size());
    QSet<qint64> kept;
    for (const ChildRow& row : rows) {
        ordered.push_back(&row);
        if (row.LockID >= 1)
            kept.insert(row.LockID);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ChildRow* a, const ChildRow* b) { return a->LockID < b->LockID; });

    try {
        db::Transaction tx(connection);
        const db::ResultSet stored =
            connection.select(QStringLiteral("SELECT * FROM ") + child.table + QStringLiteral(" WHERE ") +
                              child.parentColumn + QStringLiteral(" = ") + QString::number(parentId));
        const int idColumn = stored.indexOf(QStringLiteral("ID"));
        for (int r = 0; r < stored.rowCount; ++r) {
            const qint64 id = stored.at(r, idColumn).toInt();
            if (kept.contains(id))
                continue;
            if (db::ExecuteStatement(connection,
                                     QStringLiteral("DELETE FROM ") + child.table +
                                         QStringLiteral(" WHERE ID = ") + QString::number(id),
                                     {}, port, failure) <= 0)
                return Outcome::Refused;
        }
        for (const ChildRow* row : ordered) {
            const bool insert = row->LockID < 1;
            db::Params params;
            if (!rowParams(child, *row, parentId, insert, &params)) {
                port.error(failure);
                return Outcome::Refused;
            }
            const QString sql = insert ? child.insertSql() : child.updateSql(row->LockID);
            if (db::ExecuteStatement(connection, sql, params, port, failure) <= 0)
                return Outcome::Refused;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "WriteBackChildRows:" << e.text();
        port.error(failure);
        return Outcome::Refused;
    }
    return Outcome::Saved;
}

} // namespace orv
