#pragma once

// The offer's windows as its logic sees them.  Each shows modally; the logic
// owns the working copy, the order of questions and messages, the lock and
// the save, and a window only edits fields and calls the logic it is given.

#include "offers/BulkOperations.h"
#include "offers/Offer.h"

#include <optional>

namespace orv::offers {

class PercentCalculator;

// The offer card "Karta nabídky".  Shows the working copy (read-only: OK
// disabled) and lets the user edit it; on OK it runs copy.check, which also
// saves the offer, and stays open when that refuses.  True on OK, false on
// Storno.
class OfferCardView {
public:
    virtual ~OfferCardView() = default;
    virtual bool exec(OfferWorkingCopy& copy) = 0;
};

// The pricing dialogs of the card.
class OfferDialogs {
public:
    virtual ~OfferDialogs() = default;
    // TfrmSlevaKarta for the field; nullopt on Storno.
    virtual std::optional<BulkRequest> bulkValue(BulkField field) = 0;
    // TfrmReCalcDiscount starting from `start`; nullopt on Storno.
    virtual std::optional<DiscountRequest> discountFromTotal(const DiscountRequest& start) = 0;
    // TfrmDPH; true when "Nastavit aktuální" was chosen.
    virtual bool vatRates(const VatRatesComparison& rates) = 0;
    // TfrmUpravaCeny; the new price on OK, nullopt on Storno.
    virtual std::optional<double> percentCalculator(PercentCalculator& calculator) = 0;
};

// Everything EditOffer may open.  A null dialog pointer skips the automatic
// VAT-rate dialog of a copy.
struct OfferViews {
    OfferCardView* card = nullptr;
    OfferDialogs* dialogs = nullptr;
    // The print dialog of the offers module, offered after a new offer is
    // saved when the user wishes so; unset = printing not available.
    std::function<void(qint64 offerId)> printNewOffer;
};

} // namespace orv::offers
