#pragma once

// Prices of an item at the price levels of its price group.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::pricing {

// TypHodnoty of a level row.
namespace level_type {
inline constexpr int Sleva = 0; // discount off the base price
inline constexpr int Marze = 1; // markup on the base price
inline constexpr int Rabat = 2; // gross margin: base * 100 / (100 - value)
} // namespace level_type

// VychCena of a level row: which price the level starts from.
namespace base_price {
inline constexpr int Basic = 0; // the item's basic sale price as entered (gross basis when it includes VAT)
inline constexpr int Purchase = 1; // the purchase price (always net basis)
} // namespace base_price

// One level row of a price group (a CenSkupPol row); these values, never the CenHlad row's,
// drive the computation.
struct PriceGroupLevel {
    std::string Zkratka; // level code
    double Hodnota = 0.0;
    int TypHodnoty = level_type::Sleva;
    int VychCena = base_price::Basic;
    int Zaok = 0;
    bool SDPH = false;      // which price of a fixed level is typed; not used for computed levels
    bool Prepocitat = true; // false: fixed level, its prices are stored on the item
};

// One of the item's three fixed level slots: slot n holds CenHlad<n>, PrCenaBDPH<n>, PrCenaSDPH<n>,
// SDPH<n> of the Zasoby row. A free slot holds an empty code, 0, 0, false.
struct FixedLevelSlot {
    std::string CenHlad;
    double PrCenaBDPH = 0.0;
    double PrCenaSDPH = 0.0;
    bool SDPH = false;
};
using FixedSlots = std::array<FixedLevelSlot, 3>;

// A level's price without and with VAT.
struct LevelPrices {
    double PrCenaBDPH = 0.0;
    double PrCenaSDPH = 0.0;
};

// Level and group codes compare ignoring case. Codes are UTF-8; letters of ASCII, Latin-1 and
// Latin Extended-A (all Czech and Slovak letters) match their other case, other characters
// must be equal.
bool SameCode(std::string_view a, std::string_view b);

// Number (1..3) of the first slot whose code equals `code` ignoring case; the search stops at the
// first empty slot; 0 when not found.
int FixedSlotOf(std::string_view code, const FixedSlots& slots);

// The price of a computed level row:
//   base = `basic` (gross basis when basicGross) for VychCena Basic, `purchase` (net basis) otherwise;
//   p = base - base * Hodnota / 100 (sleva), (Hodnota + 100) * base / 100 (marže),
//       base * 100 / (100 - Hodnota) (rabat, 0 at Hodnota 100); 0 for an unknown TypHodnoty;
//   gross basis: gross = RoundAmount(z, p), net = RoundAmount(z, gross less VAT);
//   net basis:   net = RoundAmount(z, p), gross = RoundAmount(z, net plus VAT);
// z = DecimalsOfZaok(row Zaok); both prices stored at 4 decimals.
LevelPrices ComputedLevelPrice(const PriceGroupLevel& row, bool basicGross, double rate, double basic,
                               double purchase);

// The price of level `code` for an item whose price group has the level rows `groupLevels`.
// basicGross: the item's basic price is entered with VAT (its SDPH); rate: its SazbaDPH; basic: its
// basic sale price as entered (PrCenaSDPH when SDPH, else PrCenaBDPH); purchase: its NakCena;
// slots: its fixed level slots.
// Empty code, or no row with that code (ignoring case): nullopt, the caller treats the level as
// absent. A fixed level gives the prices of its slot on the item, or 0 and 0 without a slot.
std::optional<LevelPrices> LevelPrice(std::span<const PriceGroupLevel> groupLevels, std::string_view code,
                                      bool basicGross, double rate, double basic, double purchase,
                                      const FixedSlots& slots);

} // namespace orv::pricing
