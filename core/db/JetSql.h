#pragma once

#include <QString>

namespace orv::db {

// Translates the SQL dialect that the statements of the program are written
// in (the Jet dialect) to SQLite:
//   "SELECT @@IDENTITY"                      -> last_insert_rowid()
//   double-quoted text literals              -> single-quoted literals
//   the literals True / False                -> 1 / 0
//   in CREATE/ALTER TABLE: AUTOINCREMENT CONSTRAINT x PRIMARY KEY,
//   STRING(n), TEXT(n) WITH COMPRESSION, MEMO, BIT, LONG, DOUBLE...
// LIKE patterns keep their Jet wildcards ("*", "?", "#", "[...]"): every
// connection installs a LIKE that understands them (core/db/Like.h).  UCASE(x) upper-cases
// letters of every alphabet (installed on every connection): codes compare
// without regard to case as UCASE(column) = UCASE(:param).  Values never pass
// through here; they are bound parameters.
QString translateJetSql(const QString& sql);

} // namespace orv::db
