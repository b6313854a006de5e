#include "pricing/DocumentTotals.h"

#include "pricing/Rounding.h"

namespace orv::pricing {

namespace {
using L = long double;
double Field2(L v) {
    return Quantise(v, 2);
}
} // namespace

VatBucket ItemVatBucket(double SazbaDPH, bool Nadpisova, bool Textova, const OfferRates& rates) {
    if (Nadpisova || Textova) {
        return VatBucket::None;
    }
    // One bucket per item: with equal offer rates (or an offer rate of 0) an item must not be
    // counted twice, or the document total would double.
    if (SazbaDPH == 0.0) {
        return VatBucket::Zero;
    }
    if (SazbaDPH == rates.SazDPHZakl) {
        return VatBucket::Basic;
    }
    if (SazbaDPH == rates.SazDPHSniz) {
        return VatBucket::Reduced;
    }
    return VatBucket::None;
}

void TotalsAccumulator::Add(const OfferItem& item) {
    if (item.Nadpisova || item.Textova) {
        return;
    }
    nakup_ += static_cast<L>(item.PocetMJ) * item.NakCena;
    if (item.Sleva != 0.0) {
        anySleva_ = true;
    }
    switch (ItemVatBucket(item.SazbaDPH, item.Nadpisova, item.Textova, rates_)) {
    case VatBucket::Zero:
        zakladNul_ += item.PCBDPHPOL;
        break;
    case VatBucket::Basic:
        zakladZakl_ += item.PCBDPHPOL;
        dphZakl_ += item.VyseDPHPol;
        break;
    case VatBucket::Reduced:
        zakladSniz_ += item.PCBDPHPOL;
        dphSniz_ += item.VyseDPHPol;
        break;
    case VatBucket::None:
        break;
    }
}

DocumentTotals TotalsAccumulator::Result() const {
    DocumentTotals t;
    t.AnySleva = anySleva_;
    t.curZakladNulSazba = Field2(zakladNul_);
    t.curZakladSnizSazba = Field2(zakladSniz_);
    t.curZakladZaklSazba = Field2(zakladZakl_);
    t.curDPHNulSazba = 0.0;
    t.curDPHSnizSazba = Field2(dphSniz_);
    t.curDPHZaklSazba = Field2(dphZakl_);
    t.curSDPHNulSazba = Field2(static_cast<L>(t.curZakladNulSazba) + t.curDPHNulSazba);
    t.curSDPHSnizSazba = Field2(static_cast<L>(t.curZakladSnizSazba) + t.curDPHSnizSazba);
    t.curSDPHZaklSazba = Field2(static_cast<L>(t.curZakladZaklSazba) + t.curDPHZaklSazba);
    t.curZakladCelkem =
        Field2(static_cast<L>(t.curZakladNulSazba) + t.curZakladSnizSazba + t.curZakladZaklSazba);
    t.curDPHCelkem = Field2(static_cast<L>(t.curDPHNulSazba) + t.curDPHSnizSazba + t.curDPHZaklSazba);
    t.curCelkemSDPH = Field2(static_cast<L>(t.curZakladCelkem) + t.curDPHCelkem);
    t.curNCBDPHCelkem = Field2(nakup_);
    // The profit uses the exact purchase total, not its 2-decimal display.
    t.curZiskCelkem = Field2(static_cast<L>(t.curZakladCelkem) - nakup_);
    // Rounded from the stored 2-decimal totals, so that a total of x.45 is judged by its decimal
    // value and not by the order in which the items were summed.
    if (rates_.NabZaok == 1) {
        t.curCelkemZaDokladSDPH = Field2(RoundAmount(0, t.curCelkemSDPH));
        t.curCelkemZaDokladBDPH = Field2(RoundAmount(0, t.curZakladCelkem));
    } else {
        t.curCelkemZaDokladSDPH = t.curCelkemSDPH;
        t.curCelkemZaDokladBDPH = t.curZakladCelkem;
    }
    return t;
}

DocumentTotals RecalculateTotals(std::span<const OfferItem> items, const OfferRates& rates) {
    TotalsAccumulator acc(rates);
    for (const OfferItem& item : items) {
        acc.Add(item);
    }
    return acc.Result();
}

} // namespace orv::pricing
