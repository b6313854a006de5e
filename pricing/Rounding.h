#pragma once

// The rounding and VAT rules every price in the program goes through.
//
// All intermediate arithmetic is done in long double (80-bit extended precision on x86-64);
// values are turned into double only when they are stored in a field, and then they are
// quantised to the field's decimals with Quantise().

namespace orv::pricing {

// Rounding codes (`Zaok`) of offer items, price-list items, price groups and price levels.
namespace zaok {
inline constexpr int None = 0;   // "nezaokrouhlovat": 4 decimals
inline constexpr int Units = 1;  // "na koruny": whole units
inline constexpr int Tenths = 2; // "na desetníky": one decimal
} // namespace zaok

// Number of decimals RoundAmount uses for a rounding code: 0 -> 4, 1 -> 0, 2 -> 1, anything else -> 4.
int DecimalsOfZaok(int zaok);

// The program's one rounding routine for prices (the "half" mode, the only mode the program uses).
//
// With t = x * 10^decimals split into its integer part i (towards zero) and fraction f = |t - i|,
// f is pre-rounded to one decimal with ties to even; when that gives 0.5 or more, i moves one
// step away from zero.
// So the value rounds away from zero when its fraction at the last kept decimal exceeds 0.45:
// RoundAmount(0, 2.46) == 3, RoundAmount(0, 2.44) == 2, RoundAmount(2, 10.4449) == 10.45.
//
// A fraction of exactly 0.45 does not exceed 0.45 and rounds towards zero, whichever binary
// neighbour of the decimal value arrives (2.45 gives 2, 1.45 gives 1, -2.45 gives -2).
// decimals is meant to be 0, 1, 2 or 4; values outside 0..18 are clamped to that range.
// Finite in, finite out.
long double RoundAmount(int decimals, long double x);

// Rounds to `decimals` decimals with halves away from zero, the way a value is stored into a price
// field, and returns it as the double the field holds. Halves are recognised within the precision
// a double carries, so 224.985 (whatever its binary neighbour) is stored as 224.99 and -0.005 as
// -0.01. Magnitudes beyond the double range saturate at +-DBL_MAX, so no infinity reaches a field.
double Quantise(long double value, int decimals);

// Which part of a price ConvertVat returns.
enum class VatPart : int {
    Net = 1,   // without VAT
    Gross = 2, // with VAT
    Vat = 3,   // the VAT itself
};

// Net, gross or VAT of `amount` at `rate` per cent. `fromGross` says whether amount includes VAT.
//
// From a gross amount the VAT share is taken with the coefficient RoundAmount(4, rate / (rate + 100)),
// i.e. 0.1736 for 21 %, 0.1304 for 15 %; from a net amount the coefficient is rate / 100.
// Rate 0 gives coefficient 0. A gross amount at rate -100 has no defined net price; the coefficient
// is then taken as 0 rather than dividing by zero. An unknown part gives 0.
long double ConvertVat(bool fromGross, VatPart part, long double rate, long double amount);

} // namespace orv::pricing
