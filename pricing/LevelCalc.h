#pragma once

// Internal to orvelan_pricing: the computed-level arithmetic shared by LevelPrice and the price-list
// item card. Not part of the public API.

#include "pricing/LevelPrice.h"
#include "pricing/Rounding.h"

namespace orv::pricing::detail {

// The item card writes a discount as base * (1 - value / 100), LevelPrice as base - base * value / 100.
// In extended precision the two can differ in the last bit, which decides a rounding at exactly a half,
// so each caller keeps its own form.
enum class SlevaForm { Subtract, Factor };

inline LevelPrices ComputedLevel(const PriceGroupLevel& row, bool basicGross, long double rate,
                                 long double basic, long double purchase, SlevaForm form) {
    using L = long double;
    const int z = DecimalsOfZaok(row.Zaok);
    const bool fromPurchase = (row.VychCena == base_price::Purchase);
    const bool grossBasis = !fromPurchase && basicGross;
    const L base = fromPurchase ? purchase : basic;
    const L value = row.Hodnota;
    L p = 0.0L;
    switch (row.TypHodnoty) {
    case level_type::Sleva:
        p = (form == SlevaForm::Subtract) ? base - base * value / 100.0L : base * (1.0L - value / 100.0L);
        break;
    case level_type::Marze:
        p = (value + 100.0L) * base / 100.0L;
        break;
    case level_type::Rabat:
        p = (value != 100.0L) ? base * 100.0L / (100.0L - value) : 0.0L;
        break;
    default:
        break; // an unknown kind has no price
    }
    LevelPrices out;
    if (grossBasis) {
        const L gross = RoundAmount(z, p);
        out.PrCenaSDPH = Quantise(gross, 4);
        out.PrCenaBDPH = Quantise(RoundAmount(z, ConvertVat(true, VatPart::Net, rate, gross)), 4);
    } else {
        const L net = RoundAmount(z, p);
        out.PrCenaBDPH = Quantise(net, 4);
        out.PrCenaSDPH = Quantise(RoundAmount(z, ConvertVat(false, VatPart::Gross, rate, net)), 4);
    }
    return out;
}

} // namespace orv::pricing::detail
