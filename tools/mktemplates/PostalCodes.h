#pragma once

#include <QString>

namespace orv::db {
class Connection;
}

namespace orv::demo {

// Reads a postal-code file ("PSC,Misto" header, then one code and town per
// line, UTF-8) into Mista of a shared database, codes without spaces.
// Returns the number of rows written; raises db::DbError naming the file and
// line of the first line that is not a code and a town.
int FillPostalCodes(db::Connection& shared, const QString& csvFile);

} // namespace orv::demo
