#pragma once

#include "core/Messages.h"
#include "core/Outcome.h"
#include "core/db/Connection.h"
#include "core/db/Params.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orv {

// A card edits the child rows of a record (contacts of an address, items of
// an offer) in a copy.  Each row of the copy carries `LockID`: the database ID
// of the row it came from, or -1 for a row made in the card (a copied record
// has only -1).
struct ChildRow {
    qint64 LockID = -1;
    // The row's values by column name; columns the table does not write are
    // ignored.
    db::Params values;
};

// How one child table is written.
struct ChildTable {
    QString table;        // "Kontakty"
    QString parentColumn; // "CisloAdr": the parent's key in the child row
    // The written columns in statement order.  The parent column may stand
    // among them (it is left out of the UPDATE); otherwise it is written last.
    QStringList columns;
    // Shown when a statement fails; empty for the standard text naming the table.
    QString failureMessage;

    // "INSERT INTO T (a, b, Parent) VALUES (:a, :b, :Parent)"
    QString insertSql() const;
    // "UPDATE T SET a = :a, b = :b WHERE ID = " + id
    QString updateSql(qint64 id) const;
};

// Writes the copy back under the parent with the given key: deletes the
// stored rows that no row of the copy names by LockID, inserts the rows with
// LockID below 1, updates the others, in order of LockID.  All of it lands or
// none of it does (a savepoint inside the caller's transaction).  Saved, or
// Refused after the failure message; the remaining rows are then not written.
Outcome WriteBackChildRows(db::Connection& connection, const ChildTable& child, qint64 parentId,
                           const std::vector<ChildRow>& rows, MessagePort& port);

} // namespace orv
