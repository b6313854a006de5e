#include "core/db/OleDate.h"

#include <cmath>

namespace orv::db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

double toOleDate(const QDate& date) { return static_cast<double>(kEpoch.daysTo(date)); }

double toOleDate(const QDateTime& dt) {
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = static_cast<double>(dt.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before the epoch the fraction is stored with the sign of the day count
    // but counts forward from midnight (-1.25 is 1899-12-29 06:00).
    return days < 0 ? days - frac : days + frac;
}

QDateTime fromOleDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    if (ms >= kMsPerDay) {
        date = date.addDays(1);
        ms -= kMsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

} // namespace orv::db
