// Every finite input, however odd, must give finite prices: a NaN or an infinity in one item
// would poison the document totals, the print data and the stored offer.

#include "pricing/DocumentTotals.h"
#include "pricing/ItemCalc.h"
#include "pricing/PriceListItem.h"
#include "pricing/Rounding.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace orv::pricing {
namespace {

// Signed zeros, the smallest subnormal (4.9e-324), DBL_MIN, the extremes ±DBL_MAX and ±1e300, and
// values at and around ±100, where the VAT rate of -100 % has its own test below.
const double kAwkward[] = {0.0,    -0.0,    1e-300,   -1e-300,  4.9e-324, 0.00004, 99.99999,
                           100.0,  100.01,  -100.0,   -99.9999, 1e15,     -1e15,   1e300,
                           -1e300, DBL_MAX, -DBL_MAX, DBL_MIN,  123.4567, -0.005};

// Every stored and computed field of the item is checked. The ASSERT stops at the first non-finite
// field, and `what` names the start item, field, value and mode that produced it.
void ExpectFinite(const OfferItem& i, const std::string& what) {
    const double fields[] = {i.NakCena, i.ProdCena,  i.ProdCenaPo, i.PocetMJ,    i.SazbaDPH,  i.Sleva,
                             i.Marze,   i.Rabat,     i.PCBDPHMJ,   i.PCSDPHMJ,   i.VyseDPHMJ, i.ZiskMJ,
                             i.ZiskPol, i.PCBDPHPOL, i.PCSDPHPOL,  i.VyseDPHPol, i.NakCenaPol};
    for (double f : fields) {
        ASSERT_TRUE(std::isfinite(f)) << what;
    }
}

// Each awkward value is entered into each of eight fields of each start item through
// EnterItemValue, then recalculated in all four modes. The starts are a net item, a gross item
// with Zaok 1 and an item already at the extremes. That gives 3 × 20 × 8 = 480 entries and 1920
// recalculations.
TEST(AwkwardInputs, OfferItemStaysFinite) {
    const ItemCalcMode modes[] = {ItemCalcMode::FromSalePrice, ItemCalcMode::FromMargin,
                                  ItemCalcMode::FromRabat, ItemCalcMode::FromResultPrice};
    const ItemField fields[] = {ItemField::NakCena, ItemField::ProdCena,  ItemField::PocetMJ,
                                ItemField::Sleva,   ItemField::SazbaDPH,  ItemField::Marze,
                                ItemField::Rabat,   ItemField::ProdCenaPo};
    const OfferItem starts[] = {
        OfferItem{.NakCena = 80,
                  .ProdCena = 100,
                  .ProdCenaPo = 90,
                  .PocetMJ = 3,
                  .SazbaDPH = 21,
                  .Sleva = 10,
                  .Marze = 25,
                  .Rabat = 20},
        OfferItem{.NakCena = 80,
                  .ProdCena = 121,
                  .ProdCenaPo = 100,
                  .PocetMJ = 2.5,
                  .SazbaDPH = 21,
                  .Sleva = 10,
                  .Marze = 25,
                  .Rabat = 20,
                  .Zaok = 1,
                  .SDPH = true},
        OfferItem{.NakCena = 1e300,
                  .ProdCena = DBL_MAX,
                  .ProdCenaPo = -DBL_MAX,
                  .PocetMJ = 1e300,
                  .SazbaDPH = 1e300,
                  .Sleva = 99.99,
                  .Marze = 1e300,
                  .Rabat = 99.99,
                  .Zaok = 2,
                  .SDPH = true},
    };
    int start = 0;
    for (const OfferItem& s : starts) {
        ++start;
        for (double v : kAwkward) {
            for (ItemField f : fields) {
                // A fresh copy per value and field, so each entry starts from the unchanged start
                // item.
                OfferItem item = s;
                EnterItemValue(item, f, v);
                ExpectFinite(item, "start " + std::to_string(start) + " field " + std::to_string(int(f)) +
                                       " value " + std::to_string(v));
                for (ItemCalcMode m : modes) {
                    // Copied again per mode, so one mode's results never feed the next.
                    OfferItem again = item;
                    RecalculateItem(again, m);
                    ExpectFinite(again, "start " + std::to_string(start) + " field " +
                                            std::to_string(int(f)) + " value " + std::to_string(v) +
                                            " mode " + std::to_string(int(m)));
                }
            }
        }
    }
}

// Values put into the struct directly, bypassing the dialog's quantisation.
TEST(AwkwardInputs, UnquantisedFieldsStayFinite) {
    for (double a : kAwkward) {
        for (double b : kAwkward) {
            // Value a goes to the quantity, purchase price, discount and rabat; value b goes to
            // the prices, VAT rate and margin. That covers 400 pairs with four modes each.
            OfferItem item{.NakCena = a,
                           .ProdCena = b,
                           .ProdCenaPo = b,
                           .PocetMJ = a,
                           .SazbaDPH = b,
                           .Sleva = a,
                           .Marze = b,
                           .Rabat = a,
                           .SDPH = true};
            for (auto m : {ItemCalcMode::FromSalePrice, ItemCalcMode::FromMargin, ItemCalcMode::FromRabat,
                           ItemCalcMode::FromResultPrice}) {
                OfferItem again = item;
                RecalculateItem(again, m);
                ExpectFinite(again, std::to_string(a) + " / " + std::to_string(b));
            }
        }
    }
}

// Each awkward value adds two items: one priced from a sale price at quantity 1e300, and one whose
// line totals are already DBL_MAX. The 40 items are summed with and without document rounding, and
// no total may overflow to infinity.
TEST(AwkwardInputs, TotalsStayFinite) {
    std::vector<OfferItem> items;
    for (double v : kAwkward) {
        OfferItem item{.NakCena = v, .ProdCena = v, .PocetMJ = 1e300, .SazbaDPH = 21};
        RecalculateItem(item, ItemCalcMode::FromSalePrice);
        items.push_back(item);
        // Line totals are set directly without recalculation, so the totals see DBL_MAX values as
        // they stand.
        items.push_back(OfferItem{.NakCena = DBL_MAX,
                                  .PocetMJ = DBL_MAX,
                                  .SazbaDPH = 21,
                                  .PCBDPHPOL = DBL_MAX,
                                  .PCSDPHPOL = DBL_MAX,
                                  .VyseDPHPol = DBL_MAX});
    }
    for (int zaok : {0, 1}) {
        // OfferRates in field order: basic rate 21, reduced rate 15, then the document rounding
        // flag.
        const DocumentTotals t = RecalculateTotals(items, OfferRates{21, 15, zaok});
        const double all[] = {
            t.curZakladNulSazba, t.curZakladSnizSazba, t.curZakladZaklSazba,    t.curDPHNulSazba,
            t.curDPHSnizSazba,   t.curDPHZaklSazba,    t.curSDPHNulSazba,       t.curSDPHSnizSazba,
            t.curSDPHZaklSazba,  t.curZakladCelkem,    t.curDPHCelkem,          t.curCelkemSDPH,
            t.curNCBDPHCelkem,   t.curZiskCelkem,      t.curCelkemZaDokladSDPH, t.curCelkemZaDokladBDPH};
        for (double f : all) {
            EXPECT_TRUE(std::isfinite(f));
        }
    }
}

// For each pair and each value type, the item gets six level rows covering three level types times
// two base prices, each with value a. A seventh, fixed row with Prepocitat false holds a gross
// price b. The recalculated item prices, the actual margin and rabat, and every row's prices must
// be finite.
TEST(AwkwardInputs, PriceListItemAndLevelsStayFinite) {
    for (double a : kAwkward) {
        for (double b : kAwkward) {
            for (int typ : {item_pricing::FixedMargin, item_pricing::FixedRabat}) {
                PriceListItem item{.NakCena = a,
                                   .PrCenaBDPH = b,
                                   .PrCenaSDPH = b,
                                   .SDPH = (typ == 1),
                                   .SazbaDPH = b,
                                   .Zaok = typ,
                                   .Prepocitat = true,
                                   .TypHodnoty = typ,
                                   .Marze = a,
                                   .Rabat = a};
                std::vector<ItemLevelRow> rows;
                for (int lt : {level_type::Sleva, level_type::Marze, level_type::Rabat}) {
                    for (int base : {base_price::Basic, base_price::Purchase}) {
                        ItemLevelRow r;
                        r.Zkratka = "L";
                        r.TypHodnoty = lt;
                        r.VychCena = base;
                        r.Hodnota = a;
                        rows.push_back(r);
                    }
                }
                ItemLevelRow fixed;
                fixed.Prepocitat = false;
                fixed.SDPH = true;
                fixed.PrCenaSDPH = b;
                rows.push_back(fixed);
                const ItemActuals act = RecalcAll(item, rows);
                const std::string what = std::to_string(a) + " / " + std::to_string(b);
                ASSERT_TRUE(std::isfinite(item.PrCenaBDPH) && std::isfinite(item.PrCenaSDPH)) << what;
                ASSERT_TRUE(std::isfinite(act.MarzeSkut) && std::isfinite(act.RabatSkut)) << what;
                for (const ItemLevelRow& r : rows) {
                    ASSERT_TRUE(std::isfinite(r.PrCenaBDPH) && std::isfinite(r.PrCenaSDPH)) << what;
                }
            }
        }
    }
}

TEST(AwkwardInputs, VatOfARateOfMinusHundred) {
    // A gross price at -100 % has no net price; the coefficient falls back to 0.
    EXPECT_EQ(ConvertVat(true, VatPart::Net, -100, 50), 50);
    EXPECT_EQ(ConvertVat(true, VatPart::Vat, -100, 50), 0);
    EXPECT_EQ(ConvertVat(false, VatPart::Gross, -100, 50), 0);
    // A rate just above -100 leaves a near-zero divisor, and with DBL_MAX the result must still be
    // finite.
    EXPECT_TRUE(std::isfinite(ConvertVat(true, VatPart::Net, -99.9999999999, DBL_MAX)));
}

// Decimal counts include a negative one and 40; Quantise is also fed the long double extremes.
TEST(AwkwardInputs, RoundingStaysFinite) {
    for (double v : kAwkward) {
        for (int d : {0, 1, 2, 4, -3, 40}) {
            EXPECT_TRUE(std::isfinite(static_cast<double>(RoundAmount(d, v))));
            EXPECT_TRUE(std::isfinite(Quantise(v, d)));
        }
    }
    EXPECT_TRUE(std::isfinite(Quantise(LDBL_MAX, 4)));
    EXPECT_TRUE(std::isfinite(Quantise(-LDBL_MAX, 0)));
}

} // namespace
} // namespace orv::pricing
