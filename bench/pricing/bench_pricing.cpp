// Recalculation speed of an offer: every keystroke in the offer card recalculates the edited item
// and the document totals, and bulk operations recalculate every item. Prints items per second and
// the time of a full recalculation (all items plus totals) of a 1 000-item offer, which must stay
// far below one frame.

#include "pricing/DocumentTotals.h"
#include "pricing/ItemCalc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using orv::pricing::DocumentTotals;
using orv::pricing::ItemCalcMode;
using orv::pricing::OfferItem;
using orv::pricing::OfferRates;
using Clock = std::chrono::steady_clock;

// A realistic mix: prices with and without VAT, all three rounding modes, the usual rates,
// discounts on some items, fractional quantities, a few headings.
std::vector<OfferItem> MakeOffer(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> price(0.5, 25000.0);
    std::uniform_int_distribution<int> pick(0, 99);
    const double rates[] = {21, 15, 0, 21, 21, 10};
    std::vector<OfferItem> items;
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        OfferItem it;
        if (pick(rng) < 3) {
            it.Nadpisova = true;
            it.PocetMJ = 0;
            items.push_back(it);
            continue;
        }
        it.NakCena = std::round(price(rng) * 100) / 100;
        it.ProdCena = std::round(it.NakCena * (1.1 + pick(rng) / 100.0) * 10000) / 10000;
        it.PocetMJ = (pick(rng) < 80) ? 1 + pick(rng) % 20 : pick(rng) / 7.0;
        it.SazbaDPH = rates[pick(rng) % 6];
        it.Sleva = (pick(rng) < 30) ? pick(rng) % 25 : 0;
        it.Zaok = pick(rng) % 3;
        it.SDPH = pick(rng) < 40;
        items.push_back(it);
    }
    return items;
}

constexpr ItemCalcMode kModes[] = {ItemCalcMode::FromSalePrice, ItemCalcMode::FromMargin,
                                   ItemCalcMode::FromRabat, ItemCalcMode::FromResultPrice};
const char* ModeName(ItemCalcMode m) {
    switch (m) {
    case ItemCalcMode::FromSalePrice:
        return "FromSalePrice";
    case ItemCalcMode::FromMargin:
        return "FromMargin";
    case ItemCalcMode::FromRabat:
        return "FromRabat";
    case ItemCalcMode::FromResultPrice:
        return "FromResultPrice";
    }
    return "?";
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Keeps results observable so the work cannot be optimised away.
volatile double g_sink = 0;

// Best of several rounds, to keep scheduler noise out of the figure.
template <typename F> double BestSeconds(int rounds, F&& work) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = Clock::now();
        work();
        best = std::min(best, Seconds(Clock::now() - t0));
    }
    return best;
}

void RecalculateItems(std::size_t n) {
    const std::vector<OfferItem> offer = MakeOffer(n, 7);
    std::printf("RecalculateItem over an offer of %zu items:\n", n);
    for (ItemCalcMode mode : kModes) {
        std::vector<OfferItem> items = offer;
        const double s = BestSeconds(20, [&] {
            for (OfferItem& it : items) {
                RecalculateItem(it, mode);
            }
            g_sink = g_sink + items.back().PCSDPHPOL;
        });
        std::printf("  %-16s %12.0f items/s  (%8.1f us per pass)\n", ModeName(mode), n / s, s * 1e6);
    }
}

void RecalculateTotalsOf(std::size_t n, const OfferRates& rates) {
    std::vector<OfferItem> items = MakeOffer(n, 11);
    for (OfferItem& it : items) {
        orv::pricing::RecalculateItem(it, ItemCalcMode::FromSalePrice);
    }
    const double s = BestSeconds(50, [&] {
        const DocumentTotals t = orv::pricing::RecalculateTotals(items, rates);
        g_sink = g_sink + t.curCelkemSDPH;
    });
    std::printf("RecalculateTotals over %zu items: %12.0f items/s  (%8.1f us per call)\n", n, n / s, s * 1e6);
}

// What a bulk operation on the card costs: every item recalculated, then the totals.
void FullRecalculation(std::size_t n, const OfferRates& rates) {
    std::vector<OfferItem> items = MakeOffer(n, 13);
    const double s = BestSeconds(50, [&] {
        for (OfferItem& it : items) {
            orv::pricing::RecalculateItem(it, ItemCalcMode::FromSalePrice);
        }
        const DocumentTotals t = orv::pricing::RecalculateTotals(items, rates);
        g_sink = g_sink + t.curCelkemZaDokladSDPH;
    });
    std::printf("Full recalculation (all items + totals) of a %zu-item offer: %.1f us  (%.0f items/s)\n", n,
                s * 1e6, n / s);
}

} // namespace

int main() {
    const OfferRates rates{.SazDPHZakl = 21, .SazDPHSniz = 15, .NabZaok = 1};
    RecalculateItems(10000);
    RecalculateTotalsOf(10000, rates);
    FullRecalculation(10000, rates);
    std::printf("\n");
    RecalculateItems(1000);
    RecalculateTotalsOf(1000, rates);
    FullRecalculation(1000, rates);
    std::printf("(one frame at 60 Hz is 16 667 us)\n");
    return 0;
}
