#include "pricelist/Items.h"

#include "core/Locks.h"
#include "core/db/Statements.h"

namespace orv {

QString itemWithErrorText() {
    return QStringLiteral("Položku nelze použít - opravte položku otevřením a přeuložením nebo proveďte přepočet "
                          "cen.");
}

qint64 NeighbourId(const db::Query& list, const QString& keyField) {
    if (!list.isOpen() || list.rowCount() < 2 || list.eof())
        return -1;
    const int pos = list.position();
    const int neighbour = pos + 1 < list.rowCount() ? pos + 1 : pos - 1;
    return list.field(neighbour, keyField).toInt();
}

int DeleteItemRows(Session& session, const std::vector<qint64>& ids) {
    MessagePort& port = *session.port;
    // Every lock is tested before the first row goes, so a lock never leaves
    // the price list half deleted.
    for (qint64 id : ids) {
        if (!MayDeleteRecord(RecordLockPath(session, QStringLiteral("Zasoby"), id, false), port))
            return -1;
    }
    db::Transaction tx(session.agenda);
    for (qint64 id : ids) {
        if (db::ExecuteStatement(session.agenda, QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(id),
                                 {}, port) <= 0)
            return -1;
    }
    tx.commit();
    return 0;
}

} // namespace orv
