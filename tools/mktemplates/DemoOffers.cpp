// Offer templates and offers of the sample company.  Each offer item is
// priced as the offer card prices it: the level price of the price-list item
// at the offer's level, then the quantity and discount typed in the item
// dialog; the totals follow from the pricing library.

#include "tools/mktemplates/DemoInternal.h"
#include "tools/mktemplates/DemoRtf.h"

#include "core/db/Connection.h"
#include "pricing/DocumentTotals.h"
#include "pricing/ItemCalc.h"

#include <QDate>

#include <optional>

namespace orv::demo {

namespace {

using P = RtfParagraph;

// One offer template: its code (Zkratka), name, heading, and the paragraphs placed before and
// after the offer items.
struct TemplateDef {
    QString code;
    QString nazev;
    QString nadpis;
    std::vector<RtfParagraph> pred;
    std::vector<RtfParagraph> za;
};

// Two closing paragraphs: the company name, with the paragraph flag set, and one line of address,
// telephone and e-mail taken from the company constants.
std::vector<RtfParagraph> signature() {
    return {{QString::fromUtf8(company::Nazev), true},
            {QStringLiteral("%1, %2 %3, tel. %4, %5")
                 .arg(QString::fromUtf8(company::Ulice), QString::fromUtf8(company::Psc),
                      QString::fromUtf8(company::Misto), QString::fromUtf8(company::Telefon),
                      QString::fromUtf8(company::Email))}};
}

// One sentence with the account number, bank and IBAN from the company constants, shared by all
// three templates.
QString paymentLine() {
    return QStringLiteral("Platbu prosím poukažte na účet č. %1 (%2), IBAN %3.")
        .arg(QString::fromUtf8(company::Ucet), QString::fromUtf8(company::Banka),
             QString::fromUtf8(company::Iban));
}

// Built once by an immediately invoked lambda; the STD, MONTAZ and VO codes are the ones the
// offers look up.
const std::vector<TemplateDef>& templates() {
    static const std::vector<TemplateDef> list = [] {
        std::vector<TemplateDef> t;
        t.push_back(
            {"STD",
             "Standardní nabídka",
             "Cenová nabídka",
             {P{"Dobrý den,"},
              P{"na základě Vaší poptávky Vám zasíláme cenovou nabídku na dodávku níže uvedeného zboží. "
                "Ceny jsou uvedeny v Kč bez DPH i včetně DPH."}},
             {P{"Platnost nabídky je 30 dní od data vystavení. Zboží skladem expedujeme do 24 hodin "
                "od potvrzení objednávky, ostatní zboží podle dostupnosti u výrobce."},
              P{paymentLine()}, P{"Těšíme se na spolupráci."}}});
        t.push_back(
            {"MONTAZ",
             "Dodávka a montáž elektroinstalace",
             "Nabídka na dodávku a montáž elektroinstalace",
             {P{"Vážený zákazníku,"},
              P{"děkujeme za Váš zájem. Na základě prohlídky stavby a předané projektové dokumentace Vám "
                "předkládáme nabídku na dodávku materiálu a provedení elektroinstalačních prací."}},
             {P{"Montážní práce v rodinných domech a bytech (bydlení pro sociální účely) podléhají "
                "snížené sazbě DPH 12 %, ostatní položky sazbě 21 %."},
              P{"Termín zahájení prací dohodneme po potvrzení nabídky. Záloha ve výši 30 % ceny materiálu "
                "je splatná před zahájením prací."},
              P{paymentLine()}}});
        t.push_back(
            {"VO",
             "Velkoobchodní nabídka",
             "Velkoobchodní cenová nabídka",
             {P{"Vážení obchodní přátelé,"},
              P{"nabízíme Vám zboží z našeho velkoobchodního sortimentu za ceny podle Vaší cenové hladiny."}},
             {P{"Dodací lhůta u skladových položek: ihned. Při odběru nad 10 000 Kč bez DPH dovezeme zboží "
                "zdarma do 30 km od Havlíčkova Brodu."},
              P{"Splatnost faktur 14 dní. " + paymentLine()}}});
        // The signature is appended after each template's own closing paragraphs, so it always
        // comes last in TextZa.
        for (TemplateDef& d : t)
            for (const RtfParagraph& p : signature())
                d.za.push_back(p);
        return t;
    }();
    return list;
}

// Linear search by exact code; an unknown or empty code gives nullptr, which the offers treat as
// no template.
const TemplateDef* findTemplate(const QString& code) {
    for (const TemplateDef& t : templates())
        if (t.code == code)
            return &t;
    return nullptr;
}

// One line of an offer as the user entered it.
struct Line {
    // Item lines are priced from the price list, Free lines from their own prices, Heading and
    // Text lines carry only their text.
    enum Kind { Item, Heading, Text, Free } kind = Item;
    // For Item lines this must match a price-list description exactly, because Catalogue::byPopis
    // raises db::DbError otherwise.
    QString popis;
    // Quantity as typed in the item dialog.
    double qty = 1;
    // Discount; zero means no discount is entered.
    double sleva = 0;
    QString level = QStringLiteral("*"); // "*": the offer's level
    double vat = -1;                     // a rate chosen in the item dialog instead of the item's
    // Free items only.
    double nak = 0;
    // Sale price of a free item, from which its other prices are recalculated.
    double prod = 0;
    // Rounding mode handed to the pricing library for a free item.
    int zaok = 0;
    // Unit stored for a free item; catalogue items take theirs from the price list.
    QString mj;
    // Marks a cost item; it sets both Nakladova and IgnorHr of the stored line.
    bool nakladova = false;
};

// A catalogue item at the offer's level with its item VAT rate.
Line item(const char* popis, double qty, double sleva = 0) {
    Line l;
    l.popis = QString::fromUtf8(popis);
    l.qty = qty;
    l.sleva = sleva;
    return l;
}

// A catalogue item at a fixed level; if the item has no such level, priceLine raises db::DbError
// instead of falling back to the basic price.
Line atLevel(const char* popis, double qty, const char* level) {
    Line l = item(popis, qty);
    l.level = QString::fromUtf8(level);
    return l;
}

// A catalogue item whose VAT rate is entered as 0 after quantity and discount.
Line vatFree(const char* popis, double qty) {
    Line l = item(popis, qty);
    l.vat = 0;
    return l;
}

// A heading line with no quantity or prices.
Line heading(const char* text) {
    Line l;
    l.kind = Line::Heading;
    l.popis = QString::fromUtf8(text);
    return l;
}

// A free text line with no quantity or prices.
Line text(const char* t) {
    Line l;
    l.kind = Line::Text;
    l.popis = QString::fromUtf8(t);
    return l;
}

// An item not taken from the price list, priced from its own purchase and sale price.
Line freeItem(const char* popis, const char* mj, double qty, double nak, double prod, int zaok,
              bool nakladova = false) {
    Line l;
    l.kind = Line::Free;
    l.popis = QString::fromUtf8(popis);
    l.mj = QString::fromUtf8(mj);
    l.qty = qty;
    l.nak = nak;
    l.prod = prod;
    l.zaok = zaok;
    l.nakladova = nakladova;
    return l;
}

// One offer as entered: its header values and its lines in display order.
struct OfferDef {
    QDate issued;
    // Days added to the issue date for DatPlatnosti.
    int validDays;
    // Stored as IDStav; a value of 3 or more counts as settled and gets a DatVyrizeni.
    int state;
    int settledAfter; // days after issue, for the settled states
    // Must equal a customer name exactly, or findCustomer raises db::DbError.
    const char* customer;
    const char* popis;
    const char* templ; // empty: no template
    const char* zpPlatby;
    const char* doprava;
    // Non-null forces this level on the offer and stores it; null takes the address's level.
    const char* ownLevel; // null: the level comes from the address
    int nabZaok;
    bool locked;
    const char* note;
    // Must not be null, because fillOffers reads its first character; "" adds nothing.
    const char* extraPred; // a sentence of this offer after the template's opening
    // Between 3 and 20 lines, or fillOffers raises db::DbError.
    std::vector<Line> lines;
};

// Returns a fresh list on each call; its order gives the offer numbers, from 1 upward.
std::vector<OfferDef> offers() {
    // The company rounding setting is used by every offer except the Moravec Energo offer, which
    // stores 0.
    const int zaok = company::NabZaok;
    return {
        {QDate(2026, 1, 9),
         30,
         3,
         12,
         "Elektro Dušek a syn s.r.o.",
         "RD Pelhřimov – hrubá elektroinstalace",
         "STD",
         "převodem",
         "odběr u dodavatele",
         nullptr,
         zaok,
         true,
         "Objednáno telefonicky 21. 1., materiál vydán.",
         "Nabídka navazuje na naši schůzku na stavbě dne 7. 1. 2026.",
         {heading("Kabely a vodiče"), item("Kabel CYKY-J 3x1,5", 350), item("Kabel CYKY-J 3x2,5", 280),
          item("Kabel CYKY-J 5x2,5", 45), item("Kabel CYKY-J 5x6", 18),
          item("Vodič CY 6 zelenožlutý (drát)", 25), heading("Trubky a krabice"),
          item("Trubka ohebná 20 mm, šedá", 150), item("Krabice přístrojová KP 64/2", 90),
          item("Krabice odbočná KO 97/5 s víčkem", 14), heading("Rozvodnice a jištění"),
          item("Rozvodnice zapuštěná 3x12 mod., bílé dveře", 1), item("Jistič 1P B10 6 kA", 10),
          item("Jistič 1P B16 6 kA", 14), item("Jistič 3P B16 10 kA", 2),
          item("Proudový chránič 4P 40A/30mA typ A", 2), item("Svodič přepětí T1+T2, 3P+N", 1),
          text("Materiál připravíme k odběru do 3 pracovních dnů.")}},
        {QDate(2026, 1, 20),
         30,
         3,
         9,
         "Agro Habry a.s.",
         "Sklad Habry – výměna osvětlení",
         "VO",
         "převodem",
         "dodavatelem",
         nullptr,
         zaok,
         true,
         "",
         "",
         {item("Svítidlo lineární LED 120 cm, 36 W, IP65", 24, 5),
          item("LED reflektor 50 W, 4000 K, IP65", 6, 5), item("Pohybové čidlo PIR 180°, IP44", 6),
          item("Kabel CYKY-J 3x1,5", 120), item("Krabice rozbočovací IP54, 100x100 mm", 12),
          item("Montáž elektroinstalace – ostatní stavby", 16), item("Zapojení svítidla", 30),
          item("Doprava – dodávka do 3,5 t", 64)}},
        {QDate(2026, 1, 28),
         21,
         5,
         20,
         "Hotel Na Vyhlídce s.r.o.",
         "Rekonstrukce pokojů – 2. patro",
         "STD",
         "převodem",
         "dodavatelem",
         nullptr,
         zaok,
         false,
         "Zákazník zvolil levnější řadu přístrojů u konkurence.",
         "",
         {heading("Pokoje 201–208"), item("Spínač č. 1, Linea, antracit", 16),
          item("Přepínač č. 6, Linea, antracit", 8), item("Zásuvka dvojnásobná, Linea, antracit", 16),
          item("Zásuvka s USB A+C, Linea, antracit", 8), item("Rámeček jednonásobný, Linea, antracit", 24),
          item("Rámeček dvojnásobný, Linea, antracit", 8), heading("Koupelny"),
          item("Svítidlo stropní LED 18 W IP44, koupelnové", 8),
          item("Bodové svítidlo podhledové GU10, chrom", 32),
          item("LED žárovka GU10 5 W, 400 lm, teplá bílá", 32), item("Zapojení spínače nebo zásuvky", 56),
          item("Zapojení svítidla", 40)}},
        {QDate(2026, 2, 5),
         30,
         4,
         45,
         "Bytové družstvo Sázava",
         "Společné prostory – osvětlení chodeb",
         "STD",
         "převodem",
         "dodavatelem",
         nullptr,
         zaok,
         false,
         "Dvakrát urgováno, bez odpovědi.",
         "",
         {item("Svítidlo nástěnné LED 6 W, schodišťové", 18), item("Svítidlo nouzové LED, 3 h, 1 W", 8),
          item("Schodišťový automat 16 A", 2), item("Pohybové čidlo PIR 360°, stropní", 6),
          item("Kabel CYKY-J 3x1,5", 90), item("Lišta vkládací LV 24x22, 2 m", 40),
          item("Montáž elektroinstalace – ostatní stavby", 24), item("Vyhotovení kopie revizní zprávy", 1)}},
        {QDate(2026, 2, 16),
         14,
         3,
         6,
         "Fotovoltaika Jih s.r.o.",
         "FVE Tábor – kabeláž a ochrany",
         "VO",
         "převodem",
         "přepravní službou",
         nullptr,
         zaok,
         false,
         "",
         "",
         {item("Kabel CYKY-J 5x10", 120, 3), item("Kabel CYKY-J 5x6", 80, 3),
          item("Vodič CYA 16 zelenožlutý (lanko)", 60), item("Chránička korugovaná 50 mm, zemní", 150),
          item("Svodič přepětí T2, 3P+N", 4), item("Hlavní vypínač 3P 63 A", 2),
          item("Rozvodnice nástěnná 2x12 mod. IP65", 2), item("Jistič 3P C32 10 kA", 4),
          item("Přeprava kabelového bubnu", 1)}},
        {QDate(2026, 2, 25),
         30,
         6,
         3,
         "Moravec Energo s.r.o.",
         "Nářadí pro nové montéry",
         "",
         "hotově",
         "odběr u dodavatele",
         nullptr,
         0,
         false,
         "Zákazník objednávku zrušil, nákup nářadí odložen.",
         "",
         {item("Aku vrtačka 18 V, 2x aku 2,0 Ah, kufr", 2),
          item("Sada izolovaných šroubováků 1000 V, 7 ks", 3), item("Kleště kombinované izolované 180 mm", 3),
          item("Kleště odizolovací automatické", 3), item("Zkoušečka napětí dvoupólová 12–690 V", 3),
          item("Rukavice dielektrické do 1000 V, třída 0", 3), item("Pouzdro na nářadí, kožené", 3)}},
        {QDate(2026, 3, 4),
         30,
         2,
         0,
         "Pavel Kratochvíl – elektroinstalace",
         "RD Humpolec – kompletní elektroinstalace",
         "MONTAZ",
         "převodem",
         "dodavatelem",
         nullptr,
         zaok,
         false,
         "Korekce: doplnit venkovní zásuvky a osvětlení terasy.",
         "",
         {heading("Materiál"),
          item("Kabel CYKY-J 3x1,5", 420),
          item("Kabel CYKY-J 3x2,5", 310),
          item("Kabel CYKY-J 5x2,5", 40),
          item("Krabice přístrojová KP 64/2", 110),
          item("Spínač č. 1, Linea, bílý", 18),
          item("Zásuvka dvojnásobná, Linea, bílá", 28),
          item("Rámeček jednonásobný, Linea, bílý", 40),
          item("Zásuvka na povrch IP44 s víčkem, bílá", 4),
          item("LED reflektor 20 W s PIR čidlem", 2),
          item("Rozvodnice zapuštěná 2x12 mod., bílé dveře", 1),
          item("Jistič 1P B10 6 kA", 8),
          item("Jistič 1P B16 6 kA", 12),
          item("Proudový chránič 4P 40A/30mA typ A", 1),
          heading("Práce"),
          item("Montáž elektroinstalace – bytová výstavba", 86),
          item("Montáž rozvodnice vč. zapojení – byt. výstavba", 1),
          item("Výchozí revize elektroinstalace – rodinný dům", 1),
          freeItem("Zapůjčení lešení – 5 dní", "kpl", 1, 600, 900, 1),
          text("Stavební přípomoci nejsou součástí nabídky.")}},
        {QDate(2026, 3, 12),
         30,
         1,
         0,
         "Autoservis Polná s.r.o.",
         "Revize elektro – dílna a prodejna",
         "STD",
         "převodem",
         "vlastní",
         nullptr,
         zaok,
         false,
         "",
         "Revize provedeme za provozu, po dohodě i v sobotu.",
         {item("Revize elektrického ručního nářadí", 18, 10), item("Revize prodlužovacího přívodu", 12, 10),
          item("Měření zemního odporu", 1), item("Hodinová zúčtovací sazba – technik", 6),
          item("Vyhotovení kopie revizní zprávy", 2), item("Doprava – osobní vůz", 42)}},
        {QDate(2026, 3, 19),
         30,
         1,
         0,
         "TECHNOSERVIS Kutná Hora s.r.o.",
         "Areál Kutná Hora – venkovní osvětlení",
         "VO",
         "převodem",
         "dodavatelem",
         "PARTNER",
         zaok,
         false,
         "Dohodnuta partnerská cena, jednorázově.",
         "",
         {item("Sloupkové svítidlo 60 cm, E27, antracit", 12),
          item("LED žárovka E27 9 W, 806 lm, teplá bílá", 12), item("LED reflektor 100 W, 4000 K, IP65", 4),
          item("LED reflektor 30 W s PIR čidlem", 6), item("Soumrakový spínač IP44", 2),
          item("Kabel CYKY-J 5x2,5", 180), item("Chránička korugovaná 40 mm, zemní", 160),
          item("Krabice rozbočovací IP65, 150x110 mm", 8), item("Rozvodnice nástěnná 1x12 mod. IP65", 1)}},
        {QDate(2026, 3, 30),
         30,
         1,
         0,
         "Dřevostavby Čáslav s.r.o.",
         "Hromosvod – dřevostavba RD Čáslav",
         "MONTAZ",
         "převodem",
         "dodavatelem",
         nullptr,
         zaok,
         false,
         "",
         "",
         {heading("Materiál hromosvodu"), item("Uzemňovací drát FeZn 8 mm", 38.5),
          item("Zemnicí pásek FeZn 30x4 mm", 42), item("Svorka hromosvodová SS", 16),
          item("Svorka zkušební SZ", 4), item("Svorka spojovací SR pásek–drát", 8),
          item("Podpěra vedení na střešní krytinu", 28), item("Jímací tyč 1,5 m s podstavcem", 2),
          heading("Práce"), item("Montáž hromosvodu – rodinný dům", 1), item("Revize hromosvodu", 1),
          item("Doprava – dodávka do 3,5 t", 70)}},
        {QDate(2026, 4, 1),
         14,
         3,
         7,
         "ELEKTROMONT Žilina s.r.o.",
         "Dodávka jističů – Slovensko",
         "VO",
         "převodem",
         "přepravní službou",
         nullptr,
         zaok,
         false,
         "",
         "",
         {vatFree("Jistič 1P B16 6 kA", 60), vatFree("Jistič 1P C16 6 kA", 40),
          vatFree("Jistič 3P B25 10 kA", 12), vatFree("Proudový chránič 4P 40A/30mA typ A", 10),
          vatFree("Chránič s jističem 1P+N B16/30mA", 20),
          text("Dodání do jiného členského státu EU – bez DPH.")}},
        {QDate(2026, 4, 8),
         30,
         0,
         0,
         "Truhlářství Vondráček",
         "Kuchyně a obývák – LED osvětlení",
         "STD",
         "hotově",
         "odběr u dodavatele",
         nullptr,
         zaok,
         false,
         "Zákazník si pro materiál přijede sám.",
         "",
         {item("LED pásek 12 V, 9,6 W/m, teplá bílá", 14),
          item("Hliníkový profil nástěnný 2 m s difuzorem", 7),
          atLevel("Napájecí zdroj 12 V 60 W, IP20", 2, "AKCE"),
          item("Stmívač LED pásků s dálkovým ovladačem", 2),
          item("Svítidlo nábytkové LED 60 cm s vypínačem", 4),
          item("Konektor pro LED pásek 8 mm, bal. 10 ks", 2), item("Šňůra CYSY 2x0,75, bílá", 20)}},
        {QDate(2026, 4, 15),
         30,
         0,
         0,
         "Elektro Bláha Pardubice s.r.o.",
         "Rozvaděč pro výrobní halu",
         "VO",
         "převodem",
         "přepravní službou",
         nullptr,
         zaok,
         false,
         "",
         "",
         {item("Rozvodnice nástěnná 2x24 mod. IP40", 2), item("Jistič 3P C16 10 kA", 6),
          item("Jistič 3P C25 10 kA", 4), item("Jistič 1P C10 6 kA", 24),
          item("Proudový chránič 4P 63A/30mA typ A", 2), item("Stykač instalační 25 A, 2Z, 230 V", 6),
          item("Svorkovnice N/PE, 15 otvorů", 4), item("Propojovací lišta 3P, 12 mod.", 4),
          freeItem("Balné a manipulace", "kpl", 1, 0, 250, 1, true),
          text("Dodací lhůta stykačů je 5 pracovních dnů.")}},
    };
}

// Compares whole names; a name with no match stops the generation with db::DbError.
const Customer& findCustomer(const std::vector<Customer>& customers, const char* name) {
    for (const Customer& c : customers)
        if (c.nazev == QString::fromUtf8(name))
            return c;
    throw db::DbError(QStringLiteral("DEMO: adresa \"%1\" neexistuje").arg(QString::fromUtf8(name)));
}

// The price of a price-list item at a level, as the item dialog offers it:
// the basic price under the empty code, the levels of the item's price group
// under theirs.
struct LevelOffer {
    // Level code as applied; empty for the basic price.
    QString code;
    double net = 0;
    double gross = 0;
    // Whether the level's price is taken as including VAT, passed on to ApplyItemPriceLevel.
    bool sdph = false;
    // Rounding of the level, from the item for the basic price and from the level row otherwise.
    int zaok = 0;
};

// An empty code always succeeds with the item's basic prices, so it is the fallback priceLine
// uses.
std::optional<LevelOffer> levelOf(const Catalogue& catalogue, const CatalogueItem& item,
                                  const QString& code) {
    if (code.isEmpty())
        return LevelOffer{QString(), item.price.PrCenaBDPH, item.price.PrCenaSDPH, item.price.SDPH,
                          item.price.Zaok};
    // An item without a price group has no levels beyond the basic price.
    if (item.cenSkupina.isEmpty())
        return std::nullopt;
    // at() raises std::out_of_range if the item's group code has no entry in the catalogue map.
    const std::vector<pricing::PriceGroupLevel>& rows = catalogue.groupLevels.at(item.cenSkupina);
    // The pricing library takes level codes as std::string.
    const std::string c = code.toStdString();
    // pricing::LevelPrice computes the level's net and gross price from the group rows and the
    // item's own price; nothing computed means the level is missing.
    const std::optional<pricing::LevelPrices> prices = pricing::LevelPrice(rows, c, item.price);
    if (!prices)
        return std::nullopt;
    // VAT flag and rounding come from the group row whose code pricing::SameCode matches; with no
    // matching row the level counts as missing even though prices were computed.
    for (const pricing::PriceGroupLevel& row : rows)
        if (pricing::SameCode(row.Zkratka, c))
            return LevelOffer{code, prices->PrCenaBDPH, prices->PrCenaSDPH, row.SDPH, row.Zaok};
    return std::nullopt;
}

// A line ready to store: the entered line, its computed prices, the price-list item it came from
// (null for headings, texts and free items) and the level actually applied.
struct StoredLine {
    Line line;
    pricing::OfferItem price;
    const CatalogueItem* source = nullptr;
    QString level;
};

// Prices one line the way the item dialog would; basicRate is used only for free items.
StoredLine priceLine(const Catalogue& catalogue, const Line& line, const QString& offerLevel,
                     double basicRate) {
    StoredLine s;
    s.line = line;
    pricing::OfferItem& oi = s.price;
    switch (line.kind) {
    case Line::Heading:
        // Headings and texts keep quantity zero and set no prices.
        oi.Nadpisova = true;
        oi.PocetMJ = 0;
        return s;
    case Line::Text:
        oi.Textova = true;
        oi.PocetMJ = 0;
        return s;
    // A free item is stored with SDPH off and the offer's basic rate; for the scaffolding line of
    // the Kratochvíl offer, purchase 600, sale 900 and rounding 1 are set and RecalculateItem
    // derives the rest from the sale price.
    case Line::Free:
        oi.NakCena = line.nak;
        oi.ProdCena = line.prod;
        oi.SDPH = false;
        oi.SazbaDPH = basicRate;
        oi.Zaok = line.zaok;
        oi.PocetMJ = line.qty;
        oi.Sleva = line.sleva;
        pricing::RecalculateItem(oi, pricing::ItemCalcMode::FromSalePrice);
        return s;
    case Line::Item:
        break;
    }
    // The item must exist by its exact description; its address keeps pointing into the catalogue,
    // which outlives the stored lines.
    const CatalogueItem& item = catalogue.byPopis(line.popis);
    s.source = &item;
    // The "*" marker means the offer's own level; any other value, even empty, is a fixed level.
    const bool explicitLevel = line.level != QLatin1String("*");
    const QString wanted = explicitLevel ? line.level : offerLevel;
    std::optional<LevelOffer> level = levelOf(catalogue, item, wanted);
    // When the offer's level is absent the basic price is used, so an address level such as MO
    // falls back quietly on items that lack it.
    if (!level) {
        if (explicitLevel)
            throw db::DbError(QStringLiteral("DEMO: položka \"%1\" nemá hladinu %2").arg(line.popis, wanted));
        // The offer's level does not exist on this item: the dialog keeps the basic price.
        level = levelOf(catalogue, item, QString());
    }
    // Empty when the basic price was used; stored as the line's CenHladina.
    s.level = level->code;
    oi.NakCena = item.price.NakCena;
    oi.SazbaDPH = item.price.SazbaDPH;
    // The level prices go in first, then quantity, discount and VAT rate are entered one by one,
    // in the order the dialog takes them.
    pricing::ApplyItemPriceLevel(oi, level->net, level->gross, level->sdph, level->zaok);
    pricing::EnterItemValue(oi, pricing::ItemField::PocetMJ, line.qty);
    // A zero discount is not entered at all.
    if (line.sleva != 0)
        pricing::EnterItemValue(oi, pricing::ItemField::Sleva, line.sleva);
    // The default -1 keeps the item's rate; vatFree lines enter 0, as for the Slovak offer.
    if (line.vat >= 0)
        pricing::EnterItemValue(oi, pricing::ItemField::SazbaDPH, line.vat);
    return s;
}

// Writes one NabPolozky row for a priced line; catalogue fields come from the source item or stay
// empty, and card, sheet and group keys are 0 without one.
void insertLine(db::Connection& c, qint64 offerId, int poradi, const StoredLine& s) {
    const pricing::OfferItem& p = s.price;
    const CatalogueItem* src = s.source;
    // Only item and free lines may carry the cost flag.
    const bool priced = s.line.kind == Line::Item || s.line.kind == Line::Free;
    insertRow(c, "NabPolozky",
              {{"Popis", s.line.popis},
               {"Katalog", src ? src->katalog : QString()},
               {"BarCode", src ? src->barCode : QString()},
               {"Poznamka", src ? src->poznamka : QString()},
               {"Zaok", p.Zaok},
               {"CisloKarty", src ? src->id : 0},
               {"CisloSkladu", src ? src->sheetId : 0},
               {"CisloSkup", src ? src->groupId : 0},
               {"ProdCena", p.ProdCena},
               {"SDPH", p.SDPH},
               {"SazbaDPH", p.SazbaDPH},
               {"Sleva", p.Sleva},
               {"NakCena", p.NakCena},
               {"PocetMJ", p.PocetMJ},
               {"MJ", src ? src->unit : s.line.mj},
               {"PCSDPHMJ", p.PCSDPHMJ},
               {"PCBDPHMJ", p.PCBDPHMJ},
               {"PCSDPHPOL", p.PCSDPHPOL},
               {"PCBDPHPOL", p.PCBDPHPOL},
               {"ZiskMJ", p.ZiskMJ},
               {"ZiskPol", p.ZiskPol},
               {"ProdCenaPo", p.ProdCenaPo},
               {"VyseDPHMJ", p.VyseDPHMJ},
               {"VyseDPHPol", p.VyseDPHPol},
               {"Poradi", poradi},
               {"Nakladova", priced && s.line.nakladova},
               {"PLU", src ? src->plu : QString()},
               {"Zkratka", src ? src->zkratka : QString()},
               {"Marze", p.Marze},
               {"CenHladina", s.level},
               {"Rabat", p.Rabat},
               {"CisloNab", offerId},
               // A cost item is locked against bulk price changes as well.
               {"IgnorHr", priced && s.line.nakladova},
               {"Identif", src ? src->identif : QString()},
               {"Nadpisova", p.Nadpisova},
               {"Textova", p.Textova}});
}

} // namespace

// One NabSablony row per template; both text parts are written as RTF documents.
void fillTemplates(db::Connection& c) {
    for (const TemplateDef& t : templates()) {
        insertRow(c, "NabSablony",
                  {{"Zkratka", t.code},
                   {"Nazev", t.nazev},
                   {"TextPred", rtfDocument(t.pred)},
                   {"TextZa", rtfDocument(t.za)},
                   {"Nadpis", t.nadpis}});
    }
}

// Inserts each offer with its lines and returns the next free number; offer numbers start at 1 and
// follow the list order.
int fillOffers(db::Connection& c, const Catalogue& catalogue, const std::vector<Customer>& customers) {
    int number = 0;
    for (const OfferDef& def : offers()) {
        // Incremented before use, so the first offer gets number 1, which by the declared rule of
        // documentNumber becomes NB00001.
        ++number;
        const Customer& cu = findCustomer(customers, def.customer);
        // With an own level, as for TECHNOSERVIS at PARTNER instead of its address's VO,
        // CenHladAdr is false and the code is stored; otherwise the stored code stays empty.
        const bool fromAddress = def.ownLevel == nullptr;
        const QString ownLevel = fromAddress ? QString() : QString::fromUtf8(def.ownLevel);
        const QString level = fromAddress ? cu.cenHladina : ownLevel;

        // Rates come from the company constants; only NabZaok can differ per offer.
        pricing::OfferRates rates;
        rates.SazDPHZakl = company::ZakladniSazba;
        rates.SazDPHSniz = company::SnizenaSazba;
        rates.NabZaok = def.nabZaok;

        // Offers with fewer than 3 or more than 20 lines stop the generation.
        if (def.lines.size() < 3 || def.lines.size() > 20)
            throw db::DbError(
                QStringLiteral("DEMO: nabídka %1 má %2 položek").arg(number).arg(def.lines.size()));
        std::vector<StoredLine> lines;
        std::vector<pricing::OfferItem> prices;
        for (const Line& line : def.lines) {
            // Lines are priced in order, and each computed price is also collected for the totals.
            lines.push_back(priceLine(catalogue, line, level, rates.SazDPHZakl));
            prices.push_back(lines.back().price);
        }
        // Totals are computed over every line, headings and texts included, with the offer's
        // rates.
        const pricing::DocumentTotals totals = pricing::RecalculateTotals(prices, rates);

        // An empty template code finds none: the heading becomes "Nabídka" and only extraPred, if
        // given, fills TextPred.
        const TemplateDef* templ = findTemplate(QString::fromUtf8(def.templ));
        std::vector<RtfParagraph> pred = templ ? templ->pred : std::vector<RtfParagraph>{};
        std::vector<RtfParagraph> za = templ ? templ->za : std::vector<RtfParagraph>{};
        // The offer's own sentence follows the template's opening paragraphs; with neither,
        // TextPred is stored as an empty string.
        if (*def.extraPred)
            pred.push_back({QString::fromUtf8(def.extraPred)});

        // States 3 and above get a DatVyrizeni settledAfter days after issue; lower states store a
        // null date.
        const bool settled = def.state >= 3;
        db::Params header{{"Doklad", documentNumber(number)},
                          {"Popis", QString::fromUtf8(def.popis)},
                          {"ZpPlatby", QString::fromUtf8(def.zpPlatby)},
                          {"Doprava", QString::fromUtf8(def.doprava)},
                          {"DatVystaveni", def.issued},
                          {"DatVyrizeni", settled ? def.issued.addDays(def.settledAfter) : QDate()},
                          {"DatPlatnosti", def.issued.addDays(def.validDays)},
                          {"AdrCislo", cu.id},
                          {"AdrNazev", cu.nazev},
                          {"AdrUlice", cu.ulice},
                          {"AdrPsc", cu.psc},
                          {"AdrMisto", cu.misto},
                          {"AdrICO", cu.ico},
                          {"AdrDIC", cu.dic},
                          {"Nadpis", templ ? templ->nadpis : QStringLiteral("Nabídka")},
                          {"TextPred", pred.empty() ? QString() : rtfDocument(pred)},
                          {"TextZa", za.empty() ? QString() : rtfDocument(za)},
                          {"Poznamka", QString::fromUtf8(def.note)},
                          {"AdrKontakt", cu.kontakt},
                          {"IDStav", def.state},
                          {"SazDPHZakl", rates.SazDPHZakl},
                          {"SazDPHSniz", rates.SazDPHSniz},
                          {"NabZaok", rates.NabZaok},
                          {"Celkem", totals.curCelkemZaDokladSDPH},
                          {"CelkemBDPH", totals.curCelkemZaDokladBDPH},
                          {"Zisk", totals.curZiskCelkem},
                          {"CelkemNC", totals.curNCBDPHCelkem},
                          {"CenHladAdr", fromAddress},
                          {"CenHladina", ownLevel},
                          // The shipped shared database has no users: everything is done as user 0.
                          {"VytvorID", 0},
                          {"UpravID", 0},
                          {"Vytvoril", QString()},
                          {"Zamek", def.locked}};
        // The header goes in first, because the lines need its key in CisloNab.
        const qint64 offerId = insertRow(c, "Nabidky", header);
        int poradi = 0;
        // Poradi runs from 1 in the order the lines were defined.
        for (const StoredLine& s : lines)
            insertLine(c, offerId, ++poradi, s);
    }
    // With 13 offers this returns 14, the number stored in the series row.
    return number + 1;
}

} // namespace orv::demo
