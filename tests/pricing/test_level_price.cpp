/*
 * Checks how LevelPrice turns a price group row into a net and gross price pair for an item, and
 * the code matching this relies on. A computed row applies a discount, margin or rabat to the
 * basic or purchase price and then rounds. A row with Prepocitat false reads the item's fixed
 * slots, found by FixedSlotOf. An empty code, or one the group lacks, yields no value; SameCode
 * matches codes regardless of letter case.
 */
#include "pricing/LevelPrice.h"
#include "pricing/PriceListItem.h"

#include "pricing/Rounding.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orv::pricing {
namespace {

PriceGroupLevel Row(const char* code, int typ, double hodnota, int vychCena, int zaok) {
    return PriceGroupLevel{
        .Zkratka = code, .Hodnota = hodnota, .TypHodnoty = typ, .VychCena = vychCena, .Zaok = zaok};
}
// Its prices come from the item's fixed slots, not from a rule.
PriceGroupLevel FixedRow(const char* code) {
    return PriceGroupLevel{.Zkratka = code, .Prepocitat = false};
}

// The searched code sits in the second slot, so a lookup that stopped at the first slot would
// return JINA's prices.
FixedSlots SlotsWithSecond(const char* code, double net, double gross) {
    FixedSlots s{};
    s[0] = {"JINA", 1, 1.21, false};
    s[1] = {code, net, gross, true};
    return s;
}

struct LevelCase {
    const char* what;
    std::vector<PriceGroupLevel> group;
    const char* code;
    PriceListItem item;
    std::optional<LevelPrices> expected;
};

TEST(LevelPrice, WorkedExamples) {
    const PriceListItem net100{.NakCena = 80, .PrCenaBDPH = 100, .SazbaDPH = 21};
    const PriceListItem grossItem{.NakCena = 50, .PrCenaSDPH = 121, .SDPH = true, .SazbaDPH = 21};
    PriceListItem withSlots = net100;
    withSlots.Slots = SlotsWithSecond("VIP", 95.5, 115.56);
    const std::vector<PriceGroupLevel> group{Row("A", level_type::Sleva, 10, base_price::Basic, zaok::None),
                                             FixedRow("VIP")};
    // Margin 20 on purchase 50 gives 60 net and 72.6 gross, 73 at units. Rabat 20 on 80 gives 80 /
    // 0.8 = 100. A fixed level the item's slots lack gives 0 and 0; no value is kept for codes the
    // group lacks.
    const LevelCase cases[] = {
        {"discount 10 on the net basic price", group, "A", net100, LevelPrices{90, 108.9}},
        {"margin 20 on the purchase price, units, item entered with VAT",
         {Row("M", level_type::Marze, 20, base_price::Purchase, zaok::Units)},
         "M",
         grossItem,
         LevelPrices{60, 73}},
        {"rabat 20 on 80",
         {Row("R", level_type::Rabat, 20, base_price::Purchase, zaok::None)},
         "R",
         net100,
         LevelPrices{100, 121}},
        {"rabat 100",
         {Row("R", level_type::Rabat, 100, base_price::Purchase, zaok::None)},
         "R",
         net100,
         LevelPrices{0, 0}},
        {"fixed level in slot 2", group, "VIP", withSlots, LevelPrices{95.5, 115.56}},
        {"fixed level not stored on the item", group, "VIP", net100, LevelPrices{0, 0}},
        {"empty code", group, "", withSlots, std::nullopt},
        {"code not in the group", group, "B", withSlots, std::nullopt},
        {"codes match ignoring case", group, "vip", withSlots, LevelPrices{95.5, 115.56}},
        {"discount on the gross basic price",
         {Row("A", level_type::Sleva, 10, base_price::Basic, zaok::None)},
         "a",
         grossItem,
         LevelPrices{89.995, 108.9}},
    };
    // ASSERT_EQ ends the whole test at the first case whose presence differs, so the prices are
    // never read from an empty result.
    for (const LevelCase& c : cases) {
        const std::optional<LevelPrices> got = LevelPrice(c.group, c.code, c.item);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->PrCenaBDPH, c.expected->PrCenaBDPH) << c.what;
            EXPECT_EQ(got->PrCenaSDPH, c.expected->PrCenaSDPH) << c.what;
        }
    }
}

// The group row's own values drive the price, not whatever a later row with the same code says.
TEST(LevelPrice, FirstMatchingRowWins) {
    const std::vector<PriceGroupLevel> group{Row("A", level_type::Sleva, 10, base_price::Basic, zaok::None),
                                             Row("a", level_type::Sleva, 50, base_price::Basic, zaok::None)};
    // 90 is 10 % off 100 from the first row. The second row also matches "A" regardless of case,
    // but would give 50.
    const auto p = LevelPrice(group, "A", false, 21, 100, 80, FixedSlots{});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->PrCenaBDPH, 90);
}

// FixedSlotOf returns a 1-based slot number, or 0 when not found, and scans only up to the first
// empty slot. So C in the third slot stays unfound until the second slot is filled.
TEST(FixedSlotOf, SearchStopsAtFirstEmptySlot) {
    FixedSlots s{};
    s[0] = {"A", 0, 0, false};
    s[2] = {"C", 0, 0, false};
    EXPECT_EQ(FixedSlotOf("A", s), 1);
    EXPECT_EQ(FixedSlotOf("a", s), 1);
    EXPECT_EQ(FixedSlotOf("C", s), 0);
    EXPECT_EQ(FixedSlotOf("", s), 0);
    s[1] = {"Č2", 0, 0, false};
    EXPECT_EQ(FixedSlotOf("č2", s), 2);
    EXPECT_EQ(FixedSlotOf("C", s), 3);
}

// Each pair is compared in both orders. Letters fold only to their case partner: accents are kept,
// so A and Á differ.
TEST(SameCode, IgnoresCaseOfCzechLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"VIP", "vip", true},
        {"Velkoobchod", "VELKOOBCHOD", true},
        {"ČŘŠŽŤĎŇĚŮÚÁÉÍÓÝ", "čřšžťďňěůúáéíóý", true},
        {"ŁĹĽŃŹŻ", "łĺľńźż", true},
        {"ÄÖÜ", "äöü", true},
        {"A", "Á", false},
        {"C", "Č", false},
        {"AB", "ABC", false},
        {"", "", true},
        {"", "A", false},
        {"×", "÷", false},
        {"1-2", "1-2", true},
        {"\xC4", "\xC4", true},
        {"\xC4", "\xC3", false},
        {"\xC4\x8C", "\xC4", false},
        {"vo-Čtvrť 2", "VO-čTVRŤ 2", true}, // ASCII and Czech letters mixed
        {"s", "ſ", true},                   // a non-ASCII letter that folds to an ASCII one
        {"Va", "VB", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameCode(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameCode(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

} // namespace
} // namespace orv::pricing
