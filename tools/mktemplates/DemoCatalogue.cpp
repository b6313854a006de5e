// The price list of the sample company: four sheets of an electrical
// wholesaler with their groups and items, the price levels and price groups.
// Purchase prices and the prices the user would type are data; every derived
// price comes from the item-card arithmetic of the pricing library.

#include "tools/mktemplates/DemoInternal.h"

#include "core/db/Connection.h"
#include "pricing/Rounding.h"

#include <cmath>
#include <utility>

namespace orv::demo {

namespace {

using pricing::base_price::Basic;
using pricing::base_price::Purchase;
using pricing::level_type::Marze;
using pricing::level_type::Rabat;
using pricing::level_type::Sleva;

// ---------------------------------------------------------------------------
// Price levels and price groups

struct LevelDef {
    // The level's short code. levelDef and the AKCE lookup in writeOne both match on it.
    const char* code;
    const char* popis;
    // The level's percentage value. Its meaning depends on typ.
    double hodnota;
    // One of the pricing::level_type values: Sleva, Marze or Rabat.
    int typ;
    // The price the level starts from: pricing::base_price::Basic or Purchase.
    int vych;
    int zaok;
    // Whether the level's price is kept with VAT.
    bool sdph;
    // When false, the level is fixed: its prices are typed per item instead of computed. writeOne
    // relies on this for AKCE.
    bool prepocitat;
};

// The four price levels written to CenHlad. AKCE is the only one with prepocitat false; writeOne
// puts the promotional prices into this fixed level.
const LevelDef kLevels[] = {
    {"VO", "Velkoobchod – sleva 8 % ze základní ceny", 8, Sleva, Basic, 2, false, true},
    {"MO", "Maloobchod – marže 45 % z nákupní ceny", 45, Marze, Purchase, 1, true, true},
    {"PARTNER", "Smluvní partneři – rabat 15 % z nákupní ceny", 15, Rabat, Purchase, 2, false, true},
    {"AKCE", "Akční ceny (fixní hladina)", 0, Sleva, Basic, 2, false, false},
};

// A linear search by code. An unknown code throws DbError, so a misspelt code in priceGroups stops
// the whole fill instead of writing a partial list.
const LevelDef& levelDef(const char* code) {
    for (const LevelDef& l : kLevels)
        if (qstrcmp(l.code, code) == 0)
            return l;
    throw db::DbError(QStringLiteral("DEMO: neznámá cenová hladina ") + QLatin1String(code));
}

// A level row of a price group: either taken over from the level (Prevzato)
// or with values of its own.
struct GroupRowDef {
    const char* code;
    bool prevzato;
    // Read only when prevzato is false. Only the numeric and flag members are copied into the
    // group row.
    LevelDef own{}; // used when not prevzato; its code and popis are ignored
};

struct PriceGroupDef {
    const char* code;
    const char* popis;
    // Written to CenSkup.Vlastni as is. SVI is the only group with it false, and the only one
    // given a pricing type, margin and rounding of its own.
    bool vlastni;
    bool sdph;
    int zaok;
    bool prepocitat;
    int typHodnoty;
    double marze;
    double rabat;
    // One row per level that the group offers. NAR has no AKCE row, so no item priced under NAR
    // may carry an akce share.
    std::vector<GroupRowDef> rows;
};

// The vector is built on the first call and shared after that. MAT takes over VO, MO and AKCE and
// sets a 12 % rabat for PARTNER. SVI replaces VO with a 12 % sleva from the basic price. NAR sets
// its own 50 % margin for MO.
const std::vector<PriceGroupDef>& priceGroups() {
    static const std::vector<PriceGroupDef> groups = {
        {"MAT",
         "Elektroinstalační materiál",
         true,
         false,
         0,
         false,
         0,
         0,
         0,
         {{"VO", true},
          {"MO", true},
          {"PARTNER", false, {"", "", 12, Rabat, Purchase, 2, false, true}},
          {"AKCE", true}}},
        {"SVI",
         "Svítidla a světelné zdroje",
         false,
         false,
         2,
         true,
         pricing::item_pricing::FixedMargin,
         40,
         0,
         {{"VO", false, {"", "", 12, Sleva, Basic, 2, false, true}}, {"MO", true}, {"AKCE", true}}},
        {"NAR",
         "Nářadí a měřicí technika",
         true,
         false,
         0,
         false,
         0,
         0,
         0,
         {{"VO", true}, {"MO", false, {"", "", 50, Marze, Purchase, 1, true, true}}, {"PARTNER", true}}},
    };
    return groups;
}

// Levels go in first, then each group followed by its level rows. The same rows are also kept in
// catalogue.groupLevels under the group code. ItemWriter reads that map, so this must run before
// any item is written.
void insertLevelsAndGroups(db::Connection& c, Catalogue& catalogue) {
    for (const LevelDef& l : kLevels) {
        insertRow(c, "CenHlad",
                  {{"Zkratka", QString::fromUtf8(l.code)},
                   {"Popis", QString::fromUtf8(l.popis)},
                   {"Hodnota", l.hodnota},
                   {"SDPH", l.sdph},
                   {"Prepocitat", l.prepocitat},
                   {"Zaok", l.zaok},
                   {"TypHodnoty", l.typ},
                   {"VychCena", l.vych}});
    }
    for (const PriceGroupDef& g : priceGroups()) {
        const qint64 id = insertRow(c, "CenSkup",
                                    {{"Popis", QString::fromUtf8(g.popis)},
                                     {"Marze", g.marze},
                                     {"Rabat", g.rabat},
                                     {"SDPH", g.sdph},
                                     {"Prepocitat", g.prepocitat},
                                     {"Zkratka", QString::fromUtf8(g.code)},
                                     {"Zaok", g.zaok},
                                     {"Vlastni", g.vlastni},
                                     {"TypHodnoty", g.typHodnoty}});
        // operator[] creates the group's empty list on first use. Rows are appended in the order
        // given in priceGroups.
        std::vector<pricing::PriceGroupLevel>& rows = catalogue.groupLevels[QString::fromUtf8(g.code)];
        for (const GroupRowDef& r : g.rows) {
            // For a row taken over from its level, the level's own numbers are copied into
            // CenSkupPol. For example, MAT's VO row stores 8, Sleva and Basic, just like CenHlad.
            const LevelDef& v = r.prevzato ? levelDef(r.code) : r.own;
            insertRow(c, "CenSkupPol",
                      {{"IDCenSkup", id},
                       {"Hodnota", v.hodnota},
                       {"TypHodnoty", v.typ},
                       {"VychCena", v.vych},
                       {"Prevzato", r.prevzato},
                       {"Zaok", v.zaok},
                       {"Prepocitat", v.prepocitat},
                       {"SDPH", v.sdph},
                       {"Zkratka", QString::fromUtf8(r.code)}});
            // The in-memory copy mirrors the database row exactly, so the prices computed for
            // items match what the stored group describes.
            pricing::PriceGroupLevel level;
            level.Zkratka = r.code;
            level.Hodnota = v.hodnota;
            level.TypHodnoty = v.typ;
            level.VychCena = v.vych;
            level.Zaok = v.zaok;
            level.SDPH = v.sdph;
            level.Prepocitat = v.prepocitat;
            rows.push_back(level);
        }
    }
}

// ---------------------------------------------------------------------------
// Sheets, groups and items

// How the items of a group are priced: automatically from the purchase price
// (Prepocitat) or by a typed price, which is the purchase price times
// `factor`, rounded the way a person would type it.
struct PricingRule {
    // Empty means no price group: the item then has no level rows at all.
    QString cenSkupina;
    // When true, the pricing library computes the basic price from the purchase price, and factor
    // is ignored.
    bool prepocitat = false;
    int typHodnoty = pricing::item_pricing::FixedMargin;
    double marze = 0;
    double rabat = 0;
    bool sdph = false;
    int zaok = 0;
    // Used only when prepocitat is false: the typed net price is nak times factor. For example,
    // 3.20 × 1.48 = 4.736 before rounding.
    double factor = 1.4;
};

struct ItemDef {
    QString popis;
    QString unit;
    double nak = 0;
    // Left empty for most items. Generated cable and breaker names set it to their type code.
    QString zkratka = {};
    // Identifier codes. writeOne joins them into the Identif column.
    QStringList ids = {};
    // The availability code. writeOne may replace "S" at random, and the services sheet clears it.
    QString dost = QStringLiteral("S");
    // The VAT rate in percent. Only the reduced-rate services override it.
    double vat = 21;
    // For example, 0.10 puts the AKCE level at 90 % of the basic net price before typedNet
    // rounding.
    double akce = 0; // share off the basic net price at the fixed level AKCE
    QString poznamka = {};
};

// The supplier identifier of a group's goods (the codes listed in SezIdentif); services have none.
QString supplierOf(const QString& groupKod) {
    // Fifteen group codes, each mapped to one supplier code.
    static const std::pair<const char*, const char*> map[] = {
        {"KAB", "MORAVEL"}, {"TRU", "MORAVEL"}, {"KRA", "ELPRO"},  {"VYP", "ELPRO"},  {"SVO", "ELPRO"},
        {"JIS", "JISTAR"},  {"ROZ", "JISTAR"},  {"ZDR", "SVITEX"}, {"INT", "SVITEX"}, {"VEN", "SVITEX"},
        {"PAS", "SVITEX"},  {"RUC", "NARTEX"},  {"ELN", "NARTEX"}, {"MER", "NARTEX"}, {"OOP", "NARTEX"},
    };
    // An exact, case-sensitive match. Codes not listed, such as MON, REV and DOP, fall through to
    // an empty string, and write then appends nothing.
    for (const auto& [kod, supplier] : map) {
        if (groupKod == QLatin1String(kod))
            return QLatin1String(supplier);
    }
    return {};
}

struct GroupDef {
    QString name;
    QString kod;
    PricingRule rule;
    std::vector<ItemDef> items;
};

struct SheetDef {
    QString name;
    // Also decides the EAN counter: only goods sheets consume bar code numbers.
    bool goods = true; // goods carry bar codes and availability
    // Only sheets with this flag get PLU codes, taken from a counter that runs across all such
    // sheets.
    bool plu = false;
    // The rule for the sheet's basic group, which is written first with group number 0.
    PricingRule basicRule;
    std::vector<ItemDef> basic;
    std::vector<GroupDef> groups;
};

// Typed net prices: tenths below 100, whole crowns below 1000, tens above.
double typedNet(double x) {
    if (x < 100)
        return std::round(x * 10) / 10;
    if (x < 1000)
        return std::round(x);
    return std::round(x / 10) * 10;
}

// Typed retail prices with VAT in whole crowns: 42, 289, 1 490.
double typedRetail(double x) {
    if (x < 100)
        return std::ceil(x);
    if (x < 1000)
        return std::ceil((x + 1) / 10) * 10 - 1;
    return std::ceil((x + 10) / 100) * 100 - 10;
}

// Converts UTF-8 literals, so codes may hold non-ASCII text.
QStringList ids(std::initializer_list<const char*> codes) {
    QStringList out;
    for (const char* c : codes)
        out << QString::fromUtf8(c);
    return out;
}

// The basic group holds discontinued stock with a typed net price of nak × 1.3. The groups that
// follow all belong to price group MAT.
SheetDef installationMaterial() {
    SheetDef s;
    s.name = QStringLiteral("Elektroinstalační materiál");
    // In field order: no price group, typed, pricing type 0, no margin or rabat, no VAT, rounding
    // 0, factor 1.3.
    s.basicRule = {QString(), false, 0, 0, 0, false, 0, 1.3};
    s.basic = {
        {.popis = "Zásuvka dvojnásobná, starší řada, hnědá",
         .unit = "ks",
         .nak = 42.80,
         .ids = ids({"INTERNI"}),
         .dost = "P",
         .poznamka = "Doprodej zbývajících zásob, nelze objednat."},
        {.popis = "Spínač č. 1, starší řada, hnědý",
         .unit = "ks",
         .nak = 31.50,
         .ids = ids({"INTERNI"}),
         .dost = "P"},
        {.popis = "Jistič 1P B16 3 kA",
         .unit = "ks",
         .nak = 61.20,
         .dost = "X",
         .poznamka = "Nahrazeno typem s vypínací schopností 6 kA."},
        {.popis = "Krabice KU 68 bez víčka, šedá", .unit = "ks", .nak = 5.10, .dost = "P"},
    };

    // Reading the fields in order: price group MAT, recalculated, type 0, margin 32, rabat 0, no
    // VAT, rounding 2. The factor keeps its default of 1.4 but is not used, because prepocitat is
    // set.
    GroupDef cables{"Kabely a vodiče", "KAB", {"MAT", true, 0, 32, 0, false, 2}, {}};
    struct Size {
        const char* size;
        double nak;
    };
    // One item per size. The short code is the type string itself, so each CYKY-J size is findable
    // by its code.
    for (const Size& z : {Size{"3x1,5", 14.90},
                          {"3x2,5", 22.40},
                          {"3x4", 35.80},
                          {"3x6", 52.10},
                          {"4x1,5", 19.80},
                          {"4x2,5", 29.30},
                          {"4x10", 112.00},
                          {"4x16", 176.00},
                          {"5x1,5", 23.50},
                          {"5x2,5", 35.60},
                          {"5x4", 56.90},
                          {"5x6", 82.40},
                          {"5x10", 138.50},
                          {"5x16", 214.00}}) {
        const QString type = QStringLiteral("CYKY-J ") + QString::fromUtf8(z.size);
        cables.items.push_back({.popis = "Kabel " + type,
                                .unit = "m",
                                .nak = z.nak,
                                .zkratka = type,
                                .ids = ids({"CU"}),
                                .poznamka = "Prodej na metry; celý kruh 100 m na objednávku."});
    }
    for (const Size& z : {Size{"2x1,5", 10.20}, {"2x2,5", 15.70}, {"3x1,5", 13.90}}) {
        const QString type = QStringLiteral("CYKY-O ") + QString::fromUtf8(z.size);
        cables.items.push_back(
            {.popis = "Kabel " + type, .unit = "m", .nak = z.nak, .zkratka = type, .ids = ids({"CU"})});
    }
    for (const Size& z : {Size{"2x0,75", 6.90},
                          {"3x0,75", 9.10},
                          {"2x1", 8.20},
                          {"3x1", 11.30},
                          {"3x1,5", 15.60},
                          {"3x2,5", 24.90},
                          {"4x1,5", 20.10},
                          {"5x1,5", 25.30}}) {
        const QString type = QStringLiteral("CYSY ") + QString::fromUtf8(z.size);
        cables.items.push_back({.popis = "Šňůra " + type + ", bílá",
                                .unit = "m",
                                .nak = z.nak,
                                .zkratka = type,
                                .ids = ids({"CU"})});
    }
    // Five sizes times four colours give 20 items. The four colours of one size share a purchase
    // price and a short code.
    for (const Size& z : {Size{"1,5", 4.20}, {"2,5", 6.30}, {"4", 9.80}, {"6", 14.20}, {"10", 23.50}}) {
        for (const char* colour : {"černý", "modrý", "zelenožlutý", "hnědý"}) {
            cables.items.push_back({.popis = QStringLiteral("Vodič CY %1 %2 (drát)")
                                                 .arg(QString::fromUtf8(z.size), QString::fromUtf8(colour)),
                                    .unit = "m",
                                    .nak = z.nak,
                                    .zkratka = "H07V-U " + QString::fromUtf8(z.size),
                                    .ids = ids({"CU"})});
        }
    }
    // Seven sizes times two colours give 14 stranded-wire items, again sharing a short code per
    // size.
    for (const Size& z : {Size{"1,5", 4.90},
                          {"2,5", 7.40},
                          {"4", 11.50},
                          {"6", 16.80},
                          {"10", 27.90},
                          {"16", 42.60},
                          {"25", 66.00}}) {
        for (const char* colour : {"černý", "zelenožlutý"}) {
            cables.items.push_back({.popis = QStringLiteral("Vodič CYA %1 %2 (lanko)")
                                                 .arg(QString::fromUtf8(z.size), QString::fromUtf8(colour)),
                                    .unit = "m",
                                    .nak = z.nak,
                                    .zkratka = "H07V-K " + QString::fromUtf8(z.size),
                                    .ids = ids({"CU"})});
        }
    }
    // The two 100 m rings carry an 8 % AKCE share. This works because MAT's group rows include
    // AKCE.
    cables.items.insert(
        cables.items.end(),
        {
            {.popis = "Kabel CYKY-J 3x1,5 – kruh 100 m",
             .unit = "bal",
             .nak = 1420.00,
             .ids = ids({"CU"}),
             .akce = 0.08},
            {.popis = "Kabel CYKY-J 3x2,5 – kruh 100 m",
             .unit = "bal",
             .nak = 2150.00,
             .ids = ids({"CU"}),
             .akce = 0.08},
            {.popis = "Kabel UTP Cat.5e, 4x2x0,5, šedý", .unit = "m", .nak = 6.80},
            {.popis = "Kabel UTP Cat.6, LSOH", .unit = "m", .nak = 9.90},
            {.popis = "Kabel FTP Cat.6, venkovní PE", .unit = "m", .nak = 12.40, .ids = ids({"VENKOV"})},
            {.popis = "Koaxiální kabel 75 Ohm, bílý", .unit = "m", .nak = 8.50},
            {.popis = "Kabel JYTY 2x1", .unit = "m", .nak = 9.40, .ids = ids({"CU"})},
            {.popis = "Kabel JYTY 4x1", .unit = "m", .nak = 13.60, .ids = ids({"CU"})},
            {.popis = "Kabel SYKFY 5x2x0,5", .unit = "m", .nak = 18.70, .ids = ids({"CU"})},
            {.popis = "Kabel CGSG 3x1,5 (pryžový)", .unit = "m", .nak = 31.20, .ids = ids({"CU"})},
            {.popis = "Kabel CGSG 3x2,5 (pryžový)", .unit = "m", .nak = 44.80, .ids = ids({"CU"})},
            {.popis = "Šňůra H05VV-F 3x1,5, bílá", .unit = "m", .nak = 21.30, .ids = ids({"CU"})},
        });
    s.groups.push_back(std::move(cables));

    // The same MAT rule as the cables, but with a 40 % margin.
    GroupDef conduits{"Trubky, lišty a žlaby", "TRU", {"MAT", true, 0, 40, 0, false, 2}, {}};
    conduits.items = {
        {.popis = "Trubka ohebná 16 mm, šedá", .unit = "m", .nak = 4.10},
        {.popis = "Trubka ohebná 20 mm, šedá", .unit = "m", .nak = 5.20},
        {.popis = "Trubka ohebná 25 mm, šedá", .unit = "m", .nak = 7.30},
        {.popis = "Trubka ohebná 32 mm, šedá", .unit = "m", .nak = 10.90},
        {.popis = "Trubka ohebná 40 mm, šedá", .unit = "m", .nak = 15.80},
        {.popis = "Trubka ohebná 20 mm, bezhalogenová", .unit = "m", .nak = 7.90},
        {.popis = "Trubka tuhá 16 mm, 3 m", .unit = "ks", .nak = 24.50},
        {.popis = "Trubka tuhá 20 mm, 3 m", .unit = "ks", .nak = 29.80},
        {.popis = "Trubka tuhá 25 mm, 3 m", .unit = "ks", .nak = 41.20},
        {.popis = "Chránička korugovaná 40 mm, zemní", .unit = "m", .nak = 12.40, .ids = ids({"VENKOV"})},
        {.popis = "Chránička korugovaná 50 mm, zemní", .unit = "m", .nak = 15.90, .ids = ids({"VENKOV"})},
        {.popis = "Chránička korugovaná 63 mm, zemní", .unit = "m", .nak = 21.50, .ids = ids({"VENKOV"})},
        {.popis = "Lišta vkládací LV 18x13, 2 m", .unit = "ks", .nak = 19.90},
        {.popis = "Lišta vkládací LV 24x22, 2 m", .unit = "ks", .nak = 31.50},
        {.popis = "Lišta vkládací LV 40x20, 2 m", .unit = "ks", .nak = 44.80},
        {.popis = "Lišta vkládací LV 40x40, 2 m", .unit = "ks", .nak = 61.30},
        {.popis = "Lišta parapetní 130x55, 2 m, bílá", .unit = "ks", .nak = 389.00, .dost = "O"},
        {.popis = "Žlab drátěný 60x60, 3 m", .unit = "ks", .nak = 268.00},
        {.popis = "Žlab drátěný 100x60, 3 m", .unit = "ks", .nak = 341.00},
        {.popis = "Žlab drátěný 150x60, 3 m", .unit = "ks", .nak = 412.00, .dost = "O"},
        {.popis = "Příchytka trubková 16 mm, bal. 100 ks", .unit = "bal", .nak = 189.00},
        {.popis = "Příchytka trubková 20 mm, bal. 100 ks", .unit = "bal", .nak = 219.00},
        {.popis = "Příchytka trubková 25 mm, bal. 100 ks", .unit = "bal", .nak = 264.00},
    };
    s.groups.push_back(std::move(conduits));

    // Boxes are typed, not recalculated, at nak × 1.48. For example, 3.20 × 1.48 = 4.736. They
    // still belong to MAT, so their levels, including AKCE, come from that group.
    GroupDef boxes{"Krabice", "KRA", {"MAT", false, 0, 0, 0, false, 2, 1.48}, {}};
    boxes.items = {
        {.popis = "Krabice přístrojová KP 64/2", .unit = "ks", .nak = 3.20, .akce = 0.10},
        {.popis = "Krabice přístrojová trojitá KP 64/3", .unit = "ks", .nak = 9.60},
        {.popis = "Krabice přístrojová KPR 68 do dutých stěn", .unit = "ks", .nak = 7.80},
        {.popis = "Krabice přístrojová dvojitá KPR 68/2", .unit = "ks", .nak = 18.90},
        {.popis = "Krabice odbočná KU 68 s víčkem", .unit = "ks", .nak = 11.40},
        {.popis = "Krabice pod omítku KO 8 s víčkem", .unit = "ks", .nak = 6.40},
        {.popis = "Krabice odbočná KO 97/5 s víčkem", .unit = "ks", .nak = 16.70},
        {.popis = "Krabice odbočná KO 125 s víčkem", .unit = "ks", .nak = 31.40},
        {.popis = "Krabice rozbočovací IP54, 100x100 mm", .unit = "ks", .nak = 24.60, .ids = ids({"VENKOV"})},
        {.popis = "Krabice rozbočovací IP65, 150x110 mm", .unit = "ks", .nak = 58.90, .ids = ids({"VENKOV"})},
        {.popis = "Krabice do zateplení KPZ 68, 150 mm",
         .unit = "ks",
         .nak = 89.40,
         .ids = ids({"NOVINKA"}),
         .dost = "O"},
        {.popis = "Víčko krabice KO 68", .unit = "ks", .nak = 2.90},
    };
    s.groups.push_back(std::move(boxes));

    // A FixedRabat pricing type with a 30 % rabat under MAT, recalculated, rounding 2.
    GroupDef switches{
        "Vypínače a zásuvky", "VYP", {"MAT", true, pricing::item_pricing::FixedRabat, 0, 30, false, 2}, {}};
    struct Product {
        const char* name;
        // Selects which of the three colour forms in Colour is used.
        char gender; // m, f, n: the colour agrees with the noun
        double nak;
    };
    struct Colour {
        const char* m;
        const char* f;
        const char* n;
        // Multiplies the purchase price. For example, antracit turns 58.40 into round(788.4) / 10
        // = 78.8.
        double factor;
    };
    const Colour colours[] = {{"bílý", "bílá", "bílé", 1.0},
                              {"slonová kost", "slonová kost", "slonová kost", 1.0},
                              {"antracit", "antracit", "antracit", 1.35}};
    // Twelve products times three colours give 36 items.
    for (const Product& p : {Product{"Spínač č. 1", 'm', 58.40},
                             {"Přepínač č. 5", 'm', 79.60},
                             {"Přepínač č. 6", 'm', 64.20},
                             {"Přepínač č. 7", 'm', 96.80},
                             {"Tlačítko č. 1/0", 'n', 71.30},
                             {"Zásuvka jednonásobná", 'f', 54.90},
                             {"Zásuvka dvojnásobná", 'f', 98.70},
                             {"Zásuvka s USB A+C", 'f', 489.00},
                             {"Rámeček jednonásobný", 'm', 18.40},
                             {"Rámeček dvojnásobný", 'm', 36.20},
                             {"Rámeček trojnásobný", 'm', 58.10},
                             {"Stmívač otočný LED 5–200 W", 'm', 612.00}}) {
        for (const Colour& col : colours) {
            // Any gender other than 'm' or 'f' falls back to the n form.
            const char* colour = p.gender == 'm' ? col.m : (p.gender == 'f' ? col.f : col.n);
            ItemDef item{
                .popis =
                    QStringLiteral("%1, Linea, %2").arg(QString::fromUtf8(p.name), QString::fromUtf8(colour)),
                .unit = "ks",
                .nak = std::round(p.nak * col.factor * 10) / 10};
            // Only the USB socket gets NOVINKA, in all three colours.
            if (QString::fromUtf8(p.name).contains(QStringLiteral("USB")))
                item.ids = ids({"NOVINKA"});
            switches.items.push_back(item);
        }
    }
    switches.items.insert(switches.items.end(),
                          {
                              {.popis = "Zásuvka na povrch IP44 s víčkem, bílá",
                               .unit = "ks",
                               .nak = 86.40,
                               .ids = ids({"VENKOV"}),
                               .akce = 0.12},
                              {.popis = "Zásuvka datová 2x RJ45 Cat.6, bílá", .unit = "ks", .nak = 298.00},
                              {.popis = "Zásuvka TV-R-SAT koncová, bílá", .unit = "ks", .nak = 214.00},
                          });
    s.groups.push_back(std::move(switches));

    // Typed breakers at nak × 1.38. For example, 82.90 × 1.38 = 114.402 before rounding; the
    // rounding code is 0.
    GroupDef breakers{"Jističe a chrániče", "JIS", {"MAT", false, 0, 0, 0, false, 0, 1.38}, {}};
    struct Breaker {
        const char* rating;
        double nak;
    };
    for (const Breaker& b : {Breaker{"6", 89.90},
                             {"10", 84.50},
                             {"13", 84.50},
                             {"16", 82.90},
                             {"20", 84.50},
                             {"25", 89.90},
                             {"32", 94.60}}) {
        // Only the 16 A B-curve breaker carries a 10 % promotional price. The C-curve and
        // three-pole loops below carry none.
        breakers.items.push_back({.popis = QStringLiteral("Jistič 1P B%1 6 kA").arg(QLatin1String(b.rating)),
                                  .unit = "ks",
                                  .nak = b.nak,
                                  .zkratka = QStringLiteral("B%1/1").arg(QLatin1String(b.rating)),
                                  .akce = QLatin1String(b.rating) == QLatin1String("16") ? 0.10 : 0.0});
    }
    for (const Breaker& b : {Breaker{"6", 100.70},
                             {"10", 94.60},
                             {"16", 92.80},
                             {"20", 94.60},
                             {"25", 100.70},
                             {"32", 106.00}}) {
        breakers.items.push_back({.popis = QStringLiteral("Jistič 1P C%1 6 kA").arg(QLatin1String(b.rating)),
                                  .unit = "ks",
                                  .nak = b.nak,
                                  .zkratka = QStringLiteral("C%1/1").arg(QLatin1String(b.rating))});
    }
    for (const Breaker& b : {Breaker{"10", 298.00},
                             {"16", 302.00},
                             {"20", 305.00},
                             {"25", 312.00},
                             {"32", 325.00},
                             {"40", 389.00},
                             {"50", 642.00},
                             {"63", 698.00}}) {
        breakers.items.push_back({.popis = QStringLiteral("Jistič 3P B%1 10 kA").arg(QLatin1String(b.rating)),
                                  .unit = "ks",
                                  .nak = b.nak,
                                  .zkratka = QStringLiteral("B%1/3").arg(QLatin1String(b.rating))});
    }
    for (const Breaker& b : {Breaker{"16", 338.00}, {"20", 342.00}, {"25", 350.00}, {"32", 364.00}}) {
        breakers.items.push_back({.popis = QStringLiteral("Jistič 3P C%1 10 kA").arg(QLatin1String(b.rating)),
                                  .unit = "ks",
                                  .nak = b.nak,
                                  .zkratka = QStringLiteral("C%1/3").arg(QLatin1String(b.rating))});
    }
    // Of this tail, only the 4P 40 A/30 mA type A residual current device carries an AKCE share.
    breakers.items.insert(
        breakers.items.end(),
        {
            {.popis = "Proudový chránič 2P 25A/30mA typ AC", .unit = "ks", .nak = 548.00},
            {.popis = "Proudový chránič 2P 40A/30mA typ A", .unit = "ks", .nak = 789.00},
            {.popis = "Proudový chránič 4P 25A/30mA typ AC", .unit = "ks", .nak = 812.00},
            {.popis = "Proudový chránič 4P 40A/30mA typ A", .unit = "ks", .nak = 1124.00, .akce = 0.10},
            {.popis = "Proudový chránič 4P 63A/30mA typ A", .unit = "ks", .nak = 1348.00},
            {.popis = "Proudový chránič 4P 40A/300mA typ A", .unit = "ks", .nak = 1186.00, .dost = "O"},
            {.popis = "Chránič s jističem 1P+N B10/30mA", .unit = "ks", .nak = 782.00},
            {.popis = "Chránič s jističem 1P+N B16/30mA", .unit = "ks", .nak = 782.00},
            {.popis = "Chránič s jističem 1P+N C16/30mA", .unit = "ks", .nak = 824.00},
            {.popis = "Svodič přepětí T1+T2, 3P+N", .unit = "ks", .nak = 3890.00, .ids = ids({"NOVINKA"})},
            {.popis = "Svodič přepětí T2, 3P+N", .unit = "ks", .nak = 1680.00},
            {.popis = "Hlavní vypínač 3P 40 A", .unit = "ks", .nak = 412.00},
            {.popis = "Hlavní vypínač 3P 63 A", .unit = "ks", .nak = 486.00},
            {.popis = "Stykač instalační 25 A, 2Z, 230 V", .unit = "ks", .nak = 612.00},
            {.popis = "Schodišťový automat 16 A", .unit = "ks", .nak = 438.00},
            {.popis = "Zvonkový transformátor 8/12 V", .unit = "ks", .nak = 356.00},
            {.popis = "Pojistkový odpínač 3P 10x38", .unit = "ks", .nak = 395.00},
            {.popis = "Pojistka válcová 10x38 gG 16 A", .unit = "ks", .nak = 18.90},
            {.popis = "Pojistka válcová 10x38 gG 25 A", .unit = "ks", .nak = 18.90},
        });
    s.groups.push_back(std::move(breakers));

    // FixedRabat with a 25 % rabat and rounding 1, recalculated under MAT.
    GroupDef boards{"Rozvodnice a příslušenství",
                    "ROZ",
                    {"MAT", true, pricing::item_pricing::FixedRabat, 0, 25, false, 1},
                    {}};
    boards.items = {
        {.popis = "Rozvodnice zapuštěná 1x12 mod., bílé dveře", .unit = "ks", .nak = 612.00},
        {.popis = "Rozvodnice zapuštěná 2x12 mod., bílé dveře", .unit = "ks", .nak = 1050.00},
        {.popis = "Rozvodnice zapuštěná 3x12 mod., bílé dveře", .unit = "ks", .nak = 1490.00, .akce = 0.10},
        {.popis = "Rozvodnice zapuštěná 4x12 mod., bílé dveře", .unit = "ks", .nak = 1980.00, .dost = "O"},
        {.popis = "Rozvodnice nástěnná 1x8 mod. IP40", .unit = "ks", .nak = 289.00},
        {.popis = "Rozvodnice nástěnná 1x12 mod. IP40", .unit = "ks", .nak = 368.00},
        {.popis = "Rozvodnice nástěnná 2x24 mod. IP40", .unit = "ks", .nak = 1160.00},
        {.popis = "Rozvodnice nástěnná 1x12 mod. IP65", .unit = "ks", .nak = 548.00, .ids = ids({"VENKOV"})},
        {.popis = "Rozvodnice nástěnná 2x12 mod. IP65", .unit = "ks", .nak = 912.00, .ids = ids({"VENKOV"})},
        {.popis = "Rozvodnice do dutých stěn 2x14 mod.", .unit = "ks", .nak = 1210.00},
        {.popis = "Elektroměrový rozvaděč v pilíři, 1 elektroměr",
         .unit = "ks",
         .nak = 7890.00,
         .ids = ids({"VENKOV"}),
         .dost = "O"},
        {.popis = "Lišta DIN 35 mm, 1 m", .unit = "ks", .nak = 48.60},
        {.popis = "Propojovací lišta 1P, 12 mod.", .unit = "ks", .nak = 92.00},
        {.popis = "Propojovací lišta 3P, 12 mod.", .unit = "ks", .nak = 236.00},
        {.popis = "Svorkovnice N/PE, 15 otvorů", .unit = "ks", .nak = 64.00},
        {.popis = "Záslepka rozvodnice 12 mod.", .unit = "ks", .nak = 21.40},
        {.popis = "Popisné štítky k jističům, arch", .unit = "ks", .nak = 34.00},
    };
    s.groups.push_back(std::move(boards));

    // A 50 % margin, the highest of the MAT groups, recalculated with rounding 2.
    GroupDef terminals{"Svorky a spojovací materiál", "SVO", {"MAT", true, 0, 50, 0, false, 2}, {}};
    terminals.items = {
        {.popis = "Svorka pružinová 2x 0,5–4 mm², bal. 100 ks", .unit = "bal", .nak = 612.00},
        {.popis = "Svorka pružinová 3x 0,5–4 mm², bal. 100 ks", .unit = "bal", .nak = 689.00},
        {.popis = "Svorka pružinová 5x 0,5–4 mm², bal. 100 ks", .unit = "bal", .nak = 986.00},
        {.popis = "Svorka bezšroubová 2x2,5, bal. 100 ks", .unit = "bal", .nak = 198.00},
        {.popis = "Svorka bezšroubová 4x2,5, bal. 100 ks", .unit = "bal", .nak = 276.00},
        {.popis = "Svorka bezšroubová 8x2,5, bal. 100 ks", .unit = "bal", .nak = 548.00},
        {.popis = "Svorkovnice 12pólová 4 mm²", .unit = "ks", .nak = 14.20},
        {.popis = "Izolační páska 19 mm x 20 m, černá", .unit = "ks", .nak = 24.90},
        {.popis = "Izolační páska 19 mm x 20 m, modrá", .unit = "ks", .nak = 24.90},
        {.popis = "Izolační páska 19 mm x 20 m, zelenožlutá", .unit = "ks", .nak = 24.90},
        {.popis = "Izolační páska 19 mm x 20 m, hnědá", .unit = "ks", .nak = 24.90},
        {.popis = "Stahovací pásky 2,5x100 mm, bal. 100 ks", .unit = "bal", .nak = 18.60},
        {.popis = "Stahovací pásky 3,6x200 mm, bal. 100 ks", .unit = "bal", .nak = 39.40},
        {.popis = "Stahovací pásky 4,8x300 mm, bal. 100 ks", .unit = "bal", .nak = 78.90},
        {.popis = "Dutinky izolované 1,5 mm², bal. 500 ks", .unit = "bal", .nak = 112.00},
        {.popis = "Dutinky izolované 2,5 mm², bal. 500 ks", .unit = "bal", .nak = 134.00},
        {.popis = "Hmoždinka 6x30 s vrutem, bal. 100 ks", .unit = "bal", .nak = 89.00},
        {.popis = "Sádra stavební bílá, volně", .unit = "kg", .nak = 11.80},
        {.popis = "Uzemňovací drát FeZn 8 mm", .unit = "kg", .nak = 46.90, .ids = ids({"VENKOV"})},
        {.popis = "Zemnicí pásek FeZn 30x4 mm", .unit = "kg", .nak = 48.50, .ids = ids({"VENKOV"})},
        {.popis = "Svorka hromosvodová SS", .unit = "ks", .nak = 24.80, .ids = ids({"VENKOV"})},
        {.popis = "Svorka zkušební SZ", .unit = "ks", .nak = 29.40, .ids = ids({"VENKOV"})},
        {.popis = "Svorka spojovací SR pásek–drát", .unit = "ks", .nak = 38.90, .ids = ids({"VENKOV"})},
        {.popis = "Podpěra vedení na střešní krytinu", .unit = "ks", .nak = 34.60, .ids = ids({"VENKOV"})},
        {.popis = "Jímací tyč 1,5 m s podstavcem", .unit = "ks", .nak = 298.00, .ids = ids({"VENKOV"})},
    };
    s.groups.push_back(std::move(terminals));
    return s;
}

// The basic group holds phased-out light sources typed at nak × 1.25. Every other group of this
// sheet shares the svi rule.
SheetDef lighting() {
    SheetDef s;
    s.name = QStringLiteral("Svítidla a světelné zdroje");
    s.basicRule = {QString(), false, 0, 0, 0, false, 0, 1.25};
    s.basic = {
        {.popis = "Halogenová žárovka E27 70 W",
         .unit = "ks",
         .nak = 38.50,
         .ids = ids({"INTERNI"}),
         .dost = "P"},
        {.popis = "Kompaktní zářivka E27 20 W",
         .unit = "ks",
         .nak = 64.00,
         .dost = "X",
         .poznamka = "Vyřazeno z prodeje, náhrada LED žárovkou 13 W."},
        {.popis = "Zářivková trubice T8 36 W, 120 cm", .unit = "ks", .nak = 42.00, .dost = "P"},
    };
    // The price group SVI prescribes the basic price of its items.
    const PricingRule svi{"SVI", true, pricing::item_pricing::FixedMargin, 40, 0, false, 2};

    // The svi rule mirrors price group SVI: recalculated, FixedMargin 40, rounding 2. The AKCE
    // shares used on this sheet work because SVI takes over AKCE.
    GroupDef sources{"LED zdroje", "ZDR", svi, {}};
    struct Bulb {
        const char* text;
        double nak;
    };
    // Shared by the bulb loop and the LED strip loop, so both use the same two tones.
    const char* tones[] = {"teplá bílá", "neutrální bílá"};
    // Twelve bulbs times two tones give 24 items. Only the two E27 9 W items get the 15 % AKCE
    // share.
    for (const Bulb& b : {Bulb{"E27 5 W, 470 lm", 29.90},
                          {"E27 7 W, 640 lm", 34.50},
                          {"E27 9 W, 806 lm", 38.90},
                          {"E27 11 W, 1055 lm", 46.20},
                          {"E27 13 W, 1521 lm", 58.40},
                          {"E27 15 W, 1800 lm", 69.80},
                          {"E14 svíčka 4 W, 350 lm", 36.20},
                          {"E14 svíčka 6 W, 470 lm", 41.60},
                          {"E14 kapka 5 W, 470 lm", 39.80},
                          {"GU10 5 W, 400 lm", 39.90},
                          {"GU10 7 W, 575 lm", 49.80},
                          {"GU5.3 12 V 5 W, 400 lm", 44.60}}) {
        for (const char* tone : tones) {
            const QString text = QString::fromUtf8(b.text);
            sources.items.push_back(
                {.popis = QStringLiteral("LED žárovka %1, %2").arg(text, QString::fromUtf8(tone)),
                 .unit = "ks",
                 .nak = b.nak,
                 .ids = ids({"LED"}),
                 .akce = text == QLatin1String("E27 9 W, 806 lm") ? 0.15 : 0.0});
        }
    }
    // Three lengths times two tones give six tubes. This loop uses its own tone list, not tones.
    for (const Bulb& b : {Bulb{"60 cm 9 W", 89.50}, {"120 cm 18 W", 119.00}, {"150 cm 22 W", 149.00}}) {
        for (const char* tone : {"neutrální bílá", "studená bílá"}) {
            sources.items.push_back({.popis = QStringLiteral("LED trubice T8 %1, %2")
                                                  .arg(QString::fromUtf8(b.text), QString::fromUtf8(tone)),
                                     .unit = "ks",
                                     .nak = b.nak,
                                     .ids = ids({"LED"})});
        }
    }
    // The filament bulb carries two identifier codes. writeOne joins them into one Identif string.
    sources.items.insert(
        sources.items.end(),
        {
            {.popis = "LED žárovka G9 2,5 W, 250 lm, teplá bílá",
             .unit = "ks",
             .nak = 59.80,
             .ids = ids({"LED"})},
            {.popis = "LED zdroj R7s 118 mm 10 W",
             .unit = "ks",
             .nak = 189.00,
             .ids = ids({"LED"}),
             .dost = "N"},
            {.popis = "LED žárovka E27 filament 7 W, teplá bílá",
             .unit = "ks",
             .nak = 58.90,
             .ids = ids({"LED", "NOVINKA"})},
            {.popis = "LED žárovka E27 stmívatelná 10 W", .unit = "ks", .nak = 112.00, .ids = ids({"LED"})},
        });
    s.groups.push_back(std::move(sources));

    GroupDef indoor{"Interiérová svítidla", "INT", svi, {}};
    indoor.items = {
        {.popis = "Svítidlo stropní LED 12 W, kulaté, 4000 K",
         .unit = "ks",
         .nak = 289.00,
         .ids = ids({"LED"})},
        {.popis = "Svítidlo stropní LED 18 W, kulaté, 4000 K",
         .unit = "ks",
         .nak = 349.00,
         .ids = ids({"LED"}),
         .akce = 0.12},
        {.popis = "Svítidlo stropní LED 24 W, kulaté, 4000 K",
         .unit = "ks",
         .nak = 468.00,
         .ids = ids({"LED"})},
        {.popis = "Svítidlo stropní LED 18 W IP44, koupelnové",
         .unit = "ks",
         .nak = 498.00,
         .ids = ids({"LED"})},
        {.popis = "LED panel 60x60 cm 36 W, 4000 K",
         .unit = "ks",
         .nak = 612.00,
         .ids = ids({"LED"}),
         .akce = 0.10},
        {.popis = "LED panel 30x120 cm 40 W, 4000 K", .unit = "ks", .nak = 789.00, .ids = ids({"LED"})},
        {.popis = "LED panel podhledový 18 W, kulatý", .unit = "ks", .nak = 239.00, .ids = ids({"LED"})},
        {.popis = "Bodové svítidlo podhledové GU10, bílé", .unit = "ks", .nak = 48.90},
        {.popis = "Bodové svítidlo podhledové GU10, chrom", .unit = "ks", .nak = 54.20},
        {.popis = "Bodové svítidlo výklopné GU10, černé", .unit = "ks", .nak = 79.80},
        {.popis = "Svítidlo lineární LED 120 cm, 36 W, IP65",
         .unit = "ks",
         .nak = 689.00,
         .ids = ids({"LED"})},
        {.popis = "Svítidlo nouzové LED, 3 h, 1 W", .unit = "ks", .nak = 512.00, .ids = ids({"LED"})},
        {.popis = "Svítidlo nástěnné LED 6 W, schodišťové", .unit = "ks", .nak = 348.00, .ids = ids({"LED"})},
        {.popis = "Svítidlo nábytkové LED 60 cm s vypínačem",
         .unit = "ks",
         .nak = 236.00,
         .ids = ids({"LED"})},
    };
    s.groups.push_back(std::move(indoor));

    GroupDef outdoor{"Venkovní svítidla", "VEN", svi, {}};
    outdoor.items = {
        {.popis = "LED reflektor 10 W, 4000 K, IP65",
         .unit = "ks",
         .nak = 124.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "LED reflektor 20 W, 4000 K, IP65",
         .unit = "ks",
         .nak = 189.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "LED reflektor 30 W, 4000 K, IP65",
         .unit = "ks",
         .nak = 258.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "LED reflektor 50 W, 4000 K, IP65",
         .unit = "ks",
         .nak = 389.00,
         .ids = ids({"LED", "VENKOV"}),
         .akce = 0.10},
        {.popis = "LED reflektor 100 W, 4000 K, IP65",
         .unit = "ks",
         .nak = 748.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "LED reflektor 20 W s PIR čidlem",
         .unit = "ks",
         .nak = 312.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "LED reflektor 30 W s PIR čidlem",
         .unit = "ks",
         .nak = 398.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "Svítidlo venkovní nástěnné E27, černé",
         .unit = "ks",
         .nak = 268.00,
         .ids = ids({"VENKOV"})},
        {.popis = "Svítidlo venkovní LED 12 W, antracit, IP54",
         .unit = "ks",
         .nak = 512.00,
         .ids = ids({"LED", "VENKOV"})},
        {.popis = "Sloupkové svítidlo 60 cm, E27, antracit",
         .unit = "ks",
         .nak = 896.00,
         .ids = ids({"VENKOV"}),
         .dost = "O"},
        {.popis = "Pohybové čidlo PIR 180°, IP44", .unit = "ks", .nak = 168.00, .ids = ids({"VENKOV"})},
        {.popis = "Pohybové čidlo PIR 360°, stropní", .unit = "ks", .nak = 214.00},
        {.popis = "Soumrakový spínač IP44", .unit = "ks", .nak = 298.00, .ids = ids({"VENKOV"})},
        {.popis = "Svítidlo do země LED 3 W, nerez, IP67",
         .unit = "ks",
         .nak = 342.00,
         .ids = ids({"LED", "VENKOV"})},
    };
    s.groups.push_back(std::move(outdoor));

    // Three strip powers times the two shared tones give six strips, before the listed
    // accessories.
    GroupDef strips{"LED pásky a příslušenství", "PAS", svi, {}};
    for (const Bulb& b : {Bulb{"4,8 W/m", 21.40}, {"9,6 W/m", 32.80}, {"14,4 W/m", 46.50}}) {
        for (const char* tone : tones) {
            strips.items.push_back({.popis = QStringLiteral("LED pásek 12 V, %1, %2")
                                                 .arg(QString::fromUtf8(b.text), QString::fromUtf8(tone)),
                                    .unit = "m",
                                    .nak = b.nak,
                                    .ids = ids({"LED"})});
        }
    }
    strips.items.insert(
        strips.items.end(),
        {
            {.popis = "LED pásek RGB 12 V, 7,2 W/m", .unit = "m", .nak = 44.90, .ids = ids({"LED"})},
            {.popis = "LED pásek COB 24 V, 10 W/m, neutrální bílá",
             .unit = "m",
             .nak = 89.60,
             .ids = ids({"LED", "NOVINKA"}),
             .dost = "O"},
            {.popis = "Napájecí zdroj 12 V 30 W, IP20", .unit = "ks", .nak = 198.00},
            {.popis = "Napájecí zdroj 12 V 60 W, IP20", .unit = "ks", .nak = 289.00, .akce = 0.10},
            {.popis = "Napájecí zdroj 12 V 100 W, IP20", .unit = "ks", .nak = 412.00},
            {.popis = "Napájecí zdroj 12 V 150 W, IP20", .unit = "ks", .nak = 598.00},
            {.popis = "Napájecí zdroj 12 V 60 W, IP67", .unit = "ks", .nak = 456.00, .ids = ids({"VENKOV"})},
            {.popis = "Hliníkový profil nástěnný 2 m s difuzorem", .unit = "ks", .nak = 148.00},
            {.popis = "Hliníkový profil rohový 2 m s difuzorem", .unit = "ks", .nak = 164.00},
            {.popis = "Stmívač LED pásků s dálkovým ovladačem", .unit = "ks", .nak = 312.00},
            {.popis = "Konektor pro LED pásek 8 mm, bal. 10 ks", .unit = "bal", .nak = 86.00},
        });
    s.groups.push_back(std::move(strips));
    return s;
}

// Every item of this sheet gets a PLU as well as a bar code. Its groups use the NAR price group,
// whose rows have no AKCE level, so none of these items may carry an akce share.
SheetDef tools() {
    SheetDef s;
    s.name = QStringLiteral("Nářadí a měřicí přístroje");
    s.plu = true;
    // Tools are sold over the counter too: prices typed with VAT, whole crowns.
    const PricingRule nar{"NAR", false, 0, 0, 0, true, 1, 1.42};
    // The basic group is typed with VAT at nak × 1.2, with no price group.
    s.basicRule = {QString(), false, 0, 0, 0, true, 1, 1.2};
    s.basic = {
        {.popis = "Šroubovák plochý 3 mm, neizolovaný", .unit = "ks", .nak = 28.00, .dost = "P"},
        {.popis = "Zkoušečka napětí jednopólová (doutnavková)", .unit = "ks", .nak = 36.00, .dost = "X"},
    };

    // The nar rule types prices with VAT. For example, 72.00 × 1.42 = 102.24 net, and × 1.21 gives
    // 123.71, which typedRetail turns into ceil(12.47) × 10 − 1 = 129.
    GroupDef hand{"Ruční nářadí", "RUC", nar, {}};
    hand.items = {
        {.popis = "Šroubovák izolovaný 1000 V, plochý 2,5x75", .unit = "ks", .nak = 72.00},
        {.popis = "Šroubovák izolovaný 1000 V, plochý 4x100", .unit = "ks", .nak = 84.00},
        {.popis = "Šroubovák izolovaný 1000 V, plochý 5,5x125", .unit = "ks", .nak = 98.00},
        {.popis = "Šroubovák izolovaný 1000 V, křížový PH1", .unit = "ks", .nak = 86.00},
        {.popis = "Šroubovák izolovaný 1000 V, křížový PH2", .unit = "ks", .nak = 94.00},
        {.popis = "Šroubovák izolovaný 1000 V, křížový PZ1", .unit = "ks", .nak = 86.00},
        {.popis = "Šroubovák izolovaný 1000 V, křížový PZ2", .unit = "ks", .nak = 94.00},
        {.popis = "Sada izolovaných šroubováků 1000 V, 7 ks", .unit = "sada", .nak = 612.00},
        {.popis = "Kleště kombinované izolované 180 mm", .unit = "ks", .nak = 298.00},
        {.popis = "Kleště štípací boční izolované 160 mm", .unit = "ks", .nak = 276.00},
        {.popis = "Kleště půlkulaté izolované 200 mm", .unit = "ks", .nak = 264.00},
        {.popis = "Kleště odizolovací automatické", .unit = "ks", .nak = 389.00},
        {.popis = "Kleště lisovací na dutinky 0,25–6 mm²", .unit = "ks", .nak = 712.00},
        {.popis = "Kleště lisovací na konektory RJ45", .unit = "ks", .nak = 489.00},
        {.popis = "Nůžky kabelové do 16 mm²", .unit = "ks", .nak = 548.00},
        {.popis = "Nůž elektrikářský s pevnou čepelí", .unit = "ks", .nak = 186.00},
        {.popis = "Nůž odizolovací na kulaté kabely", .unit = "ks", .nak = 312.00},
        {.popis = "Zkoušečka napětí dvoupólová 12–690 V", .unit = "ks", .nak = 548.00},
        {.popis = "Vodováha 60 cm", .unit = "ks", .nak = 168.00},
        {.popis = "Pouzdro na nářadí, kožené", .unit = "ks", .nak = 298.00},
        {.popis = "Kufr na nářadí plastový 19\"", .unit = "ks", .nak = 246.00},
        {.popis = "Pilka na kov s rámem", .unit = "ks", .nak = 214.00},
        {.popis = "Protahovací pero 20 m", .unit = "ks", .nak = 289.00},
        {.popis = "Sada klíčů imbus 9 ks", .unit = "sada", .nak = 148.00},
    };
    s.groups.push_back(std::move(hand));

    GroupDef power{"Elektronářadí", "ELN", nar, {}};
    power.items = {
        {.popis = "Aku vrtačka 18 V, 2x aku 2,0 Ah, kufr", .unit = "ks", .nak = 2390.00},
        {.popis = "Aku rázový utahovák 18 V, bez aku", .unit = "ks", .nak = 1890.00},
        {.popis = "Vrtací kladivo SDS-Plus 800 W", .unit = "ks", .nak = 2290.00},
        {.popis = "Příklepová vrtačka 750 W", .unit = "ks", .nak = 1090.00},
        {.popis = "Úhlová bruska 125 mm, 900 W", .unit = "ks", .nak = 890.00},
        {.popis = "Drážkovací frézka 1700 W, 2 kotouče", .unit = "ks", .nak = 4390.00, .dost = "O"},
        {.popis = "Akumulátor 18 V 4,0 Ah", .unit = "ks", .nak = 1190.00},
        {.popis = "Nabíječka 18 V rychlá", .unit = "ks", .nak = 790.00},
        {.popis = "Sada vrtáků SDS-Plus, 5 ks", .unit = "sada", .nak = 298.00},
        {.popis = "Korunka vrtací SDS 68 mm pro krabice", .unit = "ks", .nak = 412.00},
        {.popis = "Vrták do betonu 6x110 mm", .unit = "ks", .nak = 24.00},
        {.popis = "Vrták do betonu 8x160 mm", .unit = "ks", .nak = 34.00},
        {.popis = "Kotouč diamantový 125 mm", .unit = "ks", .nak = 214.00},
        {.popis = "Vysavač průmyslový 1200 W", .unit = "ks", .nak = 2790.00, .dost = "N"},
        {.popis = "Prodlužovací kabel na bubnu 25 m, 4 zásuvky", .unit = "ks", .nak = 798.00},
        {.popis = "Prodlužovací přívod 3 zásuvky, 5 m", .unit = "ks", .nak = 142.00},
    };
    s.groups.push_back(std::move(power));

    GroupDef meters{"Měřicí přístroje", "MER", nar, {}};
    meters.items = {
        {.popis = "Multimetr digitální, CAT III 600 V", .unit = "ks", .nak = 468.00},
        {.popis = "Klešťový multimetr AC/DC 400 A", .unit = "ks", .nak = 1290.00},
        {.popis = "Přístroj pro revize elektrických instalací", .unit = "ks", .nak = 34900.00, .dost = "O"},
        {.popis = "Měřič izolačního odporu 1000 V", .unit = "ks", .nak = 6890.00, .dost = "O"},
        {.popis = "Detektor kovů a vedení ve zdi", .unit = "ks", .nak = 689.00},
        {.popis = "Zkoušečka zásuvek s testem chrániče", .unit = "ks", .nak = 398.00},
        {.popis = "Bezkontaktní zkoušečka napětí", .unit = "ks", .nak = 248.00, .ids = ids({"NOVINKA"})},
        {.popis = "Laserový dálkoměr 40 m", .unit = "ks", .nak = 1190.00},
        {.popis = "Křížový laser samonivelační", .unit = "ks", .nak = 1890.00},
        {.popis = "Infrateploměr -50 až 550 °C", .unit = "ks", .nak = 612.00},
        {.popis = "Kabelový tester RJ45/RJ11", .unit = "ks", .nak = 348.00},
        {.popis = "Luxmetr digitální", .unit = "ks", .nak = 789.00},
    };
    s.groups.push_back(std::move(meters));

    GroupDef safety{"Ochranné pomůcky", "OOP", nar, {}};
    safety.items = {
        {.popis = "Rukavice dielektrické do 1000 V, třída 0", .unit = "pár", .nak = 612.00},
        {.popis = "Rukavice pracovní pletené, máčené", .unit = "pár", .nak = 18.40},
        {.popis = "Brýle ochranné čiré", .unit = "ks", .nak = 42.00},
        {.popis = "Přilba ochranná bílá", .unit = "ks", .nak = 148.00},
        {.popis = "Vesta reflexní žlutá", .unit = "ks", .nak = 38.00},
        {.popis = "Chrániče sluchu mušlové", .unit = "ks", .nak = 112.00},
        {.popis = "Respirátor FFP2, bal. 10 ks", .unit = "bal", .nak = 89.00},
        {.popis = "Lékárnička pro dílnu", .unit = "ks", .nak = 289.00},
        {.popis = "Koberec dielektrický 1x0,6 m", .unit = "ks", .nak = 1890.00},
        {.popis = "Výstražná tabulka „Nezapínat“", .unit = "ks", .nak = 34.00},
    };
    s.groups.push_back(std::move(safety));
    return s;
}

// The sheet has goods set to false, so its items get no bar code. Its basic list is empty, so the
// basic group is created but holds no items.
SheetDef services() {
    SheetDef s;
    s.name = QStringLiteral("Služby a práce");
    s.goods = false;
    // No price group, typed net at nak × 1.6, rounding 1. Prices are net, so the reduced rate only
    // changes the VAT figures.
    const PricingRule work{QString(), false, 0, 0, 0, false, 1, 1.6};
    s.basicRule = work;
    // The reduced rate comes from the company constants, so the demo follows whatever value is
    // defined there.
    const double reduced = company::SnizenaSazba;
    // Construction work on family houses and flats (housing for social
    // purposes) carries the reduced VAT rate.
    GroupDef mounting{"Montážní práce", "MON", work, {}};
    mounting.items = {
        {.popis = "Montáž elektroinstalace – bytová výstavba", .unit = "hod", .nak = 380.00, .vat = reduced},
        {.popis = "Montáž elektroinstalace – ostatní stavby", .unit = "hod", .nak = 380.00},
        {.popis = "Montáž rozvodnice vč. zapojení – byt. výstavba",
         .unit = "ks",
         .nak = 1400.00,
         .vat = reduced},
        {.popis = "Montáž hromosvodu – rodinný dům", .unit = "kpl", .nak = 4200.00, .vat = reduced},
        {.popis = "Zapojení svítidla", .unit = "ks", .nak = 150.00},
        {.popis = "Zapojení spínače nebo zásuvky", .unit = "ks", .nak = 60.00},
        {.popis = "Vysekání drážky do zdiva", .unit = "m", .nak = 55.00},
        {.popis = "Vyvrtání otvoru pro krabici", .unit = "ks", .nak = 34.00},
        {.popis = "Pokládka kabelu do připravené trasy", .unit = "m", .nak = 14.00},
        {.popis = "Montáž jističe nebo chrániče do rozvodnice", .unit = "ks", .nak = 75.00},
        {.popis = "Montáž LED pásku vč. profilu", .unit = "m", .nak = 90.00},
        {.popis = "Hodinová zúčtovací sazba – technik", .unit = "hod", .nak = 450.00},
        {.popis = "Pohotovostní výjezd – víkend a svátek", .unit = "ks", .nak = 900.00},
    };
    s.groups.push_back(std::move(mounting));

    GroupDef inspections{"Revize a měření", "REV", work, {}};
    inspections.items = {
        {.popis = "Výchozí revize elektroinstalace – rodinný dům", .unit = "ks", .nak = 2200.00},
        {.popis = "Periodická revize elektroinstalace – byt", .unit = "ks", .nak = 900.00},
        {.popis = "Revize hromosvodu", .unit = "ks", .nak = 1200.00},
        {.popis = "Revize elektrického ručního nářadí", .unit = "ks", .nak = 60.00},
        {.popis = "Revize prodlužovacího přívodu", .unit = "ks", .nak = 50.00},
        {.popis = "Měření zemního odporu", .unit = "ks", .nak = 520.00},
        {.popis = "Vyhotovení kopie revizní zprávy", .unit = "ks", .nak = 110.00},
    };
    s.groups.push_back(std::move(inspections));

    GroupDef transport{"Doprava", "DOP", work, {}};
    transport.items = {
        {.popis = "Doprava – osobní vůz", .unit = "km", .nak = 7.00},
        {.popis = "Doprava – dodávka do 3,5 t", .unit = "km", .nak = 11.00},
        {.popis = "Dovoz materiálu do 15 km", .unit = "ks", .nak = 260.00},
        {.popis = "Přeprava kabelového bubnu", .unit = "ks", .nak = 800.00},
    };
    s.groups.push_back(std::move(transport));
    // Applied after all groups are built. It replaces each item's codes instead of adding to them,
    // so SLUZBY is the only identifier code. supplierOf adds nothing for these group codes.
    for (GroupDef& g : s.groups)
        for (ItemDef& i : g.items) {
            // With availability empty, writeOne's random switch from "S" never applies to
            // services.
            i.dost.clear();
            i.ids = ids({"SLUZBY"});
        }
    return s;
}

// Builds and stores the items of one group of the sheet.
class ItemWriter {
public:
    // Holds references only, so the connection, generator and catalogue must outlive the writer.
    // One writer is used for all sheets, so the EAN and PLU counters keep running from sheet to
    // sheet.
    ItemWriter(db::Connection& c, Rng& rng, Catalogue& catalogue)
        : m_c(c), m_rng(rng), m_catalogue(catalogue) {}

    // Writes the items in order with a per-group sequence that restarts at 1 on each call. The
    // catalogue number is the sheet number, then the two-digit group number, then the three-digit
    // sequence. For example, sheet 2, group 3, third item gives "203003", and the first basic item
    // of sheet 1 gives "100001".
    void write(const SheetDef& sheet, int sheetNo, qint64 sheetId, int groupNo, qint64 groupId,
               const PricingRule& rule, const std::vector<ItemDef>& items, const QString& supplier = {}) {
        int seq = 0;
        // Each definition is taken by value, so appending the supplier code never changes the
        // shared sheet definition. This matters because svi and nar rules are reused across
        // groups.
        for (ItemDef def : items) {
            // The supplier's code follows the product line's, so both kinds show in the filter.
            if (!supplier.isEmpty())
                def.ids.append(supplier);
            writeOne(sheet, sheetId, groupId, rule, def,
                     QStringLiteral("%1%2%3")
                         .arg(sheetNo)
                         .arg(groupNo, 2, 10, QLatin1Char('0'))
                         .arg(++seq, 3, 10, QLatin1Char('0')));
        }
    }

private:
    // First the purchase-side fields and codes are filled in. Then the typed price is set, the
    // levels are built and recalculated, and the fixed level slots are taken. Finally one Zasoby
    // row is inserted and the item is added to the catalogue.
    void writeOne(const SheetDef& sheet, qint64 sheetId, qint64 groupId, const PricingRule& rule,
                  const ItemDef& def, const QString& katalog) {
        CatalogueItem item;
        item.sheetId = sheetId;
        item.groupId = groupId;
        item.popis = def.popis;
        item.katalog = katalog;
        item.zkratka = def.zkratka;
        item.poznamka = def.poznamka;
        item.unit = def.unit;
        item.cenSkupina = rule.cenSkupina;
        // The counter is five digits padded with zeros behind a seven-digit prefix. That 12-digit
        // string is handed to ean13, and only goods sheets advance the counter.
        if (sheet.goods)
            item.barCode = ean13(QStringLiteral("8594812%1").arg(++m_eanSeq, 5, 10, QLatin1Char('0')));
        // A "3" followed by a four-digit counter. For example, the first PLU item gets "30001".
        if (sheet.plu)
            item.plu = QStringLiteral("3%1").arg(++m_pluSeq, 4, 10, QLatin1Char('0'));
        // The codes are wrapped and separated by underscores, so each one is delimited on both
        // sides: {"LED", "SVITEX"} becomes "_LED_SVITEX_". With no codes, identif stays empty.
        if (!def.ids.isEmpty())
            item.identif = QLatin1Char('_') + def.ids.join(QLatin1Char('_')) + QLatin1Char('_');

        pricing::PriceListItem& p = item.price;
        p.NakCena = def.nak;
        p.SazbaDPH = def.vat;
        p.Zaok = rule.zaok;
        p.SDPH = rule.sdph;
        p.Prepocitat = rule.prepocitat;
        p.TypHodnoty = rule.typHodnoty;
        p.Marze = rule.marze;
        p.Rabat = rule.rabat;
        // Only typed items get a price here; recalculated ones are left to RecalcAll. With VAT,
        // the gross price is rounded by typedRetail. Otherwise the net price is rounded to whole
        // crowns when the rounding code is pricing::zaok::Units, and by typedNet in any other
        // case.
        if (!rule.prepocitat) {
            const double net = def.nak * rule.factor;
            if (rule.sdph)
                p.PrCenaSDPH = typedRetail(net * (1 + def.vat / 100));
            else
                p.PrCenaBDPH = rule.zaok == pricing::zaok::Units ? std::round(net) : typedNet(net);
        }

        // The card's level list: one row per level of the item's price group.
        std::vector<pricing::ItemLevelRow> levels;
        // at() throws if the group code was never stored by insertLevelsAndGroups. That is why
        // that function must run first, and why every cenSkupina used by a rule must appear in
        // priceGroups.
        if (!rule.cenSkupina.isEmpty()) {
            for (const pricing::PriceGroupLevel& g : m_catalogue.groupLevels.at(rule.cenSkupina)) {
                pricing::ItemLevelRow row;
                // Copies only the group-level part of the row. The item-specific members keep
                // their defaults until RecalcAll fills them.
                static_cast<pricing::PriceGroupLevel&>(row) = g;
                levels.push_back(row);
            }
        }
        // This first pass gives p its basic net price, which the AKCE step below is computed from.
        pricing::RecalcAll(p, levels);
        // The fixed AKCE row gets typedNet(basic net × (1 − akce)). For example, a basic net of
        // 200 with akce 0.10 gives 180.0. The second RecalcAll then brings the row's other figures
        // in line with the typed price. An item with no price group, or in a group without a fixed
        // AKCE row, throws instead.
        if (def.akce > 0) {
            // The promotional price is typed without VAT into the fixed level.
            bool found = false;
            for (pricing::ItemLevelRow& row : levels) {
                if (!row.Prepocitat && row.Zkratka == "AKCE") {
                    row.PrCenaBDPH = typedNet(p.PrCenaBDPH * (1 - def.akce));
                    row.SDPH = false;
                    found = true;
                }
            }
            if (!found)
                throw db::DbError(QStringLiteral("DEMO: skupina bez akční hladiny: ") + def.popis);
            pricing::RecalcAll(p, levels);
        }
        // The fixed levels are turned into the slots that fill the numbered price-level columns
        // below.
        p.Slots = pricing::FixedSlotsFromLevels(levels);

        // Only "S" is ever switched, to "O", and only when m_rng.chance(12) comes out true. Empty
        // and other codes are written as given.
        QString dost = def.dost;
        if (dost == QLatin1String("S") && m_rng.chance(12))
            dost = QStringLiteral("O");

        // Nakladova and Chyba are always written false here. The level columns, pricing type,
        // availability and picture are added to this row below.
        db::Params row{{"Sklad", sheetId},
                       {"Skupina", groupId},
                       {"Popis", item.popis},
                       {"Katalog", item.katalog},
                       {"BarCode", item.barCode},
                       {"Poznamka", item.poznamka},
                       {"NakCena", p.NakCena},
                       {"PrCenaSDPH", p.PrCenaSDPH},
                       {"PrCenaBDPH", p.PrCenaBDPH},
                       {"SDPH", p.SDPH},
                       {"SazbaDPH", p.SazbaDPH},
                       {"TextMJ", item.unit},
                       {"Nakladova", false},
                       {"PLU", item.plu},
                       {"Zkratka", item.zkratka},
                       {"Zaok", p.Zaok},
                       {"Marze", p.Marze},
                       {"Rabat", p.Rabat},
                       {"CenSkupina", item.cenSkupina},
                       {"Prepocitat", p.Prepocitat},
                       {"Chyba", false},
                       {"Identif", item.identif}};
        // Slots 0 to 2 become the columns with suffixes 1 to 3. For example, slot 0 fills
        // PrCenaSDPH1, PrCenaBDPH1, SDPH1 and CenHlad1.
        for (int n = 0; n < 3; ++n) {
            const pricing::FixedLevelSlot& slot = p.Slots[static_cast<std::size_t>(n)];
            const QString suffix = QString::number(n + 1);
            row.set(QStringLiteral("PrCenaSDPH") + suffix, slot.PrCenaSDPH);
            row.set(QStringLiteral("PrCenaBDPH") + suffix, slot.PrCenaBDPH);
            row.set(QStringLiteral("SDPH") + suffix, slot.SDPH);
            row.set(QStringLiteral("CenHlad") + suffix, QString::fromStdString(slot.CenHlad));
        }
        row.set(QStringLiteral("TypHodnoty"), p.TypHodnoty);
        row.set(QStringLiteral("Dostupnost"), dost);
        row.set(QStringLiteral("Obrazek"), QString());
        // The new row's id is kept on the item before it is moved into the catalogue, so later
        // steps can refer to the stored row.
        item.id = insertRow(m_c, "Zasoby", row);
        m_catalogue.items.push_back(std::move(item));
    }

    db::Connection& m_c;
    Rng& m_rng;
    Catalogue& m_catalogue;
    // Advanced only for goods sheets, across all of them, so bar codes do not repeat between
    // sheets.
    int m_eanSeq = 0;
    // Advanced only for PLU sheets. Only the tools sheet sets plu, so the PLU numbers run from
    // 30001 there.
    int m_pluSeq = 0;
};

} // namespace

// The levels and price groups are written first, because writing items needs
// catalogue.groupLevels. Then each sheet gets its Sklady row, its basic group and its named
// groups, with items written after each group is inserted. The returned catalogue holds the group
// levels and every written item with its id.
Catalogue fillPriceList(db::Connection& c, Rng& rng) {
    Catalogue catalogue;
    insertLevelsAndGroups(c, catalogue);
    ItemWriter writer(c, rng, catalogue);
    // All four definitions are built up front. Their order fixes the sheet numbers 1 to 4, which
    // become both Poradi and the first digit of each catalogue number.
    const SheetDef sheets[] = {installationMaterial(), lighting(), tools(), services()};
    int sheetNo = 0;
    for (const SheetDef& sheet : sheets) {
        ++sheetNo;
        const qint64 sheetId = insertRow(c, "Sklady", {{"Poradi", sheetNo}, {"Nazev", sheet.name}});
        // Every sheet is created with its basic group.
        const qint64 basicId = insertRow(c, "Skupiny",
                                         {{"Sklad", sheetId},
                                          {"Nazev", QStringLiteral("# Nezařazeno #")},
                                          {"Kod", QString()},
                                          {"Zakladni", true}});
        // Basic items use group number 0 and get no supplier code.
        writer.write(sheet, sheetNo, sheetId, 0, basicId, sheet.basicRule, sheet.basic);
        int groupNo = 0;
        for (const GroupDef& group : sheet.groups) {
            // Named groups are numbered from 1 in their listed order, so the group number in
            // catalogue numbers matches the position within the sheet.
            const qint64 groupId = insertRow(
                c, "Skupiny",
                {{"Sklad", sheetId}, {"Nazev", group.name}, {"Kod", group.kod}, {"Zakladni", false}});
            // The supplier code found from the group code is appended after the item's own codes.
            writer.write(sheet, sheetNo, sheetId, ++groupNo, groupId, group.rule, group.items,
                         supplierOf(group.kod));
        }
    }
    return catalogue;
}

} // namespace orv::demo
