#pragma once
// Arithmetic of the offer card's bulk price operations: the value a bulk setting gives one item,
// the one discount that brings a set of items to a requested total, and the percent calculator.

#include <cstdint>
#include <optional>

namespace orv::pricing {

// How a bulk setting treats the item's current value.
enum class BulkHow {
    Set,   // the value
    Add,   // the value plus the item's current value
    Clear, // 0
};

// The new field value of one item (quantised to the 2 decimals of Sleva, Marze, Rabat, SazbaDPH).
double BulkNewValue(BulkHow how, double value, double current);

// How repricing changes a value of every item in its scope.
enum class RepriceHow {
    Set = 0,      // "Nastavit jednotně": the amount
    Add = 1,      // "Navýšit o": the item's value plus the amount
    Multiply = 2, // "Vynásobit koef.": the item's value times the amount
};
// A price field (purchase or basic sale price) after repricing, stored at the 4 decimals of prices.
double RepricedPrice(RepriceHow how, double amount, double current);
// A percentage (fixed margin or rabat) after repricing, at 2 decimals; Multiply is not offered for
// these and treated as Set.
double RepricedPercent(RepriceHow how, double amount, double current);

// Amounts summed in four-decimal fixed point (ten-thousandths), so a long list of item totals adds
// up without binary drift.
class FixedPointSum {
public:
    void Add(double amount);
    long double Value() const { return static_cast<long double>(units_) / 10000.0L; }
    bool IsZero() const { return units_ == 0; }

private:
    std::int64_t units_ = 0;
};

// The result of the discount search.
enum class DiscountOutcome {
    Computed,
    NothingToDiscount, // the affected items sum to zero
    BelowFixed,        // the requested total does not exceed the items the discount may not touch
};
struct DiscountResult {
    DiscountOutcome outcome = DiscountOutcome::Computed;
    double discount = 0; // per cent, 4 decimals; the caller applies it at the field's 2
};

// The discount that brings the affected items to (requested - fixed):
// 100 - (requested - fixed) / (affected / 100), to 4 decimals.
DiscountResult DiscountToReach(long double requested, long double fixed, long double affected);

// Percent calculator: the new price for a percentage (positive = discount, negative = surcharge),
// RoundAmount(2, old - old * percent / 100).
double PercentCalcNewPrice(double oldPrice, double percent);
// The percentage that gives `newPrice`: (old - new) * 100 / old, to 2 decimals; nullopt for a zero
// old price (the calculator refuses one).
std::optional<double> PercentCalcPercent(double oldPrice, double newPrice);

} // namespace orv::pricing
