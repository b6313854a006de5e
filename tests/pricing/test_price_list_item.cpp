/*
 * Checks the price list card rules. RecalcAll and the narrower RecalcAfterPurchaseChange and
 * RecalcAfterSalePriceChange update a PriceListItem in place and return its actual margin and
 * rabat. RecalcLevels writes prices into the item's level rows, and FixedSlotsFromLevels copies
 * fixed rows into slots. The side SDPH marks as entered keeps its price, and the other side is
 * derived through ConvertVat and rounded by Zaok.
 */
#include "pricing/PriceListItem.h"

#include "pricing/Rounding.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orv::pricing {
namespace {

// One value computed by the price rules, compared exactly with the value the card must show.
struct ValueCase {
    const char* what;
    std::function<double()> compute;
    double expected;
};

// The comparison is exact, so each expected value must be precisely what the rounding rules
// produce.
void RunCases(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        EXPECT_EQ(c.compute(), c.expected) << c.what;
    }
}

// Purchase price 80, automatic recompute from it, rounded to units, 21 %, entered without VAT.
PriceListItem AutoItem(int typHodnoty, double marze, double rabat) {
    // FixedMargin 25 gives 80 × 1.25 = 100, and FixedRabat 20 gives 80 / 0.8 = 100. The gross 121
    // then needs no units rounding.
    return PriceListItem{.NakCena = 80,
                         .SazbaDPH = 21,
                         .Zaok = zaok::Units,
                         .Prepocitat = true,
                         .TypHodnoty = typHodnoty,
                         .Marze = marze,
                         .Rabat = rabat};
}

// No level rows are passed, so only the item's own prices and actuals change.
PriceListItem After(PriceListItem item) {
    RecalcAll(item, {});
    return item;
}
ItemActuals ActualsAfter(PriceListItem item) {
    return RecalcAll(item, {});
}

ItemLevelRow Level(int typ, double hodnota, int vychCena, int zaok) {
    ItemLevelRow row;
    row.Zkratka = "H";
    row.TypHodnoty = typ;
    row.Hodnota = hodnota;
    row.VychCena = vychCena;
    row.Zaok = zaok;
    return row;
}

// Runs RecalcLevels on a one-row list and reads back the prices it wrote into that row.
LevelPrices CardLevel(const PriceListItem& item, ItemLevelRow row) {
    std::vector<ItemLevelRow> rows{row};
    RecalcLevels(item, rows);
    return {rows[0].PrCenaBDPH, rows[0].PrCenaSDPH};
}

TEST(PriceListCard, WorkedExamples) {
    const PriceListItem margin = AutoItem(item_pricing::FixedMargin, 25, 0);
    const PriceListItem rabat = AutoItem(item_pricing::FixedRabat, 0, 20);
    const PriceListItem rabat100 = AutoItem(item_pricing::FixedRabat, 0, 100);
    const PriceListItem gross{.PrCenaSDPH = 121, .SDPH = true, .SazbaDPH = 21, .Zaok = zaok::None};
    const PriceListItem net100{.PrCenaBDPH = 100, .SazbaDPH = 21};
    // Rabat 100 would divide by 1 − 1 = 0; both the item and a level row then get 0 for both
    // prices. The actual margin is 0 without a purchase price, and the actual rabat is 0 without a
    // sale price.
    RunCases({
        {"RoundAmount(0, 1.46)", [] { return double(RoundAmount(0, 1.46L)); }, 2},
        {"RoundAmount(0, 1.44)", [] { return double(RoundAmount(0, 1.44L)); }, 1},
        {"RoundAmount(2, 0.1246)", [] { return double(RoundAmount(2, 0.1246L)); }, 0.13},
        {"RoundAmount(0, -2.5)", [] { return double(RoundAmount(0, -2.5L)); }, -3},
        {"ConvertVat gross 121 to net", [] { return Quantise(ConvertVat(true, VatPart::Net, 21, 121), 4); },
         99.9944},
        {"ConvertVat net 100 to gross",
         [] { return Quantise(ConvertVat(false, VatPart::Gross, 21, 100), 4); }, 121},
        {"ConvertVat VAT at rate 0", [] { return Quantise(ConvertVat(true, VatPart::Vat, 0, 50), 4); }, 0},
        {"fixed margin 25: price", [&] { return After(margin).PrCenaBDPH; }, 100},
        {"fixed margin 25: second price", [&] { return After(margin).PrCenaSDPH; }, 121},
        {"fixed margin 25: actual margin", [&] { return ActualsAfter(margin).MarzeSkut; }, 25},
        {"fixed margin 25: actual rabat", [&] { return ActualsAfter(margin).RabatSkut; }, 20},
        {"fixed rabat 20: price", [&] { return After(rabat).PrCenaBDPH; }, 100},
        {"fixed rabat 20: second price", [&] { return After(rabat).PrCenaSDPH; }, 121},
        {"fixed rabat 100: price", [&] { return After(rabat100).PrCenaBDPH; }, 0},
        {"fixed rabat 100: second price", [&] { return After(rabat100).PrCenaSDPH; }, 0},
        {"gross 121: second price", [&] { return After(gross).PrCenaBDPH; }, 99.9944},
        {"gross 121: entered price stays", [&] { return After(gross).PrCenaSDPH; }, 121},
        {"purchase price 0: actual margin", [&] { return ActualsAfter(net100).MarzeSkut; }, 0},
        {"sale price 0: actual rabat",
         [] { return ActualsAfter(PriceListItem{.NakCena = 50, .SazbaDPH = 21}).RabatSkut; }, 0},
        {"level rabat 100: net",
         [&] { return CardLevel(net100, Level(level_type::Rabat, 100, 0, 0)).PrCenaBDPH; }, 0},
        {"level rabat 100: gross",
         [&] { return CardLevel(net100, Level(level_type::Rabat, 100, 0, 0)).PrCenaSDPH; }, 0},
        {"item at 10 %: second price",
         [] { return After(PriceListItem{.PrCenaBDPH = 100, .SazbaDPH = 10}).PrCenaSDPH; }, 110},
    });
}

TEST(PriceListCard, AutomaticRecomputeOnlyWhenSwitchedOn) {
    PriceListItem item = AutoItem(item_pricing::FixedMargin, 25, 0);
    item.Prepocitat = false;
    // With Prepocitat off, the typed 90 survives both routines and only the gross side is derived:
    // 108.9, shown as 109 at units. With it on, a purchase change redoes the price from the fixed
    // margin.
    item.PrCenaBDPH = 90;
    RecalcAll(item, {});
    EXPECT_EQ(item.PrCenaBDPH, 90);
    EXPECT_EQ(item.PrCenaSDPH, 109);
    RecalcAfterPurchaseChange(item, {});
    EXPECT_EQ(item.PrCenaBDPH, 90);

    item.Prepocitat = true;
    RecalcAfterPurchaseChange(item, {});
    EXPECT_EQ(item.PrCenaBDPH, 100);
    EXPECT_EQ(item.PrCenaSDPH, 121);
}

// With the price entered with VAT, the automatic recompute still fills both variants.
TEST(PriceListCard, RecomputeFromPurchaseWithGrossType) {
    // Margin 30 on 80 gives 104 net and 125.84 gross with no rounding. The actual rabat is 24 /
    // 104 = 23.077 %, stored as 23.08.
    PriceListItem item = AutoItem(item_pricing::FixedMargin, 30, 0);
    item.SDPH = true;
    item.Zaok = zaok::None;
    const ItemActuals a = RecalcAfterPurchaseChange(item, {});
    EXPECT_EQ(item.PrCenaBDPH, 104);
    EXPECT_EQ(item.PrCenaSDPH, 125.84);
    EXPECT_EQ(a.MarzeSkut, 30);
    EXPECT_EQ(a.RabatSkut, 23.08);
}

TEST(PriceListCard, SalePriceChangeRederivesSecondPriceAndLevels) {
    // Gross 121 at tenths gives 99.9944 net, shown as 100.0, and the actuals use that rounded
    // value. So (100 − 60) / 60 = 66.67 and 40 / 100 = 40.
    PriceListItem item{.NakCena = 60, .PrCenaSDPH = 121, .SDPH = true, .SazbaDPH = 21, .Zaok = zaok::Tenths};
    std::vector<ItemLevelRow> rows{Level(level_type::Sleva, 10, base_price::Basic, zaok::None)};
    const ItemActuals a = RecalcAfterSalePriceChange(item, rows);
    EXPECT_EQ(item.PrCenaBDPH, 100.0); // 99.9944 at tenths
    EXPECT_EQ(a.MarzeSkut, 66.67);
    EXPECT_EQ(a.RabatSkut, 40);
    // Gross basis: 10 % off 121 is 108.9 with VAT.
    EXPECT_EQ(rows[0].PrCenaSDPH, 108.9);
    EXPECT_EQ(rows[0].PrCenaBDPH, 89.995);
}

TEST(PriceListCard, LevelRows) {
    const PriceListItem net{.NakCena = 50, .PrCenaBDPH = 100, .SazbaDPH = 21};
    const PriceListItem gross{.NakCena = 50, .PrCenaSDPH = 121, .SDPH = true, .SazbaDPH = 21};
    struct LevelCase {
        const char* what;
        PriceListItem item;
        ItemLevelRow row;
        double net;
        double gross;
    };
    // A fixed row keeps the price on its SDPH side and re-derives the other, overwriting the stale
    // 1. So 150 gross is 123.96 net, shown as 124 at units, and 99.99 net is 120.9879 gross, shown
    // as 121.
    ItemLevelRow fixedGross = Level(0, 0, 0, zaok::Units);
    fixedGross.Prepocitat = false;
    fixedGross.SDPH = true;
    fixedGross.PrCenaSDPH = 150;
    fixedGross.PrCenaBDPH = 1; // stale, re-derived from the gross price
    ItemLevelRow fixedNet = fixedGross;
    fixedNet.SDPH = false;
    fixedNet.PrCenaBDPH = 99.99;
    fixedNet.PrCenaSDPH = 1;
    // Discount 5 on gross 121 is 114.95, which becomes 115 at tenths, with 95 net. Rabat 37.5 on
    // 50 is 50 / 0.625 = 80. Kind 7 matches no rule and gives 0 for both prices.
    const LevelCase cases[] = {
        {"discount on the net price", net, Level(level_type::Sleva, 10, base_price::Basic, zaok::None), 90,
         108.9},
        {"margin on the purchase price, units", gross,
         Level(level_type::Marze, 20, base_price::Purchase, zaok::Units), 60, 73},
        {"rabat on the purchase price", net, Level(level_type::Rabat, 37.5, base_price::Purchase, zaok::None),
         80, 96.8},
        {"discount on the gross price, tenths", gross,
         Level(level_type::Sleva, 5, base_price::Basic, zaok::Tenths), 95, 115},
        {"fixed level typed with VAT", net, fixedGross, 124, 150},
        {"fixed level typed without VAT", net, fixedNet, 99.99, 121},
        {"negative discount is a surcharge", net,
         Level(level_type::Sleva, -10, base_price::Basic, zaok::None), 110, 133.1},
        {"unknown kind has no price", net, Level(7, 10, base_price::Basic, zaok::None), 0, 0},
    };
    for (const LevelCase& c : cases) {
        const LevelPrices p = CardLevel(c.item, c.row);
        EXPECT_EQ(p.PrCenaBDPH, c.net) << c.what;
        EXPECT_EQ(p.PrCenaSDPH, c.gross) << c.what;
    }
}

TEST(PriceListCard, FixedLevelDialogDerivesTheOtherPrice) {
    // In the last pair the typed net 99.99 stays unrounded, while 99.99 × 1.21 = 120.9879 becomes
    // 121 at tenths.
    EXPECT_EQ(FixedLevelPrices(true, 121, 21, zaok::None).PrCenaBDPH, 99.9944);
    EXPECT_EQ(FixedLevelPrices(true, 121, 21, zaok::Units).PrCenaBDPH, 100);
    EXPECT_EQ(FixedLevelPrices(false, 99.99, 21, zaok::Tenths).PrCenaSDPH, 121);
    EXPECT_EQ(FixedLevelPrices(false, 99.99, 21, zaok::Tenths).PrCenaBDPH, 99.99);
}

TEST(PriceListCard, FixedLevelsFillSlotsInOrder) {
    auto fixed = [](const char* code, double net, double gross, bool sdph) {
        ItemLevelRow r;
        r.Zkratka = code;
        r.Prepocitat = false;
        r.SDPH = sdph;
        r.PrCenaBDPH = net;
        r.PrCenaSDPH = gross;
        return r;
    };
    auto computed = [](const char* code) {
        ItemLevelRow r;
        r.Zkratka = code;
        r.PrCenaBDPH = 5;
        return r;
    };
    // Only rows with Prepocitat false land in the slots, in list order with their own prices and
    // SDPH. The computed rows A and B are skipped, and the unused third slot stays empty with zero
    // prices.
    const std::vector<ItemLevelRow> two{computed("A"), fixed("F1", 10, 12.1, false), computed("B"),
                                        fixed("F2", 20, 24.2, true)};
    const FixedSlots s = FixedSlotsFromLevels(two);
    EXPECT_EQ(s[0].CenHlad, "F1");
    EXPECT_EQ(s[0].PrCenaBDPH, 10);
    EXPECT_EQ(s[0].PrCenaSDPH, 12.1);
    EXPECT_FALSE(s[0].SDPH);
    EXPECT_EQ(s[1].CenHlad, "F2");
    EXPECT_EQ(s[1].PrCenaSDPH, 24.2);
    EXPECT_TRUE(s[1].SDPH);
    EXPECT_EQ(s[2].CenHlad, "");
    EXPECT_EQ(s[2].PrCenaBDPH, 0);
    EXPECT_EQ(s[2].PrCenaSDPH, 0);
    EXPECT_FALSE(s[2].SDPH);

    // With four fixed rows, the third slot still holds the third one, F3.
    const std::vector<ItemLevelRow> four{fixed("F1", 1, 1, false), fixed("F2", 2, 2, false),
                                         fixed("F3", 3, 3, false), fixed("F4", 4, 4, false)};
    const FixedSlots full = FixedSlotsFromLevels(four);
    EXPECT_EQ(full[2].CenHlad, "F3");
}

} // namespace
} // namespace orv::pricing
