#pragma once

#include "core/db/Connection.h"

#include <QString>

namespace orv::offers {

// A number issued by a series.
struct TakenNumber {
    QString prefix;
    qint64 number = 0;
    QString documentNumber; // empty when the company has no such series
};

// The document number: prefix + as many of "00000" as the width lacks + the
// number's digits.  At most five zeros, none when the digits fill the width.
QString ComposeDocumentNumber(const QString& prefix, int width, qint64 number);

// Issues the next number of the series ("NB" for offers) and writes the one
// after it back.  The read and the increment run in one write transaction
// (BEGIN IMMEDIATE), so two workstations never receive the same number.  A
// missing series gives an empty number and writes nothing.  Called outside
// any other transaction: the number is consumed even if the save that
// needs it fails afterwards.  Raises db::DbError when the series cannot be
// read or written.
TakenNumber TakeNextNumber(db::Connection& agenda, const QString& seriesCode);

} // namespace orv::offers
