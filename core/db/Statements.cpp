/*
 * Runs single writes and inserts for list queries, turning an engine error or a write that changes
 * nothing into one message sent through the MessagePort after the current transaction.
 * InsertAndLocate builds on ExecuteStatement: after the insert it reads the new key on the same
 * connection, requeries the list and moves it to that row.
 */
#include "core/db/Statements.h"

#include <QDebug>

namespace orv::db {

QString writeFailedText() {
    return QStringLiteral("Při ukládání záznamu došlo k chybě: metoda \"Execute\" selhala.");
}

QString writeFailedText(const QString& table) {
    return QStringLiteral("Při ukládání záznamu do \"") + table +
           QStringLiteral("\" došlo k chybě: metoda \"Execute\" selhala.");
}

QString newRecordNotFoundText() {
    return QStringLiteral("Chyba: nelze nalézt nově vložený záznam!");
}

qint64 ExecuteStatement(Connection& connection, const QString& sql, const Params& params, MessagePort& port,
                        const QString& failureMessage) {
    qint64 changed = 0;
    QString message = failureMessage;
    try {
        changed = connection.execute(sql, params);
    } catch (const DbError& e) {
        qWarning().noquote() << "ExecuteStatement:" << e.text();
        // The user learns whether to wait for another workstation or to
        // look after the file.
        message = e.withCause(message);
        changed = 0;
    }
    // A write that changes no rows fails just as a refused one does, for example an UPDATE whose
    // WHERE matches nothing.
    if (changed <= 0) {
        // Inside a transaction the message waits for its end (the caller rolls back).
        connection.afterTransaction([&port, message] { port.error(message); });
        return 0;
    }
    return changed;
}

qint64 InsertAndLocate(Query& list, const QString& sql, const Params& params, MessagePort& port,
                       const QString& failureMessage) {
    Connection& connection = list.connection();
    if (ExecuteStatement(connection, sql, params, port, failureMessage) <= 0)
        return -1;
    qint64 id = 0;
    QString message = newRecordNotFoundText();
    try {
        const ResultSet rs = connection.select(QStringLiteral("SELECT @@IDENTITY"));
        id = rs.rowCount ? rs.at(0, 0).toInt() : 0;
        list.requery();
    } catch (const DbError& e) {
        qWarning().noquote() << "InsertAndLocate:" << e.text();
        message = e.withCause(message);
        id = 0;
    }
    // A missing key, a failed read or a new row the list does not show (for example, one its
    // filter drops) all give the same text and -1.
    if (id <= 0 || !list.locate(id)) {
        connection.afterTransaction([&port, message] { port.error(message); });
        return -1;
    }
    return id;
}

} // namespace orv::db
