/*
 * Drives the offer item routines through tables of cases. Each case copies a starting OfferItem
 * and runs one action on the copy: a full RecalculateItem in a chosen mode, an EnterItemValue of
 * one field, or a direct call such as ApplyItemPriceLevel or OpenItemValues. It then compares the
 * listed fields exactly with expected numbers. The expectations fix how each amount is rounded,
 * which fields follow a typed value and which keep it, and what a division by a zero base yields.
 */
#include "pricing/ItemCalc.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orv::pricing {
namespace {

// Points at one double member of OfferItem, so a case can list any mix of fields to check; name
// only labels the failure message.
struct FieldValue {
    double OfferItem::*field;
    const char* name;
    double value;
};
// The bare member name serves twice: as the member pointer and, stringified, as the label printed
// when the field differs.
#define FV(f, v)                                                                                             \
    FieldValue {                                                                                             \
        &OfferItem::f, #f, v                                                                                 \
    }

// One scenario: the starting item, the action run on a copy of it, and the fields expected
// afterwards. Fields left out are not checked.
struct ItemCase {
    const char* what;
    OfferItem item;
    std::function<void(OfferItem&)> apply;
    std::vector<FieldValue> expected;
};

// Each case gets its own copy, so one starting item can feed many cases. EXPECT_EQ compares
// doubles exactly, so an expected value must be the exact result of the routine's rounding.
void RunCases(const std::vector<ItemCase>& cases) {
    for (const ItemCase& c : cases) {
        OfferItem item = c.item;
        c.apply(item);
        for (const FieldValue& e : c.expected) {
            EXPECT_EQ(item.*e.field, e.value) << c.what << ": " << e.name;
        }
    }
}

auto Recalc(ItemCalcMode mode) {
    return [mode](OfferItem& i) { RecalculateItem(i, mode); };
}
auto Enter(ItemField field, double value) {
    return [field, value](OfferItem& i) { EnterItemValue(i, field, value); };
}

// Net price 100 at 21 %, three pieces bought at 80.
OfferItem NetItem() {
    // Worked values: 100 × 1.21 = 121 gross with VAT 21. Profit is 100 − 80 = 20 per unit and 60
    // over 3 units. Margin is 20 / 80 = 25 % and rabat is 20 / 100 = 20 %.
    return OfferItem{.NakCena = 80, .ProdCena = 100, .PocetMJ = 3, .SazbaDPH = 21};
}
// The same goods entered with VAT, 10 % off, 2.5 pieces.
OfferItem GrossItem(int zaok) {
    // The VAT share of a gross amount uses the coefficient 21 / 121 taken at four decimals,
    // 0.1736. After the 10 % discount, 108.9 gross therefore splits into 18.905 VAT and 89.995
    // net.
    return OfferItem{.NakCena = 80,
                     .ProdCena = 121,
                     .PocetMJ = 2.5,
                     .SazbaDPH = 21,
                     .Sleva = 10,
                     .Zaok = zaok,
                     .SDPH = true};
}
// 49.99 × 1.15 = 57.4885, and 7 × 33.3333 = 233.3331 keeps the purchase total at four decimals.
OfferItem ReducedRateItem() {
    return OfferItem{.NakCena = 33.3333, .ProdCena = 49.99, .PocetMJ = 7, .SazbaDPH = 15};
}
// ProdCena is left unset, so FromMargin and FromRabat must produce it from the purchase price 80.
OfferItem WithMargin(bool gross, double marze, double rabat) {
    return OfferItem{.NakCena = 80, .SazbaDPH = 21, .Marze = marze, .Rabat = rabat, .SDPH = gross};
}

// In the gross cases Marze and Rabat come from ProdCena, not from the discounted price. So
// (99.9944 − 80) / 80 = 24.993 gives 24.99, and 19.9944 / 99.9944 = 19.9955 % gives 20.00 under
// the 0.45 rule. Item totals are 2.5 times the unit values: 2.5 × 89.995 = 224.9875 is stored as
// 224.99.
TEST(OfferItemCalc, WorkedExamples) {
    // At units, 108.9 becomes 109; 109 × 0.1736 = 18.9224 leaves 90.0776 net, shown as 90, and 2.5
    // × 109 = 272.5 becomes 273. Typing ProdCenaPo 90 with discount 10 gives ProdCena 90 / 0.9 =
    // 100. Discount 7.6824 is stored as 7.68, so 49.99 × 0.9232 = 46.150768 is kept as 46.1508.
    RunCases({
        {"net price, rate 21",
         NetItem(),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 100), FV(PCBDPHMJ, 100), FV(PCSDPHMJ, 121), FV(VyseDPHMJ, 21), FV(ZiskMJ, 20),
          FV(ZiskPol, 60), FV(PCBDPHPOL, 300), FV(PCSDPHPOL, 363), FV(VyseDPHPol, 63), FV(Marze, 25),
          FV(Rabat, 20), FV(NakCenaPol, 240)}},
        {"gross price, discount 10, no rounding",
         GrossItem(0),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 108.9), FV(PCBDPHMJ, 89.995), FV(PCSDPHMJ, 108.9), FV(VyseDPHMJ, 18.905),
          FV(ZiskMJ, 10.00), FV(ZiskPol, 24.99), FV(PCBDPHPOL, 224.99), FV(PCSDPHPOL, 272.25),
          FV(VyseDPHPol, 47.26), FV(Marze, 24.99), FV(Rabat, 20.00), FV(NakCenaPol, 200)}},
        {"gross price, rounded to units",
         GrossItem(1),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 109), FV(PCBDPHMJ, 90), FV(PCSDPHMJ, 109), FV(VyseDPHMJ, 19), FV(PCBDPHPOL, 225),
          FV(PCSDPHPOL, 273), FV(VyseDPHPol, 48), FV(Marze, 25.00)}},
        {"gross price, rounded to tenths",
         GrossItem(2),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 108.9), FV(PCBDPHMJ, 90.0), FV(PCSDPHPOL, 272.3), FV(VyseDPHPol, 47.3)}},
        {"margin 25 on 80, net",
         WithMargin(false, 25, 0),
         Recalc(ItemCalcMode::FromMargin),
         {FV(ProdCena, 100), FV(Rabat, 20)}},
        {"margin 25 on 80, gross",
         WithMargin(true, 25, 0),
         Recalc(ItemCalcMode::FromMargin),
         {FV(ProdCena, 121), FV(Rabat, 20)}},
        {"rabat 20 on 80, net",
         WithMargin(false, 0, 20),
         Recalc(ItemCalcMode::FromRabat),
         {FV(ProdCena, 100), FV(Marze, 25)}},
        // 121 with VAT is 99.9944 net, so the margin read back is 24.99, not 25.
        {"rabat 20 on 80, gross",
         WithMargin(true, 0, 20),
         Recalc(ItemCalcMode::FromRabat),
         {FV(ProdCena, 121), FV(Marze, 24.99)}},
        {"result price 90 typed with discount 10",
         OfferItem{.NakCena = 80, .PocetMJ = 1, .SazbaDPH = 21, .Sleva = 10},
         Enter(ItemField::ProdCenaPo, 90),
         {FV(ProdCena, 100), FV(ProdCenaPo, 90), FV(PCSDPHMJ, 108.9)}},
        {"reduced rate item",
         ReducedRateItem(),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(PCSDPHMJ, 57.4885), FV(PCBDPHPOL, 349.93), FV(PCSDPHPOL, 402.42), FV(VyseDPHPol, 52.49),
          FV(ZiskPol, 116.60), FV(NakCenaPol, 233.3331)}},
        {"discount 7.68 on the net item",
         NetItem(),
         Enter(ItemField::Sleva, 7.6824),
         {FV(Sleva, 7.68), FV(ProdCenaPo, 92.32), FV(PCBDPHPOL, 276.96)}},
        {"discount 7.68 on the reduced rate item",
         ReducedRateItem(),
         Enter(ItemField::Sleva, 7.6824),
         {FV(Sleva, 7.68), FV(ProdCenaPo, 46.1508), FV(PCBDPHPOL, 323.06)}},
    });
}

// Where the 0.45 rule of RoundAmount and the plain half rounding of a field meet.
TEST(OfferItemCalc, RoundingRuleAndQuantisationOrder) {
    // No purchase price, so each profit equals the sale amount and only price, quantity and
    // rounding vary.
    const auto net = [](double price, double qty, int zaok) {
        return OfferItem{.ProdCena = price, .PocetMJ = qty, .Zaok = zaok};
    };
    // Item totals use plain half rounding at their stored decimals. ProdCenaPo under a rounding
    // code and the profits use RoundAmount, which goes up only past 0.45 of the last kept unit. So
    // 2.46 at units gives 3, 100.47 gross gives 101 and 10.0044 stays 10.00. With quantity −2,
    // ZiskMJ stays 20 while every total turns negative.
    RunCases({
        // 2 x 5.0023 = 10.0046: the item total keeps 4 decimals and is then stored at 2 (10.00),
        // while the profit is RoundAmount at 2 and goes up (0.46 > 0.45).
        {"item total vs profit",
         net(5.0023, 2, 0),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(PCBDPHPOL, 10.00), FV(ZiskPol, 10.01), FV(PCBDPHMJ, 5.0023)}},
        {"unit profit 0.47 of a cent",
         net(10.0047, 1, 0),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ZiskMJ, 10.01), FV(PCBDPHPOL, 10.00)}},
        {"unit profit 0.44 of a cent",
         net(10.0044, 1, 0),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ZiskMJ, 10.00)}},
        {"units: 2.46 goes up",
         net(2.46, 1, 1),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 3), FV(PCBDPHPOL, 3)}},
        {"units: 2.44 goes down",
         net(2.44, 1, 1),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 2), FV(PCBDPHPOL, 2)}},
        {"units: -2.46 goes away from zero",
         net(-2.46, 1, 1),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, -3), FV(PCBDPHPOL, -3)}},
        {"tenths: 12.347 goes up",
         net(12.347, 1, 2),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 12.4)}},
        {"tenths: 12.344 goes down",
         net(12.344, 1, 2),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 12.3)}},
        // 1.5 x 10.33 = 15.495: a decimal half at the stored decimals, whichever sign.
        {"half of a cent in the item total",
         net(10.33, 1.5, 0),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(PCBDPHPOL, 15.50)}},
        {"negative half of a cent",
         net(-10.33, 1.5, 0),
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(PCBDPHPOL, -15.50), FV(ZiskPol, -15.50)}},
        {"negative quantity",
         OfferItem{.NakCena = 80, .ProdCena = 100, .PocetMJ = -2, .SazbaDPH = 21},
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(PCBDPHPOL, -200), FV(PCSDPHPOL, -242), FV(VyseDPHPol, -42), FV(ZiskPol, -40), FV(ZiskMJ, 20),
          FV(NakCenaPol, -160)}},
        {"negative discount is a surcharge",
         OfferItem{.ProdCena = 100, .PocetMJ = 1, .Sleva = -10},
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 110), FV(PCBDPHPOL, 110)}},
        {"gross price 0.47 above a unit goes up",
         OfferItem{.ProdCena = 100.47, .PocetMJ = 1, .Zaok = 1, .SDPH = true},
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(ProdCenaPo, 101), FV(PCSDPHPOL, 101)}},
    });
}

// Discount 100 leaves 1 − 1 = 0 to divide ProdCenaPo by, and rabat 100 does the same for the
// purchase price. Each such case yields 0, while the other ratio still comes out: margin (0 − 50)
// / 50 = −100 %. In the last case, 0.4 gross is 0.3306 net, which is 0 at units.
TEST(OfferItemCalc, DivisionGuards) {
    RunCases({
        {"discount 100 gives no list price",
         OfferItem{.NakCena = 50, .ProdCenaPo = 90, .Sleva = 100},
         Recalc(ItemCalcMode::FromResultPrice),
         {FV(ProdCena, 0), FV(ProdCenaPo, 0), FV(PCBDPHPOL, 0)}},
        {"rabat 100 gives price 0",
         OfferItem{.NakCena = 50, .Rabat = 100},
         Recalc(ItemCalcMode::FromRabat),
         {FV(ProdCena, 0), FV(Marze, -100), FV(ProdCenaPo, 0)}},
        {"no purchase price gives margin 0",
         OfferItem{.NakCena = 0, .ProdCena = 100},
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(Marze, 0), FV(Rabat, 100)}},
        {"no sale price gives rabat 0",
         OfferItem{.NakCena = 50, .ProdCena = 0},
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(Rabat, 0), FV(Marze, -100)}},
        {"gross price rounding to a zero net price gives rabat 0",
         OfferItem{.NakCena = 50, .ProdCena = 0.4, .SazbaDPH = 21, .Zaok = 1, .SDPH = true},
         Recalc(ItemCalcMode::FromSalePrice),
         {FV(Rabat, 0)}},
    });
}

// Which routines a change in the item dialog runs.
TEST(OfferItemDialog, ChangeRules) {
    // Typing ProdCenaPo 95.3 derives ProdCena 95.3 / 0.9 = 105.8889 and gross 95.3 × 1.21 =
    // 115.313, shown as 115. A quantity of 0, a negative one or one below 0.0001 is clamped to
    // 0.0001, giving a total of 0.01. 2.00005 is stored as 2.0001.
    const OfferItem base = NetItem();
    // Purchase 50 gives margin (100 − 50) / 50 = 100. Margin 50 gives 80 × 1.5 = 120 and rabat 40
    // / 120 = 33.33. Discount 10.005 becomes 10.01 and leaves Marze at 25. Switching to gross
    // reads 100 as gross: 82.64 net, margin 2.64 / 80 = 3.3. At a price level, 90.4 net gives
    // margin 10.4 / 80 = 13.
    RunCases({
        {"purchase price: margin and rabat follow, the price stays",
         base,
         Enter(ItemField::NakCena, 50),
         {FV(ProdCena, 100), FV(Marze, 100), FV(Rabat, 50), FV(ZiskPol, 150)}},
        {"margin: the price follows",
         base,
         Enter(ItemField::Marze, 50),
         {FV(ProdCena, 120), FV(Rabat, 33.33), FV(PCBDPHPOL, 360)}},
        {"rabat: the price follows",
         base,
         Enter(ItemField::Rabat, 50),
         {FV(ProdCena, 160), FV(Marze, 100), FV(PCBDPHPOL, 480)}},
        {"discount: the result price follows",
         base,
         Enter(ItemField::Sleva, 10.005),
         {FV(Sleva, 10.01), FV(ProdCenaPo, 89.99), FV(Marze, 25)}},
        // Rounded to units a forward pass would turn 95.3 into 95; the typed result price stays.
        {"result price stays as typed",
         OfferItem{.PocetMJ = 1, .SazbaDPH = 21, .Sleva = 10, .Zaok = 1},
         Enter(ItemField::ProdCenaPo, 95.3),
         {FV(ProdCenaPo, 95.3), FV(ProdCena, 105.8889), FV(PCBDPHMJ, 95.3), FV(PCSDPHMJ, 115)}},
        {"a full recalculation from the result price does re-derive it",
         OfferItem{.ProdCenaPo = 95.3, .PocetMJ = 1, .SazbaDPH = 21, .Sleva = 10, .Zaok = 1},
         Recalc(ItemCalcMode::FromResultPrice),
         {FV(ProdCena, 105.8889), FV(ProdCenaPo, 95)}},
        {"quantity 0 becomes the minimum",
         base,
         Enter(ItemField::PocetMJ, 0),
         {FV(PocetMJ, 0.0001), FV(PCBDPHPOL, 0.01)}},
        {"negative quantity becomes the minimum", base, Enter(ItemField::PocetMJ, -5), {FV(PocetMJ, 0.0001)}},
        {"quantity below a ten-thousandth", base, Enter(ItemField::PocetMJ, 0.00004), {FV(PocetMJ, 0.0001)}},
        {"quantity is stored at 4 decimals",
         base,
         Enter(ItemField::PocetMJ, 2.00005),
         {FV(PocetMJ, 2.0001), FV(PCBDPHPOL, 200.01)}},
        {"price type switched to gross",
         base,
         Enter(ItemField::SDPH, 1),
         {FV(PCSDPHMJ, 100), FV(PCBDPHMJ, 82.64), FV(Marze, 3.3), FV(Rabat, 3.19)}},
        {"rounding switched to units",
         GrossItem(0),
         Enter(ItemField::Zaok, 1),
         {FV(ProdCenaPo, 109), FV(Marze, 25)}},
        {"VAT rate changed", base, Enter(ItemField::SazbaDPH, 15), {FV(PCSDPHPOL, 345), FV(VyseDPHMJ, 15)}},
        {"price level with VAT",
         base,
         [](OfferItem& i) { ApplyItemPriceLevel(i, 90, 108.9, true, 0); },
         {FV(ProdCena, 108.9), FV(PCBDPHMJ, 89.995), FV(Marze, 12.49)}},
        {"price level without VAT, rounded to units",
         base,
         [](OfferItem& i) { ApplyItemPriceLevel(i, 90.4, 109.4, false, 1); },
         {FV(ProdCena, 90.4), FV(ProdCenaPo, 90), FV(Marze, 13)}},
        // Opening runs only the forward pass: a stored margin is shown as it was saved.
        {"opening the dialog",
         OfferItem{.NakCena = 80, .ProdCena = 100, .PocetMJ = 2, .Marze = 99},
         [](OfferItem& i) { OpenItemValues(i); },
         {FV(Marze, 99), FV(ProdCenaPo, 100), FV(PCBDPHPOL, 200)}},
    });
}

TEST(OfferItemDialog, PriceLevelTakesTypeAndRounding) {
    OfferItem item = NetItem();
    // The item starts net with no rounding; the call passes gross and rounding 2, and the item
    // takes both, with ProdCena set to the gross 109.4.
    ApplyItemPriceLevel(item, 90.4, 109.4, true, 2);
    EXPECT_TRUE(item.SDPH);
    EXPECT_EQ(item.Zaok, 2);
    EXPECT_EQ(item.ProdCena, 109.4);
}

} // namespace
} // namespace orv::pricing
