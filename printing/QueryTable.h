#pragma once

// Copies a query result into an in-memory table: one field per column with
// the column's name, type and size, one row per result row.

#include "printing/MemTable.h"

namespace orv::db {
struct ResultSet;
}

namespace orv::printing {

class TAdoQuery2MemTableBuilder {
public:
    // The field a declared column type becomes ("TEXT(50)", "LONGTEXT",
    // "DOUBLE", "DATETIME", "BIT", ...); an undeclared column (an expression)
    // is a memo field.
    static FieldDef fieldFor(const QString& column, const QString& declaredType);
    // A new table named `tableName` holding every row of `rows`.
    static MemTable build(const db::ResultSet& rows, const QString& tableName);
};

} // namespace orv::printing
