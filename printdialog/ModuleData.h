#pragma once

// What each print module hands to the report program, read from the
// database at the moment of the print.

#include "core/Session.h"
#include "printdialog/PrintDialog.h"

namespace orv {
struct ProgramSettings;
}

namespace orv::printdialog {

// Offers: type 1 is the offer `offerId`, type 2 the offer list (the marked
// offers, or every row it shows).
ReportDataBuilder OfferReportData(Session& session, const ProgramSettings& settings, qint64 offerId);

// Addresses: the address list (the marked addresses, or every row it shows).
ReportDataBuilder AddressReportData(Session& session);

// The settings of the open company, or defaults when none are loaded.
const ProgramSettings& CompanySettings(const Session& session);

} // namespace orv::printdialog
