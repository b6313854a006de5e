/*
 * Re-derives an offer item after one of its fields changes. Each entry point settles ProdCena,
 * Marze and Rabat from one another. A forward pass (ProdCena less Sleva gives ProdCenaPo) or a
 * backward pass (ProdCenaPo gives ProdCena) then feeds ItemTail, which fills the derived fields.
 * Every assignment is quantised, so each step reads the stored result of the step before it, and
 * the order of the steps decides which field is kept.
 */
#include "pricing/ItemCalc.h"

#include "pricing/Rounding.h"

#include <cfloat>
#include <cmath>

namespace orv::pricing {

namespace {

using L = long double;

double Field4(L v) {
    return Quantise(v, 4);
}
double Field2(L v) {
    return Quantise(v, 2);
}

// NakCenaPol is kept unrounded, but it must still fit a double.
double Unquantised(L v) {
    // A long double product can exceed the double range, so it is clamped to ±DBL_MAX.
    if (v > static_cast<L>(DBL_MAX)) {
        return DBL_MAX;
    }
    if (v < -static_cast<L>(DBL_MAX)) {
        return -DBL_MAX;
    }
    return static_cast<double>(v);
}

// The net sale price before the discount, which margin and gross margin refer to.
L NetSalePrice(const OfferItem& item, int b) {
    // A gross ProdCena is turned net and rounded at b, so Marze and Rabat compare a net price with
    // the net NakCena.
    if (item.SDPH) {
        return RoundAmount(b, ConvertVat(true, VatPart::Net, item.SazbaDPH, item.ProdCena));
    }
    return item.ProdCena;
}

// Turns a net sale price into ProdCena of the item's price type.
void SetProdCenaFromNet(OfferItem& item, L netPC, int b) {
    if (item.SDPH) {
        item.ProdCena = Field4(RoundAmount(b, ConvertVat(false, VatPart::Gross, item.SazbaDPH, netPC)));
    } else {
        item.ProdCena = Field4(netPC);
    }
}

} // namespace

void ItemTail(OfferItem& item) {
    const int b = DecimalsOfZaok(item.Zaok);
    const L rate = item.SazbaDPH;
    L net;
    L gross;
    // The price variant that ProdCenaPo lacks is derived from it and rounded at b.
    if (item.SDPH) {
        gross = item.ProdCenaPo;
        net = RoundAmount(b, ConvertVat(true, VatPart::Net, rate, gross));
    } else {
        net = item.ProdCenaPo;
        gross = RoundAmount(b, ConvertVat(false, VatPart::Gross, rate, net));
    }
    const L qty = item.PocetMJ;
    const L purchase = item.NakCena;

    // Profits are rounded at 2 decimals whatever Zaok is.
    item.VyseDPHMJ = Field4(RoundAmount(4, gross - net));
    item.ZiskMJ = Field2(RoundAmount(2, net - purchase));
    // Taken from the unit products rather than from ZiskMJ, so ZiskPol need not equal PocetMJ *
    // ZiskMJ.
    item.ZiskPol = Field2(RoundAmount(2, qty * net - qty * purchase));
    item.PCBDPHMJ = Field4(net);
    item.PCSDPHMJ = Field4(gross);
    // Rounded at the item's decimals first, then stored at 2: 10.0046 stays 10.00 here even though
    // RoundAmount(2, 10.0046) would give 10.01.
    item.PCBDPHPOL = Field2(RoundAmount(b, qty * net));
    item.PCSDPHPOL = Field2(RoundAmount(b, qty * gross));
    // The difference of the two stored totals, so the totals and their VAT agree.
    item.VyseDPHPol = Field2(static_cast<L>(item.PCSDPHPOL) - static_cast<L>(item.PCBDPHPOL));
    item.NakCenaPol = Unquantised(qty * purchase);
}

void ItemForwardPass(OfferItem& item) {
    const int b = DecimalsOfZaok(item.Zaok);
    const L price = item.ProdCena;
    // Example: ProdCena 100 with Sleva 15 gives 85, which is then rounded at b.
    item.ProdCenaPo = Field4(RoundAmount(b, price - price * static_cast<L>(item.Sleva) / 100.0L));
    ItemTail(item);
}

void ItemBackwardPass(OfferItem& item) {
    const L discount = item.Sleva;
    if (discount != 100.0L) {
        // Example: ProdCenaPo 90 with Sleva 10 gives 100, quantised but not rounded at b. Sleva
        // 100 would divide by zero, so ProdCena becomes 0.
        item.ProdCena = Field4(static_cast<L>(item.ProdCenaPo) * 100.0L / (100.0L - discount));
    } else {
        item.ProdCena = 0.0;
    }
    ItemTail(item);
}

void ItemMarzeFromPrices(OfferItem& item) {
    const int b = DecimalsOfZaok(item.Zaok);
    const L netPC = NetSalePrice(item, b);
    const L purchase = item.NakCena;
    // Example: net 120 and NakCena 100 give Marze 20.
    item.Marze = (purchase != 0.0L) ? Field2(netPC / purchase * 100.0L - 100.0L) : 0.0;
}

void ItemPriceFromMarze(OfferItem& item) {
    const int b = DecimalsOfZaok(item.Zaok);
    // Example: Marze 20 and NakCena 100 give a net price of 120 before rounding at b.
    const L netPC = RoundAmount(b, (static_cast<L>(item.Marze) + 100.0L) * item.NakCena / 100.0L);
    SetProdCenaFromNet(item, netPC, b);
}

void ItemRabatFromPrices(OfferItem& item) {
    const int b = DecimalsOfZaok(item.Zaok);
    const L netPC = NetSalePrice(item, b);
    // Example: net 125 and NakCena 100 give Rabat 20. Its inverse, ItemPriceFromRabat, turns Rabat
    // 20 back into 125.
    item.Rabat = (netPC != 0.0L) ? Field2(100.0L - static_cast<L>(item.NakCena) / netPC * 100.0L) : 0.0;
}

void ItemPriceFromRabat(OfferItem& item) {
    const int b = DecimalsOfZaok(item.Zaok);
    const L rabat = item.Rabat;
    const L netPC =
        (rabat != 100.0L) ? RoundAmount(b, static_cast<L>(item.NakCena) * 100.0L / (100.0L - rabat)) : 0.0L;
    SetProdCenaFromNet(item, netPC, b);
}

void RecalculateItem(OfferItem& item, ItemCalcMode mode) {
    // Each mode first writes the field that the next ratio reads (ProdCena, when it is derived),
    // and every mode ends with the forward pass.
    switch (mode) {
    case ItemCalcMode::FromSalePrice:
        ItemRabatFromPrices(item);
        ItemMarzeFromPrices(item);
        ItemForwardPass(item);
        break;
    case ItemCalcMode::FromMargin:
        ItemPriceFromMarze(item);
        ItemRabatFromPrices(item);
        ItemForwardPass(item);
        break;
    case ItemCalcMode::FromRabat:
        ItemPriceFromRabat(item);
        ItemMarzeFromPrices(item);
        ItemForwardPass(item);
        break;
    // The closing forward pass re-derives ProdCenaPo from the recovered ProdCena, which may round
    // it away from the value given.
    case ItemCalcMode::FromResultPrice:
        ItemBackwardPass(item);
        ItemMarzeFromPrices(item);
        ItemRabatFromPrices(item);
        ItemForwardPass(item);
        break;
    }
}

void ApplyItemChange(OfferItem& item, ItemField field) {
    switch (field) {
    case ItemField::Marze:
        RecalculateItem(item, ItemCalcMode::FromMargin);
        break;
    case ItemField::Rabat:
        RecalculateItem(item, ItemCalcMode::FromRabat);
        break;
    case ItemField::ProdCenaPo:
        // The typed result price stays; no forward pass may re-derive it from ProdCena.
        ItemBackwardPass(item);
        ItemMarzeFromPrices(item);
        ItemRabatFromPrices(item);
        break;
    case ItemField::NakCena:
    case ItemField::ProdCena:
    case ItemField::PocetMJ:
    case ItemField::Sleva:
    case ItemField::SDPH:
    case ItemField::SazbaDPH:
    case ItemField::Zaok:
        // ProdCena stays as it is and the ratios follow it; ProdCenaPo is re-derived.
        ItemMarzeFromPrices(item);
        ItemRabatFromPrices(item);
        ItemForwardPass(item);
        break;
    }
}

void EnterItemValue(OfferItem& item, ItemField field, double value) {
    switch (field) {
    case ItemField::NakCena:
        item.NakCena = Field4(value);
        break;
    case ItemField::ProdCena:
        item.ProdCena = Field4(value);
        break;
    case ItemField::PocetMJ:
        item.PocetMJ = Field4(value);
        // Checked after quantising, so 0, negative values and values that round below kMinQuantity
        // are all raised.
        if (item.PocetMJ < kMinQuantity) {
            item.PocetMJ = kMinQuantity;
        }
        break;
    case ItemField::Sleva:
        item.Sleva = Field2(value);
        break;
    case ItemField::SDPH:
        item.SDPH = (value != 0.0);
        break;
    case ItemField::SazbaDPH:
        item.SazbaDPH = value;
        break;
    case ItemField::Zaok:
        // NaN and magnitudes of 1e9 or more, which would not fit an int, become zaok::None.
        item.Zaok = (std::fabs(value) < 1e9) ? static_cast<int>(std::lround(value)) : zaok::None;
        break;
    case ItemField::Marze:
        item.Marze = Field2(value);
        break;
    case ItemField::Rabat:
        item.Rabat = Field2(value);
        break;
    case ItemField::ProdCenaPo:
        item.ProdCenaPo = Field4(value);
        break;
    }
    ApplyItemChange(item, field);
}

void ApplyItemPriceLevel(OfferItem& item, double levelNet, double levelGross, bool levelSDPH, int levelZaok) {
    // SDPH and Zaok are set first because NetSalePrice reads both to get the net price.
    item.ProdCena = Field4(levelSDPH ? levelGross : levelNet);
    item.SDPH = levelSDPH;
    item.Zaok = levelZaok;
    ItemMarzeFromPrices(item);
    ItemRabatFromPrices(item);
    ItemForwardPass(item);
}

void OpenItemValues(OfferItem& item) {
    // The loaded Marze and Rabat stay as stored.
    ItemForwardPass(item);
}

} // namespace orv::pricing
