/*
 * Tests the bulk-edit arithmetic through tables of cases: setting, adding or clearing a value;
 * repricing a price or a percentage; summing in ten-thousandths; finding the discount that reaches
 * a requested total; and the percent calculator. The expected values pin the rounding: prices to
 * four decimals, percentages and set values to two, and ties rounded away from the lower value.
 */
#include "pricing/BulkCalc.h"

#include <gtest/gtest.h>

namespace orv::pricing {
namespace {

// Set rounds to two decimals, so 7.685 becomes 7.69; 0.1 + 0.2 gives exactly 0.3 within
// EXPECT_DOUBLE_EQ's tolerance, and Clear ignores the value.
TEST(BulkNewValue, SetAddClear) {
    struct Case {
        BulkHow how;
        double value, current, expected;
    } cases[] = {
        {BulkHow::Set, 12.5, 3, 12.5}, {BulkHow::Add, 2.25, 3.1, 5.35}, {BulkHow::Add, -5, 3, -2},
        {BulkHow::Clear, 12.5, 3, 0},  {BulkHow::Set, 7.685, 0, 7.69},  {BulkHow::Add, 0.1, 0.2, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BulkNewValue(c.how, c.value, c.current), c.expected)
            << int(c.how) << " " << c.value << " " << c.current;
}

// Multiply 80.1234 by 1.1 gives 88.13574, stored as 88.1357. 0.00005 × 1.04 = 0.000052 rounds up
// to 0.0001. For a percentage Multiply returns the amount itself, and Add may go negative.
TEST(Repriced, PricesAtFourDecimalsPercentagesAtTwo) {
    struct Case {
        RepriceHow how;
        double amount, current, price, percent;
    } cases[] = {
        {RepriceHow::Set, 99.99995, 3, 100, 100},
        {RepriceHow::Add, 10, 121, 131, 131},
        {RepriceHow::Multiply, 1.1, 80.1234, 88.1357, 1.1}, // 88.13574; margins offer no multiply
        {RepriceHow::Multiply, 1.04, 0.00005, 0.0001, 1.04},
        {RepriceHow::Add, -5, 3, -2, -2},
        {RepriceHow::Multiply, 1.1, 0.1, 0.11, 1.1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(RepricedPrice(c.how, c.amount, c.current), c.price)
            << int(c.how) << " " << c.current;
        EXPECT_DOUBLE_EQ(RepricedPercent(c.how, c.amount, c.current), c.percent) << int(c.how);
    }
}

// A thousand additions of 0.1 give exactly 100 in long double; 0.00004 rounds to no
// ten-thousandths at all, so the sum stays zero.
TEST(FixedPointSum, AddsTenThousandthsWithoutDrift) {
    FixedPointSum sum;
    for (int i = 0; i < 1000; ++i)
        sum.Add(0.1);
    EXPECT_EQ(sum.Value(), 100.0L);
    FixedPointSum zero;
    zero.Add(0.00004); // below a ten-thousandth
    EXPECT_TRUE(zero.IsZero());
}

TEST(DiscountToReach, OutcomesAndTheWorkedExample) {
    // Reaching 600 from 649.93 needs 49.93 / 649.93 = 7.6824 %, which matches the two-item offer's
    // net total in the document totals tests.
    const DiscountResult r = DiscountToReach(600, 0, 649.93L);
    EXPECT_EQ(r.outcome, DiscountOutcome::Computed);
    EXPECT_DOUBLE_EQ(r.discount, 7.6824);
    EXPECT_EQ(DiscountToReach(600, 0, 0).outcome, DiscountOutcome::NothingToDiscount);
    EXPECT_EQ(DiscountToReach(300, 300, 100).outcome, DiscountOutcome::BelowFixed);
    EXPECT_EQ(DiscountToReach(200, 300, 100).outcome, DiscountOutcome::BelowFixed);
    // A requested total above the current one is a negative discount (a surcharge).
    EXPECT_DOUBLE_EQ(DiscountToReach(220, 100, 100).discount, -20);
}

TEST(PercentCalc, NewPriceAndPercent) {
    // 100 less 15 % is 85, and a negative percent raises the price to 115.
    EXPECT_DOUBLE_EQ(PercentCalcNewPrice(100, 15), 85);
    EXPECT_DOUBLE_EQ(PercentCalcNewPrice(100, -15), 115);
    EXPECT_DOUBLE_EQ(PercentCalcNewPrice(99.99, 33.33), 66.66); // 66.6633... to 2 decimals
    EXPECT_DOUBLE_EQ(PercentCalcNewPrice(10.01, 50), 5.01); // 5.005: the program's rounding goes up past .45
    // A zero base price gives no percentage at all rather than a division by zero.
    EXPECT_EQ(PercentCalcPercent(0, 5), std::nullopt);
    EXPECT_DOUBLE_EQ(*PercentCalcPercent(80, 60), 25);
    // From 3 to 2 is 1/3, which gives 33.33 at two decimals.
    EXPECT_DOUBLE_EQ(*PercentCalcPercent(3, 2), 33.33);
}

} // namespace
} // namespace orv::pricing
