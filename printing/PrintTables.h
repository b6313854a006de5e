#pragma once

// The tables each print hands to the report program, filled from the
// database: one offer, the offer list, the address list.

#include "printing/DotNetBuilder.h"
#include "printing/MemTable.h"
#include "printing/SystemInfo.h"

#include <QSet>
#include <QString>

namespace orv {
struct Session;
struct ProgramSettings;
namespace db {
class Query;
}
} // namespace orv

namespace orv::printing {

// ----- One offer (module 1, report type 1) -----

struct OfferTables {
    MemTable header;      // "mtHlavickaNab"
    MemTable items;       // "mtPolozkyNab"
    MemTable identifiers; // "mtRozpisIdentif"
};

// Reads the offer `offerId` of the open company with its items, the
// customer's address and the author's contact; purchase prices and profits
// are 0 without the logged-in user's purchase-price right.  Raises
// db::DbError.  An offer that does not exist gives an empty header table.
OfferTables BuildOfferTables(Session& session, const ProgramSettings& settings, qint64 offerId);
// "ReportDataset" with the three tables in order.
TMemTable2DotNetBuilder OfferDataSet(const OfferTables& tables);

// ----- The offer list (module 1, report type 2) -----

struct OfferListTables {
    MemTable header; // "mtHlavNab"
    MemTable list;   // "mtSeznamNab"
};

// Every row of the list query in its order, or only the marked offers when
// any are marked.
OfferListTables BuildOfferListTables(Session& session, const ProgramSettings& settings, const db::Query& list,
                                     const QSet<qint64>& marked);
TMemTable2DotNetBuilder OfferListDataSet(const OfferListTables& tables);

// ----- The address list (module 4) -----

// "mtSeznamAdres": every row of the address query, or only the marked ones.
MemTable BuildAddressListTable(const db::Query& list, const QSet<qint64>& marked);
TMemTable2DotNetBuilder AddressListDataSet(const MemTable& addresses);

} // namespace orv::printing
