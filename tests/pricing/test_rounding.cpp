/*
 * Pins the number rules beneath the pricing code. RoundAmount rounds away from zero only when the
 * dropped part exceeds 0.45 of the last kept unit. Quantise rounds a long double half away from
 * zero into a clamped double. DecimalsOfZaok maps rounding codes to decimals, and ConvertVat
 * yields the net, VAT or gross part of an amount.
 */
#include "pricing/Rounding.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace orv::pricing {
namespace {

struct RoundCase {
    int decimals;
    long double x;
    double expected;
};

// The 0.45 threshold, signs, and the decimals the program uses.
TEST(RoundAmount, RoundsAwayFromZeroAboveFortyFiveHundredths) {
    // 10.4449 at 2 decimals drops 0.49 of a cent and goes up to 10.45. 1.004 drops 0.4 and stays
    // 1.00. −0.04 at tenths drops 0.4 of a tenth and yields 0.
    const RoundCase cases[] = {
        {0, 2.46L, 3},
        {0, 2.44L, 2},
        {0, -2.46L, -3},
        {0, -2.44L, -2},
        {2, 10.4449L, 10.45},
        {1, 12.34L, 12.3},
        {1, 12.35L, 12.4},
        {2, 1.004L, 1.00},
        {0, 1.46L, 2},
        {0, 1.44L, 1},
        {2, 0.1246L, 0.13},
        {0, -2.5L, -3},
        {0, 765.46L, 766},
        {0, 765.44L, 765},
        // Either side of 0.45 of the last kept unit, at every precision.
        {0, 7.47L, 8},
        {1, 7.347L, 7.4},
        {2, 7.34449L, 7.34},
        {2, 7.3446L, 7.35},
        {4, 1.00004999L, 1.0001},
        {4, 1.00004449L, 1.0},
        {4, -1.00004999L, -1.0001},
        // Exactly 0.45 does not exceed 0.45, whatever the binary neighbour of the decimal.
        {0, 1.45L, 1},
        {0, 2.45L, 2},
        {0, -2.45L, -2},
        {0, 765.45L, 765},
        {2, 10.4445L, 10.44},
        {0, static_cast<double>(2.45), 2},
        // Whole values and zero stay.
        {0, 0.0L, 0},
        {4, 123456.789L, 123456.789},
        {1, -0.04L, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<double>(RoundAmount(c.decimals, c.x)), c.expected)
            << "RoundAmount(" << c.decimals << ", " << static_cast<double>(c.x) << ")";
    }
}

TEST(RoundAmount, ValuesWithoutFractionBitsPassThrough) {
    // Values too large to hold any digit below the kept decimals come back exactly as given.
    EXPECT_EQ(RoundAmount(4, 1e30L), 1e30L);
    EXPECT_EQ(RoundAmount(4, -LDBL_MAX), -LDBL_MAX);
    EXPECT_EQ(RoundAmount(0, 0x1p62L + 1.0L), 0x1p62L + 1.0L);
}

TEST(Quantise, HalvesGoAwayFromZero) {
    // 2.675 and 1.005 lie just below the half in binary yet go up, so the decimal half decides,
    // not the binary value. 224.9875 at 2 decimals becomes 224.99.
    const RoundCase cases[] = {
        {2, 224.9875L, 224.99}, {2, 24.9875L, 24.99}, {4, 89.99496L, 89.995}, {2, 0.005L, 0.01},
        {2, -0.005L, -0.01},    {2, 15.495L, 15.50},  {2, -15.495L, -15.50},  {2, 1.005L, 1.01},
        {2, 2.675L, 2.68},      {2, 0.0049L, 0.0},    {2, 10.0046L, 10.00},   {4, 0.00005L, 0.0001},
        {0, 2.5L, 3},           {0, -2.5L, -3},       {0, 2.49L, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quantise(c.x, c.decimals), c.expected)
            << "Quantise(" << static_cast<double>(c.x) << ", " << c.decimals << ")";
    }
}

// A decimal half that arrives as a product or quotient lies a hair off the half in binary.
TEST(Quantise, RecognisesHalvesThatArriveAsComputedValues) {
    EXPECT_EQ(Quantise(1.5L * 10.33L, 2), 15.50);
    EXPECT_EQ(Quantise(static_cast<long double>(1.5 * 10.33), 2), 15.50);
    EXPECT_EQ(Quantise(7.0L * 0.00015L, 4), 0.0011);
    EXPECT_EQ(Quantise(static_cast<long double>(100.005) / 100.0L * 100.0L - 100.0L, 2), 0.01);
}

TEST(Quantise, NeverProducesNegativeZeroOrInfinity) {
    // A negative value that rounds to zero gives +0, and values beyond the double range saturate
    // at ±DBL_MAX.
    EXPECT_FALSE(std::signbit(Quantise(-0.0001L, 2)));
    EXPECT_FALSE(std::signbit(Quantise(-0.0L, 2)));
    EXPECT_EQ(Quantise(1e400L, 2), DBL_MAX);
    EXPECT_EQ(Quantise(-1e400L, 4), -DBL_MAX);
    EXPECT_EQ(Quantise(LDBL_MAX, 0), DBL_MAX);
    EXPECT_EQ(Quantise(static_cast<long double>(DBL_MAX), 4), DBL_MAX);
}

TEST(DecimalsOfZaok, MapsRoundingCodes) {
    // Codes other than Units and Tenths, unknown ones included, give 4 decimals.
    EXPECT_EQ(DecimalsOfZaok(zaok::None), 4);
    EXPECT_EQ(DecimalsOfZaok(zaok::Units), 0);
    EXPECT_EQ(DecimalsOfZaok(zaok::Tenths), 1);
    EXPECT_EQ(DecimalsOfZaok(3), 4);
    EXPECT_EQ(DecimalsOfZaok(-1), 4);
}

struct VatCase {
    bool fromGross;
    VatPart part;
    long double rate;
    long double amount;
    double expected;
};

TEST(ConvertVat, UsesFourDecimalCoefficientFromGross) {
    // From gross, the coefficient rate / (100 + rate) is taken at 4 decimals: 21 / 121 becomes
    // 0.1736, so 121 splits into 21.0056 VAT and 99.9944 net. From net, gross is amount × (1 +
    // rate / 100). Parts 0 and 4 give 0.
    const VatCase cases[] = {
        {true, VatPart::Net, 21, 121, 99.9944},
        {true, VatPart::Vat, 21, 121, 21.0056},
        {true, VatPart::Gross, 21, 121, 121},
        {false, VatPart::Gross, 21, 100, 121},
        {false, VatPart::Net, 21, 100, 100},
        {false, VatPart::Vat, 21, 100, 21},
        {true, VatPart::Vat, 0, 50, 0},
        {true, VatPart::Net, 0, 50, 50},
        {true, VatPart::Vat, 15, 100, 13.04},
        {true, VatPart::Vat, 10, 100, 9.09},
        {true, VatPart::Vat, 20, 100, 16.67},
        {false, VatPart::Gross, 15, -100, -115},
        {true, VatPart::Net, 21, -121, -99.9944},
        {true, static_cast<VatPart>(4), 21, 121, 0},
        {false, static_cast<VatPart>(0), 21, 121, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quantise(ConvertVat(c.fromGross, c.part, c.rate, c.amount), 4), c.expected)
            << "ConvertVat(" << c.fromGross << ", " << static_cast<int>(c.part) << ", "
            << static_cast<double>(c.rate) << ", " << static_cast<double>(c.amount) << ")";
    }
}

} // namespace
} // namespace orv::pricing
