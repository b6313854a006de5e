#pragma once

// The offer card's bulk price operations on the working copy: set, add or
// clear a discount, margin, gross margin or VAT rate on many items; one
// discount computed from a requested total; the move to the program's
// current VAT rates; repricing from the price list; the percent calculator.
// All arithmetic is the pricing library's; every changed item is fully
// recalculated and the totals follow.

#include "core/Messages.h"
#include "offers/Offer.h"
#include "pricing/BulkCalc.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orv {
struct Session;
struct TUser;
}
namespace orv::db {
class Connection;
}

namespace orv::offers {

class OfferDialogs;

using pricing::BulkHow;

// The field a bulk setting changes.
enum class BulkField { Sleva, Marze, Rabat, SazbaDPH };

// The texts of the bulk dialog for a field.
struct BulkDialogTexts {
    QString title;       // "Hromadné nastavení slevy"
    QString valueLabel;  // "Zadejte výši slevy"
    QStringList choices; // set, add, clear; empty for the VAT rate (no choices)
};
BulkDialogTexts BulkDialogTextsFor(BulkField field);

// What the bulk dialog returns on OK.
struct BulkRequest {
    BulkHow how = BulkHow::Set;
    double value = 0; // per cent, 2 decimals
};

// Applies the setting to the marked items (all when none is marked),
// skipping locked, heading and text items; items without a purchase price
// are skipped for a margin (and for a gross margin set or added) and
// returned as lines "Popis".  Totals are recalculated.  No messages.
QStringList BulkSetItemValue(OfferWorkingCopy& copy, BulkField field, BulkHow how, double value);

// The card's command: shows the dialog (again after a VAT rate that is not
// one of the offer's), asks before clearing a margin or gross margin, applies
// and lists the skipped items.  True when something was applied.  A margin
// or rabat is refused without the purchase-price right: clearing one sets
// the sale prices to the purchase prices, so it would show them.
bool RunBulkSetItemValue(const TUser& user, OfferWorkingCopy& copy, BulkField field, OfferDialogs& dialogs,
                         MessagePort& port);

// The basis of the requested total.
struct DiscountRequest {
    double requested = 0; // 4 decimals
    bool withVat = false;
};
// The note the discount dialog shows.
QString DiscountApproximationNote();

// "Dopočítat slevu podle ručně zadané ceny celkem".  The dialog starts from
// the current total of the remembered basis (*withVatSetting) and stores
// the chosen basis back into it.  True when a discount was applied.
bool DiscountFromTotal(OfferWorkingCopy& copy, OfferDialogs& dialogs, MessagePort& port,
                       bool* withVatSetting);
// The same with the basis remembered in the profile's user settings (key 52,
// "without VAT" by default), written back at once when the dialog was
// confirmed.
bool DiscountFromTotal(Session& session, OfferWorkingCopy& copy, OfferDialogs& dialogs);
// The computation itself, after the dialog: clears the affected items'
// discounts, computes and applies the one discount, with its messages.
bool DiscountFromTotal(OfferWorkingCopy& copy, const DiscountRequest& request, MessagePort& port);

// The VAT-rate dialog's contents.
struct VatRatesComparison {
    double offerReduced = 0;
    double offerBasic = 0;
    double currentReduced = 0;
    double currentBasic = 0;
    // Compared as shown, to 2 decimals.
    bool differs() const;
    // The note shown when they differ, else empty.
    QString note() const;
};
VatRatesComparison CompareVatRates(const OfferWorkingCopy& copy, double currentBasic, double currentReduced);

// Moves the offer and its priced items (locked ones too) from the old rates
// to the current ones and marks the copy modified.
void ApplyCurrentVatRates(OfferWorkingCopy& copy, double currentBasic, double currentReduced);
// The card's "DPH" command: the dialog, and the move when it says so.  True
// when the rates were applied.
bool RunApplyCurrentVatRates(OfferWorkingCopy& copy, double currentBasic, double currentReduced,
                             OfferDialogs& dialogs);

// Reprices price-list items from the price list at the item's own level
// (useItemLevel, which also takes the purchase price) or the offer's level;
// all items with ignoreMarks, else the marked ones (all when none is
// marked).  Lists what could not be updated in the information window.
// Raises db::DbError when the price list cannot be read.
void RepriceItemsFromPriceList(OfferWorkingCopy& copy, db::Connection& agenda, bool useItemLevel,
                               bool ignoreMarks, MessagePort& port);

// The percent calculator over one price of the item dialog.
class PercentCalculator {
public:
    // purchase: "nákupní cena", else "prodejní cena".
    PercentCalculator(double oldPrice, bool purchase);
    // nullopt after the information when the price is zero: the calculator
    // is not shown.  On the purchase price it is refused without the
    // purchase-price right.
    static std::optional<PercentCalculator> Open(const TUser& user, double oldPrice, bool purchase,
                                                 MessagePort& port);

    QString caption() const; // "Původní nákupní cena"
    double oldPrice() const { return m_old; }
    double percent() const { return m_percent; }
    double newPrice() const { return m_new; }
    // Positive is a discount ("Sleva"), negative a surcharge ("Přirážka").
    bool isSurcharge() const { return m_percent < 0; }

    void setPercent(double percent);
    void setNewPrice(double price);

private:
    double m_old;
    bool m_purchase;
    double m_percent = 0;
    double m_new;
};

} // namespace orv::offers
