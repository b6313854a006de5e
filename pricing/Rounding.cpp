#include "pricing/Rounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace orv::pricing {

namespace {

constexpr int kMaxDecimals = 18;

constexpr long double kPow10[kMaxDecimals + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L,
};

// From 2^63 on a long double has no fraction bits left, so there is nothing to round.
constexpr long double kWhole = 0x1p63L;

int ClampDecimals(int decimals) {
    return std::clamp(decimals, 0, kMaxDecimals);
}

double Saturate(long double v) {
    if (v > static_cast<long double>(DBL_MAX)) {
        return DBL_MAX;
    }
    if (v < -static_cast<long double>(DBL_MAX)) {
        return -DBL_MAX;
    }
    return static_cast<double>(v);
}

} // namespace

int DecimalsOfZaok(int zaok) {
    switch (zaok) {
    case zaok::Units:
        return 0;
    case zaok::Tenths:
        return 1;
    default:
        return 4;
    }
}

long double RoundAmount(int decimals, long double x) {
    const long double scale = kPow10[ClampDecimals(decimals)];
    const long double t = x * scale;
    if (!(std::fabs(t) < kWhole)) {
        return x;
    }
    long double i = std::trunc(t);
    const long double f = std::fabs(t - i);
    // Pre-rounding f to one decimal with ties to even and moving on at 0.5 is the same as moving
    // on when f exceeds 0.45.  A typed 2.45 reaches us as its binary neighbour a hair above or
    // below the half, so a fraction within the noise of a double counts as exactly 0.45: down.
    const long double tolerance = std::min(std::max(std::fabs(t) * 0x1p-50L, 1e-9L), 0.001L);
    if (f > 0.45L + tolerance) {
        i += (x >= 0) ? 1.0L : -1.0L;
    }
    return i / scale;
}

double Quantise(long double value, int decimals) {
    const int d = ClampDecimals(decimals);
    const long double scale = kPow10[d];
    const long double s = std::fabs(value) * scale;
    if (!(s < kWhole)) {
        return Saturate(value);
    }
    long double n = std::floor(s);
    // A decimal half such as 224.985 reaches us as its nearest binary neighbour, which may lie a
    // hair below the half. Treat anything within the noise of a double computation as the half.
    const long double tolerance = std::min(std::max(s * 0x1p-50L, 1e-9L), 0.125L);
    if (s - n >= 0.5L - tolerance) {
        n += 1.0L;
    }
    if (n == 0.0L) {
        return 0.0; // never a negative zero in a field
    }
    if (n < 0x1p53L && d <= 15) {
        // Both operands are exact doubles, so one correctly rounded division gives the double
        // nearest to the decimal value, the same double a literal like 224.99 denotes.
        const double r = static_cast<double>(n) / static_cast<double>(scale);
        return value < 0 ? -r : r;
    }
    const long double r = n / scale;
    return Saturate(value < 0 ? -r : r);
}

long double ConvertVat(bool fromGross, VatPart part, long double rate, long double amount) {
    long double k = 0.0L;
    if (rate != 0.0L) {
        if (fromGross) {
            const long double divisor = rate + 100.0L;
            k = (divisor != 0.0L) ? RoundAmount(4, rate / divisor) : 0.0L;
        } else {
            k = rate / 100.0L;
        }
    }
    const long double tax = amount * k;
    switch (part) {
    case VatPart::Net:
        return fromGross ? amount - tax : amount;
    case VatPart::Gross:
        return fromGross ? amount : amount + tax;
    case VatPart::Vat:
        return tax;
    }
    return 0.0L;
}

} // namespace orv::pricing
