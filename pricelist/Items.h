#pragma once

#include "core/Session.h"
#include "core/db/Query.h"

#include <QString>

#include <vector>

namespace orv {

// The ID of the row after the current one, or of the one before when the
// current row is the last: where a list stands after its current row is
// deleted.  -1 when the list has fewer than 2 rows.
qint64 NeighbourId(const db::Query& list, const QString& keyField = QStringLiteral("ID"));

// Deletes the given items in one transaction, after testing every item's
// record lock: when another workstation holds one, or a write fails,
// nothing is deleted.  0 deleted, -1 after the message.
int DeleteItemRows(Session& session, const std::vector<qint64>& ids);

QString itemWithErrorText(); // "Položku nelze použít - ..."

} // namespace orv
