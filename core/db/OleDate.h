#pragma once

#include <QDateTime>

namespace orv::db {

// Date-time columns and stamp files hold the OLE date: days since
// 1899-12-30 with the time of day as fraction, in local time.
double toOleDate(const QDateTime& dt);
double toOleDate(const QDate& date);
QDateTime fromOleDate(double days);

} // namespace orv::db
