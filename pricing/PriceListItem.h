#pragma once

// Price arithmetic of the price-list item card (also run without a window by repricing and import):
// the basic sale price from the purchase price, its second VAT variant, the actual margin and rabat,
// and the prices of the item's levels.
//
// Prices are rounded with RoundAmount at z = DecimalsOfZaok(Zaok) and stored at 4 decimals; the
// actual margin and rabat at 2.

#include "pricing/LevelPrice.h"

#include <span>

namespace orv::pricing {

// TypHodnoty of a price-list item: how the automatic recompute derives the sale price.
namespace item_pricing {
inline constexpr int FixedMargin = 0; // "pevné marže"
inline constexpr int FixedRabat = 1;  // "pevného rabatu"
} // namespace item_pricing

// The price columns of a Zasoby row.
struct PriceListItem {
    double NakCena = 0.0;    // purchase price without VAT
    double PrCenaBDPH = 0.0; // basic sale price without VAT
    double PrCenaSDPH = 0.0; // basic sale price with VAT
    bool SDPH = false;       // the basic sale price is entered with VAT ("s daní")
    double SazbaDPH = 0.0;   // VAT rate in per cent
    int Zaok = 0;            // rounding code, see zaok:: in Rounding.h
    bool Prepocitat = false; // recompute the sale price from the purchase price automatically
    int TypHodnoty = item_pricing::FixedMargin;
    double Marze = 0.0; // fixed margin in per cent (markup on the purchase price)
    double Rabat = 0.0; // fixed rabat in per cent (share of the sale price)
    FixedSlots Slots{}; // CenHlad1..3, PrCenaBDPH1..3, PrCenaSDPH1..3, SDPH1..3
};

// The basic sale price as entered: PrCenaSDPH when SDPH, else PrCenaBDPH (the card's curProdCena).
inline double EnteredPrice(const PriceListItem& item) {
    return item.SDPH ? item.PrCenaSDPH : item.PrCenaBDPH;
}

// The level price of `code` for a price-list item (see LevelPrice in LevelPrice.h).
std::optional<LevelPrices> LevelPrice(std::span<const PriceGroupLevel> groupLevels, std::string_view code,
                                      const PriceListItem& item);

// A row of the card's level list: the group's level row with the item's prices at that level.
struct ItemLevelRow : PriceGroupLevel {
    double PrCenaBDPH = 0.0;
    double PrCenaSDPH = 0.0;
};

// The actual margin and rabat shown beside the fixed ones (curMarzeSkut, curRabatSkut).
struct ItemActuals {
    double MarzeSkut = 0.0;
    double RabatSkut = 0.0;
};

// Sale price from the purchase price by the fixed margin (TypHodnoty FixedMargin) or the fixed
// rabat (FixedRabat; price 0 at rabat 100): net = RoundAmount(z, ...), gross = RoundAmount(z, net
// plus VAT); both basic prices are set. Applies whether or not Prepocitat is on; the combined
// steps below call it only when it is.
void RecalcFromPurchase(PriceListItem& item);

// The second variant of the entered price: with SDPH, PrCenaBDPH = RoundAmount(z, PrCenaSDPH less
// VAT); otherwise PrCenaSDPH = RoundAmount(z, PrCenaBDPH plus VAT).
void RecalcSecondPrice(PriceListItem& item);

// Actual margin = net sale / NakCena * 100 - 100 (0 when NakCena is 0);
// actual rabat = 100 - NakCena / net sale * 100 (0 when the net sale price is 0).
ItemActuals RecalcActuals(const PriceListItem& item);

// Prices of every row of the card's level list. A computed row (Prepocitat) follows ComputedLevelPrice
// from the entered price or NakCena, its discount written as base * (1 - Hodnota / 100). A fixed row
// keeps the price its SDPH names (PrCenaSDPH when true, else PrCenaBDPH) and derives the other one
// (FixedLevelPrices). The rows keep their order.
void RecalcLevels(const PriceListItem& item, std::span<ItemLevelRow> levels);

// Both prices of a fixed level from the one typed: `entered` is gross when enteredGross, else net;
// the other is RoundAmount(DecimalsOfZaok(zaok), entered converted to the other VAT variant).
LevelPrices FixedLevelPrices(bool enteredGross, double entered, double rate, int zaok);

// RecalcFromPurchase (when Prepocitat), RecalcSecondPrice, RecalcActuals, RecalcLevels: what the card
// does on "Znovu přepočítat", for an item marked Chyba, and in silent mode.
ItemActuals RecalcAll(PriceListItem& item, std::span<ItemLevelRow> levels);

// After a change of NakCena, Marze, Rabat, TypHodnoty, or Prepocitat switched on:
// RecalcFromPurchase (when Prepocitat), RecalcActuals, RecalcLevels.
ItemActuals RecalcAfterPurchaseChange(PriceListItem& item, std::span<ItemLevelRow> levels);

// After a change of the entered sale price, the price type, the rounding or the VAT rate:
// RecalcSecondPrice, RecalcActuals, RecalcLevels.
ItemActuals RecalcAfterSalePriceChange(PriceListItem& item, std::span<ItemLevelRow> levels);

// The fixed slots to store with the item: every fixed row of the level list, in order, fills the
// next slot (at most three); the remaining slots are free. Computed rows never take a slot.
FixedSlots FixedSlotsFromLevels(std::span<const ItemLevelRow> levels);

} // namespace orv::pricing
