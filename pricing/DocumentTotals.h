#pragma once

// Document totals of an offer with their VAT recapitulation.

#include "pricing/ItemCalc.h"

#include <span>

namespace orv::pricing {

// The offer header values the totals depend on (columns of Nabidky).
struct OfferRates {
    double SazDPHZakl = 0.0; // basic VAT rate of the offer
    double SazDPHSniz = 0.0; // reduced VAT rate of the offer
    int NabZaok = 0;         // 1: the two document totals are rounded to whole units
};

// The totals shown on the offer card, all quantised to 2 decimals. Stored columns of Nabidky:
// Celkem = curCelkemZaDokladSDPH, CelkemBDPH = curCelkemZaDokladBDPH, Zisk = curZiskCelkem,
// CelkemNC = curNCBDPHCelkem.
struct DocumentTotals {
    double curZakladNulSazba = 0.0;  // base at rate 0
    double curZakladSnizSazba = 0.0; // base at the reduced rate
    double curZakladZaklSazba = 0.0; // base at the basic rate
    double curDPHNulSazba = 0.0;     // always 0
    double curDPHSnizSazba = 0.0;
    double curDPHZaklSazba = 0.0;
    double curSDPHNulSazba = 0.0; // base plus VAT per rate
    double curSDPHSnizSazba = 0.0;
    double curSDPHZaklSazba = 0.0;
    double curZakladCelkem = 0.0; // "Celkem bez DPH"
    double curDPHCelkem = 0.0;
    double curCelkemSDPH = 0.0;         // "s DPH"
    double curNCBDPHCelkem = 0.0;       // "Celkem nákupní cena": sum of PocetMJ * NakCena
    double curZiskCelkem = 0.0;         // "Celkový zisk": curZakladCelkem - purchase total
    double curCelkemZaDokladSDPH = 0.0; // "Celkem s DPH zaokr."
    double curCelkemZaDokladBDPH = 0.0;

    // At least one priced item has a non-zero Sleva (the card marks its "Sleva" button).
    bool AnySleva = false;
};

// The VAT bucket of the recapitulation an item counts in. Each priced item counts in exactly one:
// rate 0 first, then the basic rate, then the reduced rate, so that equal offer rates (or an offer
// rate of 0) never count an item twice. Heading and text items (Nadpisova, Textova) count nowhere,
// and neither does an item whose rate matches none of them (None).
enum class VatBucket { None, Zero, Basic, Reduced };
VatBucket ItemVatBucket(double SazbaDPH, bool Nadpisova, bool Textova, const OfferRates& rates);

// Sums items one at a time, for callers that keep the price fields inside their own item rows.
//
// Each priced item counts in its ItemVatBucket. An item whose rate matches none of the buckets stays
// out of bases, VAT and totals but counts in the purchase total. Heading and text items count nowhere.
class TotalsAccumulator {
public:
    explicit TotalsAccumulator(const OfferRates& rates) : rates_(rates) {}

    void Add(const OfferItem& item);
    DocumentTotals Result() const;

private:
    OfferRates rates_;
    long double zakladNul_ = 0.0L;
    long double zakladSniz_ = 0.0L;
    long double zakladZakl_ = 0.0L;
    long double dphSniz_ = 0.0L;
    long double dphZakl_ = 0.0L;
    long double nakup_ = 0.0L;
    bool anySleva_ = false;
};

// Fills the document totals from the items; an empty list gives zeros. When NabZaok is 1 the two
// document totals are RoundAmount(0, ...) of the 2-decimal totals (765.46 -> 766, 765.44 -> 765).
DocumentTotals RecalculateTotals(std::span<const OfferItem> items, const OfferRates& rates);

} // namespace orv::pricing
