/*
 * Computes an item's new value under a bulk setting or repricing, the discount that brings items
 * to a requested total, and the percent calculator's price or percentage. Arithmetic runs in long
 * double and is quantised only at the end to the decimals of the target field; FixedPointSum keeps
 * its total as integer ten-thousandths.
 */
#include "pricing/BulkCalc.h"

#include "pricing/Rounding.h"

#include <cmath>

namespace orv::pricing {

double BulkNewValue(BulkHow how, double value, double current) {
    switch (how) {
    case BulkHow::Set:
        return Quantise(value, 2);
    case BulkHow::Add:
        // Summed in long double before quantising to 2 decimals, so 10.5 added to 3.25 gives
        // 13.75.
        return Quantise(static_cast<long double>(value) + current, 2);
    case BulkHow::Clear:
        break;
    }
    return 0.0;
}

double RepricedPrice(RepriceHow how, double amount, double current) {
    const long double a = amount, c = current;
    switch (how) {
    case RepriceHow::Add:
        return Quantise(c + a, 4);
    case RepriceHow::Multiply:
        return Quantise(c * a, 4);
    case RepriceHow::Set:
        break;
    }
    // Set, and any value outside the enum, yields the amount at 4 decimals.
    return Quantise(a, 4);
}

double RepricedPercent(RepriceHow how, double amount, double current) {
    return BulkNewValue(how == RepriceHow::Add ? BulkHow::Add : BulkHow::Set, amount, current);
}

void FixedPointSum::Add(double amount) {
    // Quantised to 4 decimals, then counted in ten-thousandths: 12.3456 adds 123456 units.
    units_ += static_cast<std::int64_t>(std::llround(Quantise(amount, 4) * 10000.0L));
}

DiscountResult DiscountToReach(long double requested, long double fixed, long double affected) {
    if (affected == 0.0L)
        return {DiscountOutcome::NothingToDiscount, 0};
    const long double difference = requested - fixed;
    if (difference <= 0.0L)
        return {DiscountOutcome::BelowFixed, 0};
    // Example: requested 1000, fixed 200 and affected 1000 give a difference of 800; 800 / 10 =
    // 80, so the discount is 20.
    return {DiscountOutcome::Computed, Quantise(100.0L - difference / (affected / 100.0L), 4)};
}

double PercentCalcNewPrice(double oldPrice, double percent) {
    const long double old = oldPrice;
    return Quantise(RoundAmount(2, old - old * percent / 100.0L), 4);
}

std::optional<double> PercentCalcPercent(double oldPrice, double newPrice) {
    if (oldPrice == 0.0)
        return std::nullopt;
    const long double old = oldPrice;
    // Example: an old price of 200 and a new price of 150 give (50 × 100) / 200 = 25 per cent.
    return Quantise((old - newPrice) * 100.0L / old, 2);
}

} // namespace orv::pricing
