/*
 * Makes the ReportDataBuilder callbacks that the print dialog calls at print time to build the
 * report dataset. They capture the session and settings by reference, so nothing is read until the
 * builder runs, and both must stay alive until then. CompanySettings gives the open company's
 * settings or a fallback set of defaults.
 */
#include "printdialog/ModuleData.h"

#include "addressbook/AddressBook.h"
#include "core/ProgramSettings.h"
#include "offers/OfferList.h"
#include "printing/PrintTables.h"

#include <QSet>

namespace orv::printdialog {

ReportDataBuilder OfferReportData(Session& session, const ProgramSettings& settings, qint64 offerId) {
    // Type 2 builds the offer list from the list's current state and marks. Any other type prints
    // the single offer offerId.
    return [&session, &settings, offerId](int type) {
        if (type == 2) {
            offers::OfferListState& state = offers::OfferList(session);
            const QSet<qint64> marked(state.marks.begin(), state.marks.end());
            return printing::OfferListDataSet(
                printing::BuildOfferListTables(session, settings, state.list(), marked));
        }
        return printing::OfferDataSet(printing::BuildOfferTables(session, settings, offerId));
    };
}

ReportDataBuilder AddressReportData(Session& session) {
    // The report type is ignored. Marks are collected only for the rows the address list currently
    // holds.
    return [&session](int) {
        addressbook::AddressBook& book = addressbook::AddressBookOf(session);
        db::Query& list = book.addresses();
        QSet<qint64> marked;
        // Without an "ID" column the loop does not run, so marked stays empty.
        const int id = list.columnIndex(QStringLiteral("ID"));
        for (int r = 0; id >= 0 && r < list.rowCount(); ++r) {
            const qint64 rowId = list.field(r, id).toInt();
            if (book.isMarked(rowId))
                marked.insert(rowId);
        }
        return printing::AddressListDataSet(printing::BuildAddressListTable(list, marked));
    };
}

const ProgramSettings& CompanySettings(const Session& session) {
    // A function-local static is created once, so the returned reference stays valid after the
    // call.
    static const ProgramSettings defaults;
    return session.programSettings ? session.programSettings->values() : defaults;
}

} // namespace orv::printdialog
