#pragma once

#include "core/Messages.h"
#include "core/db/Connection.h"
#include "core/db/Query.h"

namespace orv::db {

// The standard failure texts of writes.
QString writeFailedText();                     // "Při ukládání záznamu došlo k chybě: ..."
QString writeFailedText(const QString& table); // "Při ukládání záznamu do \"table\" došlo k chybě: ..."
QString newRecordNotFoundText();               // "Chyba: nelze nalézt nově vložený záznam!"

// One parameterised write.  A write that changes no row, or that the engine
// refuses, is shown as failureMessage (error) and returns 0; otherwise the
// number of rows changed.
qint64 ExecuteStatement(Connection& connection, const QString& sql, const Params& params, MessagePort& port,
                        const QString& failureMessage = writeFailedText());

// Insert, read the new key with "SELECT @@IDENTITY" on the same connection,
// re-query the list that shows the table and move it to the new row.
// Returns the new ID, or -1 after the failure message.
qint64 InsertAndLocate(Query& list, const QString& sql, const Params& params, MessagePort& port,
                       const QString& failureMessage = writeFailedText());

} // namespace orv::db
