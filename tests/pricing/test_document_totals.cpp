/*
 * Tests RecalculateTotals, which sums priced offer items into per-rate buckets (zero, reduced,
 * basic) of net, VAT and gross. It also produces overall totals, purchase and profit totals, and
 * document totals rounded to whole units when NabZaok is set. Items are priced with Priced so
 * their line fields are filled first. Each case lists only the fields it checks, as named member
 * pointers, and RunCases compares them exactly.
 */
#include "pricing/DocumentTotals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace orv::pricing {
namespace {

// Takes the item by value and fills its line totals in FromSalePrice mode, so test items can be
// written as designated initialisers.
OfferItem Priced(OfferItem item) {
    RecalculateItem(item, ItemCalcMode::FromSalePrice);
    return item;
}

// Net 100 x 3 at 21 % (purchase 80) and net 49.99 x 7 at 15 % (purchase 33.3333).
std::vector<OfferItem> TwoItems(double sleva = 0) {
    return {Priced({.NakCena = 80, .ProdCena = 100, .PocetMJ = 3, .SazbaDPH = 21, .Sleva = sleva}),
            Priced({.NakCena = 33.3333, .ProdCena = 49.99, .PocetMJ = 7, .SazbaDPH = 15, .Sleva = sleva})};
}

// NabZaok 1 rounds the document totals to units; 0 leaves them at cents.
constexpr OfferRates kRates{.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 1};
constexpr OfferRates kRatesUnrounded{.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 0};

struct TotalValue {
    double DocumentTotals::*field;
    const char* name;
    double value;
};
// Stringises the field name, so a failing comparison reports which total differed.
#define TV(f, v)                                                                                             \
    TotalValue {                                                                                             \
        &DocumentTotals::f, #f, v                                                                            \
    }

struct TotalsCase {
    const char* what;
    std::vector<OfferItem> items;
    OfferRates rates;
    std::vector<TotalValue> expected;
};

void RunCases(const std::vector<TotalsCase>& cases) {
    for (const TotalsCase& c : cases) {
        const DocumentTotals t = RecalculateTotals(c.items, c.rates);
        for (const TotalValue& e : c.expected) {
            // EXPECT_EQ with no tolerance, so totals must already be rounded to cents.
            EXPECT_EQ(t.*e.field, e.value) << c.what << ": " << e.name;
        }
    }
}

// Basic rate: 100 × 3 = 300, VAT 63. Reduced rate: 49.99 × 7 = 349.93, and 15 % of it, 52.4895,
// gives 52.49. Purchase is 240 + 233.3331 = 473.33, so profit is 176.60. The rounded document
// gives 765.42 → 765 and 649.93 → 650. A 10 % item falls in neither offer rate, so it adds only
// its purchase price of 10.
TEST(DocumentTotals, WorkedExamples) {
    std::vector<OfferItem> withTenPercent = TwoItems();
    withTenPercent.push_back(Priced({.NakCena = 10, .ProdCena = 20, .PocetMJ = 1, .SazbaDPH = 10}));
    RunCases({
        {"two items, rounded document",
         TwoItems(),
         kRates,
         {TV(curZakladSnizSazba, 349.93), TV(curDPHSnizSazba, 52.49), TV(curSDPHSnizSazba, 402.42),
          TV(curZakladZaklSazba, 300), TV(curDPHZaklSazba, 63), TV(curSDPHZaklSazba, 363),
          TV(curZakladNulSazba, 0), TV(curDPHNulSazba, 0), TV(curSDPHNulSazba, 0),
          TV(curZakladCelkem, 649.93), TV(curDPHCelkem, 115.49), TV(curCelkemSDPH, 765.42),
          TV(curNCBDPHCelkem, 473.33), TV(curZiskCelkem, 176.60), TV(curCelkemZaDokladSDPH, 765),
          TV(curCelkemZaDokladBDPH, 650)}},
        {"two items, unrounded document",
         TwoItems(),
         kRatesUnrounded,
         {TV(curCelkemZaDokladSDPH, 765.42), TV(curCelkemZaDokladBDPH, 649.93), TV(curZiskCelkem, 176.60)}},
        {"discount 7.68 on both",
         TwoItems(7.68),
         kRates,
         {TV(curZakladZaklSazba, 276.96), TV(curZakladSnizSazba, 323.06), TV(curZakladCelkem, 600.02)}},
        {"an item at 10 % counts only in the purchase total",
         withTenPercent,
         kRates,
         {TV(curZakladCelkem, 649.93), TV(curCelkemSDPH, 765.42), TV(curNCBDPHCelkem, 483.33),
          TV(curZiskCelkem, 166.60), TV(curCelkemZaDokladSDPH, 765)}},
    });
}

OfferItem NetAtRate(double price, double rate) {
    return Priced({.ProdCena = price, .PocetMJ = 1, .SazbaDPH = rate});
}

// Heading and text items are skipped even with line totals set. Equal offer rates put an item only
// in the basic bucket. Rates of 0 leave everything in the zero bucket. Negative items subtract.
// Document rounding turns .46 up and .44 down, away from zero for negatives, and applies to the
// sum, not to each item.
TEST(DocumentTotals, Buckets) {
    OfferItem heading{
        .NakCena = 5, .PocetMJ = 2, .PCBDPHPOL = 99, .PCSDPHPOL = 120, .VyseDPHPol = 21, .Nadpisova = true};
    OfferItem text = heading;
    text.Nadpisova = false;
    text.Textova = true;
    RunCases({
        {"empty offer",
         {},
         kRates,
         {TV(curZakladCelkem, 0), TV(curCelkemSDPH, 0), TV(curNCBDPHCelkem, 0), TV(curZiskCelkem, 0),
          TV(curCelkemZaDokladSDPH, 0), TV(curCelkemZaDokladBDPH, 0)}},
        {"heading and text items count nowhere",
         {heading, text, NetAtRate(10, 0)},
         kRates,
         {TV(curZakladCelkem, 10), TV(curZakladNulSazba, 10), TV(curDPHCelkem, 0), TV(curNCBDPHCelkem, 0)}},
        {"zero rate",
         {NetAtRate(10, 0), NetAtRate(100, 21)},
         kRates,
         {TV(curZakladNulSazba, 10), TV(curSDPHNulSazba, 10), TV(curZakladCelkem, 110),
          TV(curCelkemSDPH, 131)}},
        // With both offer rates equal an item still counts once, in the basic rate.
        {"equal offer rates",
         {NetAtRate(100, 21), NetAtRate(50, 21)},
         {21, 21, 0},
         {TV(curZakladZaklSazba, 150), TV(curDPHZaklSazba, 31.5), TV(curZakladSnizSazba, 0),
          TV(curDPHSnizSazba, 0), TV(curZakladCelkem, 150), TV(curCelkemSDPH, 181.5)}},
        {"offer rates of 0 (no VAT payer)",
         {NetAtRate(100, 0)},
         {0, 0, 0},
         {TV(curZakladNulSazba, 100), TV(curZakladZaklSazba, 0), TV(curZakladSnizSazba, 0),
          TV(curZakladCelkem, 100)}},
        {"negative items reduce the totals",
         {NetAtRate(100, 21), NetAtRate(-30, 21)},
         kRates,
         {TV(curZakladZaklSazba, 70), TV(curDPHZaklSazba, 14.7), TV(curCelkemSDPH, 84.7),
          TV(curCelkemZaDokladSDPH, 85)}},
        // Document rounding to units follows the 0.45 rule.
        {"total .46 goes up",
         {NetAtRate(765.46, 0)},
         kRates,
         {TV(curCelkemZaDokladSDPH, 766), TV(curCelkemZaDokladBDPH, 766), TV(curCelkemSDPH, 765.46)}},
        {"total .44 goes down", {NetAtRate(765.44, 0)}, kRates, {TV(curCelkemZaDokladSDPH, 765)}},
        {"total -.46 goes away from zero",
         {NetAtRate(-765.46, 0)},
         kRates,
         {TV(curCelkemZaDokladSDPH, -766)}},
        {"total .46 made of several items",
         {NetAtRate(700.21, 0), NetAtRate(65.13, 0), NetAtRate(0.12, 0)},
         kRates,
         {TV(curCelkemZaDokladSDPH, 766), TV(curZakladCelkem, 765.46)}},
    });
}

// The flag rises once any item has a non-zero Sleva, even when it is set after pricing and so not
// reflected in that item's prices.
TEST(DocumentTotals, AnySlevaFlag) {
    EXPECT_FALSE(RecalculateTotals(TwoItems(), kRates).AnySleva);
    std::vector<OfferItem> items = TwoItems();
    items[1].Sleva = 5;
    EXPECT_TRUE(RecalculateTotals(items, kRates).AnySleva);
}

} // namespace
} // namespace orv::pricing
