/*
 * Prices a price-list item and its level rows. When Prepocitat is set, RecalcFromPurchase derives
 * both sale prices from NakCena. RecalcSecondPrice fills the price variant that was not entered,
 * and RecalcActuals compares the net price with NakCena. RecalcLevels prices each level row from
 * the item's settled values, so it runs last. The Recalc entry points differ only in which of
 * these steps they run.
 */
#include "pricing/PriceListItem.h"

#include "pricing/LevelCalc.h"
#include "pricing/Rounding.h"

#include <cstddef>

namespace orv::pricing {

namespace {

using L = long double;

double Price(L v) {
    return Quantise(v, 4);
}
double Percent(L v) {
    return Quantise(v, 2);
}

L NetToGross(L rate, L net) {
    return ConvertVat(false, VatPart::Gross, rate, net);
}
L GrossToNet(L rate, L gross) {
    return ConvertVat(true, VatPart::Net, rate, gross);
}

} // namespace

std::optional<LevelPrices> LevelPrice(std::span<const PriceGroupLevel> groupLevels, std::string_view code,
                                      const PriceListItem& item) {
    return LevelPrice(groupLevels, code, item.SDPH, item.SazbaDPH, EnteredPrice(item), item.NakCena,
                      item.Slots);
}

void RecalcFromPurchase(PriceListItem& item) {
    const int z = DecimalsOfZaok(item.Zaok);
    const L purchase = item.NakCena;
    L net;
    if (item.TypHodnoty == item_pricing::FixedRabat) {
        const L r = item.Rabat;
        // Example: NakCena 100 with Rabat 20 gives net 125. Rabat 100 gives 0 instead of dividing
        // by zero.
        net = (r != 100.0L) ? RoundAmount(z, purchase * 100.0L / (100.0L - r)) : 0.0L;
    } else {
        // Example: NakCena 100 with Marze 25 gives net 125 before rounding at z.
        net = RoundAmount(z, (static_cast<L>(item.Marze) + 100.0L) * purchase / 100.0L);
    }
    // Both prices are overwritten from NakCena, so an entered sale price does not survive while
    // Prepocitat is set.
    const L gross = RoundAmount(z, NetToGross(item.SazbaDPH, net));
    item.PrCenaBDPH = Price(net);
    item.PrCenaSDPH = Price(gross);
}

void RecalcSecondPrice(PriceListItem& item) {
    const int z = DecimalsOfZaok(item.Zaok);
    // Only the price of the entered type is read; the other price is recomputed and rounded at z.
    if (item.SDPH) {
        item.PrCenaBDPH = Price(RoundAmount(z, GrossToNet(item.SazbaDPH, item.PrCenaSDPH)));
    } else {
        item.PrCenaSDPH = Price(RoundAmount(z, NetToGross(item.SazbaDPH, item.PrCenaBDPH)));
    }
}

ItemActuals RecalcActuals(const PriceListItem& item) {
    const L netSale = item.PrCenaBDPH; // the net price, whichever variant was entered
    const L purchase = item.NakCena;
    ItemActuals a;
    // Example: net 125 and NakCena 100 give MarzeSkut 25 and RabatSkut 20. A zero divisor gives 0.
    a.MarzeSkut = (purchase != 0.0L) ? Percent(netSale / purchase * 100.0L - 100.0L) : 0.0;
    a.RabatSkut = (netSale != 0.0L) ? Percent(100.0L - purchase / netSale * 100.0L) : 0.0;
    return a;
}

LevelPrices FixedLevelPrices(bool enteredGross, double entered, double rate, int zaok) {
    const int z = DecimalsOfZaok(zaok);
    const double typed = Price(entered);
    LevelPrices out;
    if (enteredGross) {
        out.PrCenaSDPH = typed;
        out.PrCenaBDPH = Price(RoundAmount(z, GrossToNet(rate, typed)));
    } else {
        out.PrCenaBDPH = typed;
        out.PrCenaSDPH = Price(RoundAmount(z, NetToGross(rate, typed)));
    }
    return out;
}

void RecalcLevels(const PriceListItem& item, std::span<ItemLevelRow> levels) {
    for (ItemLevelRow& row : levels) {
        LevelPrices p;
        if (row.Prepocitat) {
            // Computed rows use the card's Factor discount form and start from the item's entered
            // price and NakCena.
            p = detail::ComputedLevel(row, item.SDPH, item.SazbaDPH, EnteredPrice(item), item.NakCena,
                                      detail::SlevaForm::Factor);
        } else {
            // A fixed row keeps the price of its own type as typed and recomputes the other price
            // at the row's Zaok.
            p = FixedLevelPrices(row.SDPH, row.SDPH ? row.PrCenaSDPH : row.PrCenaBDPH, item.SazbaDPH,
                                 row.Zaok);
        }
        row.PrCenaBDPH = p.PrCenaBDPH;
        row.PrCenaSDPH = p.PrCenaSDPH;
    }
}

ItemActuals RecalcAll(PriceListItem& item, std::span<ItemLevelRow> levels) {
    if (item.Prepocitat) {
        RecalcFromPurchase(item);
    }
    RecalcSecondPrice(item);
    const ItemActuals a = RecalcActuals(item);
    RecalcLevels(item, levels);
    return a;
}

ItemActuals RecalcAfterPurchaseChange(PriceListItem& item, std::span<ItemLevelRow> levels) {
    if (item.Prepocitat) {
        RecalcFromPurchase(item);
    }
    // RecalcSecondPrice is skipped here: RecalcFromPurchase already sets both prices, and without
    // Prepocitat the prices stay as they are.
    const ItemActuals a = RecalcActuals(item);
    RecalcLevels(item, levels);
    return a;
}

ItemActuals RecalcAfterSalePriceChange(PriceListItem& item, std::span<ItemLevelRow> levels) {
    RecalcSecondPrice(item);
    const ItemActuals a = RecalcActuals(item);
    RecalcLevels(item, levels);
    return a;
}

FixedSlots FixedSlotsFromLevels(std::span<const ItemLevelRow> levels) {
    FixedSlots slots{};
    std::size_t n = 0;
    for (const ItemLevelRow& row : levels) {
        if (row.Prepocitat) {
            continue;
        }
        // Fixed rows fill the slots in order. Rows past the third are dropped, and unfilled slots
        // stay empty, which ends the search in FixedSlotOf.
        if (n == slots.size()) {
            break;
        }
        slots[n++] = FixedLevelSlot{row.Zkratka, row.PrCenaBDPH, row.PrCenaSDPH, row.SDPH};
    }
    return slots;
}

} // namespace orv::pricing
