/*
 * Fills the in-memory tables for three prints (one offer, the offer list and the address list)
 * from database results and program settings. Each set of tables is wrapped in a DataSet builder
 * named "ReportDataset" with no relations. Every table is declared first with addFields. Values
 * are then either set by name, which throws on an undeclared name, or appended as whole rows whose
 * values must follow the declared field order exactly. Money sums go through Units, so totals stay
 * in whole 1/10000 units. Purchase price, profit, margin and rabat are written as 0 unless the
 * user holds the purchase price right.
 */
#include "printing/PrintTables.h"

#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/Users.h"
#include "core/db/Query.h"
#include "pricelist/Identifiers.h"
#include "pricelist/ItemPicture.h"
#include "pricing/DocumentTotals.h"
#include "pricing/Rounding.h"

#include <cmath>

namespace orv::printing {

namespace {

using T = FieldType;

// One field declaration taken from the lists below, with C strings for the name and the caption.
struct FieldSpec {
    const char* name;
    FieldType type;
    int size;
    const char* caption; // UTF-8; empty: the name is the caption
};

// Declares fields in the order given, which becomes the order every positional row must follow.
// Memo fields get size 0 whatever size is given. Names are read as Latin-1 and captions as UTF-8,
// since the captions hold Czech letters.
void addFields(MemTable& table, std::initializer_list<FieldSpec> specs) {
    for (const FieldSpec& s : specs)
        table.addField(QString::fromLatin1(s.name), s.type, s.type == T::Memo ? 0 : s.size,
                       QString::fromUtf8(s.caption));
}

// Sums kept in whole units of 1/10000, so that adding many amounts never
// drifts from the totals the offer shows.
class Units {
public:
    // Each amount is rounded to 1/10000 before it is added. Adding 0.1 and then 0.2 adds 1000 and
    // 2000 units, giving exactly 3000, which reads back as 0.3.
    void add(double value) { m_units += std::llround(value * 10000.0); }
    double value() const { return static_cast<double>(m_units) / 10000.0; }

private:
    long long m_units = 0;
};

// Rounds a long double result to four decimal places: 12.345678 becomes 123456.78 units, rounds to
// 123457, and gives 12.3457.
double roundedToUnits(long double value) {
    return static_cast<double>(std::llround(value * 10000.0L)) / 10000.0;
}

// A null field, or one whose date-time is not valid, gives an empty text. Otherwise the result is
// day.month.year with a two-digit day and month.
QString dateText(const db::Field& f) {
    if (f.isNull())
        return {};
    const QDateTime dt = f.toDateTime();
    return dt.isValid() ? dt.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool purchaseRight(const Session& session) {
    return session.currentUser.has(Right::PurchasePrices);
}

} // namespace

// ----- One offer -----

OfferTables BuildOfferTables(Session& session, const ProgramSettings& settings, qint64 offerId) {
    // The three tables are created empty here, and their fields are declared below.
    OfferTables out{MemTable(QStringLiteral("mtHlavickaNab")), MemTable(QStringLiteral("mtPolozkyNab")),
                    MemTable(QStringLiteral("mtRozpisIdentif"))};
    const bool right = purchaseRight(session);

    MemTable& h = out.header;
    addFields(h, {{"Doklad", T::Text, 10, "Číslo nabídky"},
                  {"Popis", T::Text, 50, "Popis nabídky"},
                  {"ZpPlatby", T::Text, 20, "Způsob platby"},
                  {"Doprava", T::Text, 20, ""},
                  {"DatVystaveni", T::Text, 10, "Datum vystavení"},
                  {"DatVyrizeni", T::Text, 10, "Datum vyřízení"},
                  {"DatPlatnosti", T::Text, 10, "Datum platnosti"},
                  {"AdrNazev", T::Text, 50, "Odběratel - název"},
                  {"AdrUlice", T::Text, 30, "Odběratel - ulice"},
                  {"AdrPsc", T::Text, 10, "Odběratel - PSČ"},
                  {"AdrMisto", T::Text, 40, "Odběratel - místo"},
                  {"AdrICO", T::Text, 10, "Odběratel - IČO"},
                  {"AdrDIC", T::Text, 20, "Odběratel - DIČ"},
                  {"Nadpis", T::Text, 50, "Nadpis dokladu"},
                  {"TextPred", T::Memo, 0, "Text před položkami"},
                  {"TextZa", T::Memo, 0, "Text za položkami"},
                  {"Poznamka", T::Memo, 0, "Poznámka"},
                  {"AdrKontakt", T::Text, 85, "Odběratel - kontakt. osoba"},
                  {"Celkem", T::Float, 0, "Cena celkem s DPH"},
                  {"DodNazev", T::Text, 50, "Dodavatel - Název"},
                  {"DodUlice", T::Text, 30, "Dodavatel - ulice"},
                  {"DodPSC", T::Text, 10, "Dodavatel - PSČ"},
                  {"DodMisto", T::Text, 40, "Dodavatel - Místo"},
                  {"DodICO", T::Text, 10, "Dodavatel - IČO"},
                  {"DodDIC", T::Text, 20, "Dodavatel - DIČ"},
                  {"DodTel", T::Text, 40, "Dodavatel - Telefon"},
                  {"DodFax", T::Text, 40, "Dodavatel - Fax"},
                  {"DodMobil", T::Text, 40, "Dodavatel - Mobil"},
                  {"DodEmail", T::Text, 50, "Dodavatel - Email"},
                  {"DodWWW", T::Text, 50, "Dodavatel - WWW"},
                  {"CelkemBDPH", T::Float, 0, "Cena celkem bez DPH"},
                  {"DodStat", T::Text, 20, "Dodavatel - Stát"}});
    // The Logo field exists only when the settings hold a logo, so it sits between DodStat and
    // CelkemNC only in that case. The header row is filled by name, so the shift in later field
    // positions does not matter.
    const bool hasLogo = !settings.logo.isEmpty();
    if (hasLogo)
        addFields(h, {{"Logo", T::Picture, 0, "Dodavatel - Logo"}});
    addFields(h, {{"CelkemNC", T::Float, 0, "Nák. cena celkem"},
                  {"Zisk", T::Float, 0, "Zisk celkem"},
                  {"Vytvoril", T::Text, 50, "Vytvořil"},
                  {"Uzivatel", T::Text, 50, "Přihlášený uživatel"},
                  {"AdrStat", T::Text, 20, "Odběratel - stát"},
                  {"AdrTelefon", T::Text, 30, "Odběratel - telefon"},
                  {"AdrFax", T::Text, 30, "Odběratel - fax"},
                  {"AdrEmail", T::Text, 50, "Odběratel - e-mail"},
                  {"AdrWWW", T::Text, 50, "Odběratel - www"},
                  {"AdrPoznamka", T::Memo, 0, "Odběratel - poznámka"},
                  {"AdrEANKod", T::Text, 20, "Odběratel - EAN kód"},
                  {"AdrZprava", T::Text, 255, "Odběratel - zpráva"},
                  {"ZaklSazbaDPH", T::Float, 0, "Základní sazba DPH"},
                  {"SnizSazbaDPH", T::Float, 0, "Snížená sazba DPH"},
                  {"ZakladDPHNula", T::Float, 0, "Základ DPH v nulové sazbě"},
                  {"ZakladDPHSniz", T::Float, 0, "Základ DPH ve snížené sazbě"},
                  {"ZakladDPHZakl", T::Float, 0, "Základ DPH v základní sazbě"},
                  {"DPHSniz", T::Float, 0, "DPH celk. ve snížené sazbě"},
                  {"DPHZakl", T::Float, 0, "DPH celk. v základní sazbě"},
                  {"CelkemSDPHSniz", T::Float, 0, "S DPH celk. ve snížené sazbě"},
                  {"CelkemSDPHZakl", T::Float, 0, "S DPH celk. v základní sazbě"},
                  {"Zaokrouhleno", T::Float, 0, "Zaokrouhleno s DPH"},
                  {"Mena", T::Text, 4, "Měna"},
                  {"KontaktVytvoril", T::Text, 255, "Vytvořil (kontakt)"},
                  {"CelkemVyseSlevyBDPH", T::Float, 0, "Celkem výše slevy bez DPH"},
                  {"CelkemVyseSlevySDPH", T::Float, 0, "Celkem výše slevy s DPH"}});

    MemTable& it = out.items;
    addFields(it, {{"Popis", T::Text, 50, "Popis položky"},
                   {"Poradi", T::Integer, 0, "Pořadí tisku"},
                   {"Katalog", T::Text, 20, ""},
                   {"BarCode", T::Text, 20, "Čárový kód"},
                   {"Poznamka", T::Memo, 0, "Poznámka"},
                   {"SazbaDPH", T::Float, 0, "Sazba DPH"},
                   {"Sleva", T::Float, 0, "Sleva v %"},
                   {"NakCena", T::Float, 0, "Nák. cena za mj"},
                   {"PocetMJ", T::Float, 0, "Počet m.j."},
                   {"MJ", T::Text, 10, "Text m.j."},
                   {"PCSDPHMJ", T::Float, 0, "Prod. s DPH za m.j."},
                   {"PCBDPHMJ", T::Float, 0, "Prod. bez DPH za m.j."},
                   {"PCSDPHPOL", T::Float, 0, "Prod. s DPH za pol."},
                   {"PCBDPHPOL", T::Float, 0, "Prod. bez DPH za pol."},
                   {"ZiskMJ", T::Float, 0, "Zisk za m.j."},
                   {"ZiskPol", T::Float, 0, "Zisk za pol."},
                   {"VyseDPHMJ", T::Float, 0, "Výše DPH za m.j."},
                   {"VyseDPHPol", T::Float, 0, "Výše DPH za pol."},
                   {"PLU", T::Text, 6, ""},
                   {"Zkratka", T::Text, 20, ""},
                   {"ProdCena", T::Float, 0, "Prodejní cena"},
                   {"NakCenaPol", T::Float, 0, "Nák. cena za pol."},
                   {"Marze", T::Float, 0, "Marže"},
                   {"Rabat", T::Float, 0, ""},
                   {"IDKarty", T::Integer, 0, "ID karty"},
                   {"IDListu", T::Integer, 0, "ID listu"},
                   {"IDSkupiny", T::Integer, 0, "ID skupiny"},
                   {"CenHladina", T::Text, 10, "Cenová hladina"},
                   {"Identif", T::Text, 255, ""},
                   {"Obrazek", T::Text, 255, ""},
                   {"Mena", T::Text, 4, "Měna"},
                   {"Nadpisova", T::Boolean, 0, ""},
                   {"Textova", T::Boolean, 0, ""},
                   {"VyseSlBDPHCelk", T::Float, 0, "Výše slevy bez DPH za položku"},
                   {"VyseSlSDPHCelk", T::Float, 0, "Výše slevy s DPH za položku"}});

    addFields(out.identifiers, {{"ZkrIdent", T::Text, 10, "Zkratka identifikátoru"},
                                {"PopisIdent", T::Text, 50, "Popis identifikátoru"},
                                {"NakCena", T::Float, 0, "Nákupní cena identif."},
                                {"ProdBDPH", T::Float, 0, "Prod. bez DPH identif."},
                                {"ProdSDPH", T::Float, 0, "Prod. s DPH identif."},
                                {"Zisk", T::Float, 0, "Zisk identif."},
                                {"Nepouzivat", T::Boolean, 0, ""}});

    const db::ResultSet offer =
        session.agenda.select(QStringLiteral("SELECT * FROM Nabidky WHERE ID = ") + QString::number(offerId));
    // An unknown offer gives the three tables with their fields declared and no rows.
    if (offer.rowCount == 0)
        return out;
    // Reads a column of the offer's first row by name.
    const auto of = [&offer](const char* name) {
        return offer.at(0, offer.indexOf(QString::fromLatin1(name)));
    };

    const double basicRate = of("SazDPHZakl").toDouble();
    const double reducedRate = of("SazDPHSniz").toDouble();
    // The two rates steer each item's VAT bucket choice below.
    pricing::OfferRates rates;
    rates.SazDPHZakl = basicRate;
    rates.SazDPHSniz = reducedRate;
    const QString currency = settings.currencySymbol;

    // The header has exactly one row. Every set below writes into it, and set throws on any name
    // not declared above.
    const int r = h.appendRow();
    // These offer columns share their names with header fields and are copied as text.
    for (const char* name :
         {"Doklad", "Popis", "ZpPlatby", "Doprava", "AdrNazev", "AdrUlice", "AdrPsc", "AdrMisto", "AdrICO",
          "AdrDIC", "Nadpis", "TextPred", "TextZa", "Poznamka", "AdrKontakt", "Vytvoril"})
        h.set(r, QString::fromLatin1(name), of(name).toString());
    h.set(r, QStringLiteral("DatVystaveni"), dateText(of("DatVystaveni")));
    h.set(r, QStringLiteral("DatVyrizeni"), dateText(of("DatVyrizeni")));
    h.set(r, QStringLiteral("DatPlatnosti"), dateText(of("DatPlatnosti")));
    const double celkem = of("Celkem").toDouble();
    h.set(r, QStringLiteral("Celkem"), celkem);
    h.set(r, QStringLiteral("CelkemBDPH"), of("CelkemBDPH").toDouble());
    h.set(r, QStringLiteral("DodNazev"), settings.companyName);
    h.set(r, QStringLiteral("DodUlice"), settings.companyStreet);
    h.set(r, QStringLiteral("DodPSC"), settings.companyPostCode);
    h.set(r, QStringLiteral("DodMisto"), settings.companyPlace);
    h.set(r, QStringLiteral("DodICO"), settings.companyIco);
    h.set(r, QStringLiteral("DodDIC"), settings.companyDic);
    h.set(r, QStringLiteral("DodTel"), settings.companyPhone);
    h.set(r, QStringLiteral("DodFax"), settings.companyFax);
    h.set(r, QStringLiteral("DodMobil"), settings.companyMobile);
    h.set(r, QStringLiteral("DodEmail"), settings.companyEmail);
    h.set(r, QStringLiteral("DodWWW"), settings.companyWeb);
    h.set(r, QStringLiteral("DodStat"), settings.companyCountry);
    if (hasLogo)
        h.set(r, QStringLiteral("Logo"), settings.logo);
    // Without the purchase right, the purchase total and the profit are written as 0.
    h.set(r, QStringLiteral("CelkemNC"), right ? of("CelkemNC").toDouble() : 0.0);
    h.set(r, QStringLiteral("Zisk"), right ? of("Zisk").toDouble() : 0.0);
    h.set(r, QStringLiteral("Uzivatel"), session.currentUser.jmeno);
    h.set(r, QStringLiteral("ZaklSazbaDPH"), basicRate);
    h.set(r, QStringLiteral("SnizSazbaDPH"), reducedRate);
    h.set(r, QStringLiteral("Mena"), currency);
    h.set(r, QStringLiteral("KontaktVytvoril"), ContactLine(session, of("VytvorID").toInt()));

    // The customer's details come from the address book through the offer's address number. When
    // that address is missing, each of these fields gets an empty text.
    const db::ResultSet address = session.agenda.select(QStringLiteral("SELECT * FROM Adresar WHERE ID = ") +
                                                        QString::number(of("AdrCislo").toInt()));
    for (const auto& [field, column] : {std::pair{"AdrStat", "Stat"},
                                        {"AdrTelefon", "Telefon"},
                                        {"AdrFax", "Fax"},
                                        {"AdrEmail", "Email"},
                                        {"AdrWWW", "WWW"},
                                        {"AdrPoznamka", "Poznamka"},
                                        {"AdrEANKod", "EANKod"},
                                        {"AdrZprava", "Zprava"}})
        h.set(r, QString::fromLatin1(field),
              address.rowCount ? address.at(0, address.indexOf(QString::fromLatin1(column))).toString()
                               : QString());

    const db::ResultSet rows =
        session.agenda.select(QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = ") +
                              QString::number(offerId) + QStringLiteral(" ORDER BY Poradi"));
    // Column indexes are looked up once, outside the item loop.
    const auto col = [&rows](const char* name) { return rows.indexOf(QString::fromLatin1(name)); };
    const int cPopis = col("Popis"), cPoradi = col("Poradi"), cKatalog = col("Katalog"),
              cBarCode = col("BarCode"), cPozn = col("Poznamka"), cSazba = col("SazbaDPH"),
              cSleva = col("Sleva"), cNak = col("NakCena"), cPocet = col("PocetMJ"), cMJ = col("MJ"),
              cPCSMJ = col("PCSDPHMJ"), cPCBMJ = col("PCBDPHMJ"), cPCSPol = col("PCSDPHPOL"),
              cPCBPol = col("PCBDPHPOL"), cZiskMJ = col("ZiskMJ"), cZiskPol = col("ZiskPol"),
              cDphMJ = col("VyseDPHMJ"), cDphPol = col("VyseDPHPol"), cPLU = col("PLU"),
              cZkratka = col("Zkratka"), cProd = col("ProdCena"), cMarze = col("Marze"),
              cRabat = col("Rabat"), cKarta = col("CisloKarty"), cSklad = col("CisloSkladu"),
              cSkup = col("CisloSkup"), cHlad = col("CenHladina"), cIdentif = col("Identif"),
              cNadp = col("Nadpisova"), cText = col("Textova"), cNaklad = col("Nakladova"),
              cSDPH = col("SDPH");

    // Item pictures come from the price list's picture store.
    QHash<qint64, QString> pictures;
    // Pictures are looked up only when printing with pictures is on and a picture folder is set.
    // Otherwise no card is added to pictures, and every item's Obrazek stays empty.
    if (settings.picturesWhenPrinting && !settings.pictureFolder.isEmpty()) {
        for (int i = 0; i < rows.rowCount; ++i) {
            const qint64 card = rows.at(i, cKarta).toInt();
            // Each card is looked up only once. Items without a card and rows marked Nakladova are
            // skipped.
            if (card == 0 || pictures.contains(card) || rows.at(i, cNaklad).toBool())
                continue;
            const db::ResultSet item = session.agenda.select(
                QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") + QString::number(card));
            // A missing stock item passes an empty file name to PicturePath.
            const QString file =
                item.rowCount ? item.at(0, item.indexOf(QStringLiteral("Obrazek"))).toString() : QString();
            // Found in any letter case; a stored name that would leave the store gives no picture.
            pictures.insert(card, pricelist::PicturePath(settings.pictureFolder, file));
        }
    }

    // The recapitulation per VAT rate and the two discount totals, all kept in Units.
    Units zakladNula, zakladSniz, zakladZakl, dphSniz, dphZakl, sdphSniz, sdphZakl, slevaB, slevaS;
    std::vector<pricelist::BreakdownItem> breakdown;
    it.reserve(rows.rowCount);
    for (int i = 0; i < rows.rowCount; ++i) {
        const double rate = rows.at(i, cSazba).toDouble();
        const double pcb = rows.at(i, cPCBPol).toDouble();
        const double pcs = rows.at(i, cPCSPol).toDouble();
        const double dph = rows.at(i, cDphPol).toDouble();
        // The recapitulation buckets the offer's own totals use, so the print never counts an
        // item twice where the offer counted it once (equal rates, a rate of 0).
        switch (pricing::ItemVatBucket(rate, rows.at(i, cNadp).toBool(), rows.at(i, cText).toBool(), rates)) {
        // In the basic rate, the base, the VAT and the gross amount are all added.
        case pricing::VatBucket::Basic:
            zakladZakl.add(pcb);
            dphZakl.add(dph);
            sdphZakl.add(pcs);
            break;
        case pricing::VatBucket::Reduced:
            zakladSniz.add(pcb);
            dphSniz.add(dph);
            sdphSniz.add(pcs);
            break;
        // The zero-rate bucket adds only to the base, since it has no VAT or gross sum of its own.
        case pricing::VatBucket::Zero:
            zakladNula.add(pcb);
            break;
        // Items in no bucket add nothing to the recapitulation but still reach the breakdown
        // below.
        case pricing::VatBucket::None:
            break;
        }
        // Every item goes into the identifier breakdown, including Nakladova rows, which are left
        // out of the item table right after.
        breakdown.push_back({rows.at(i, cIdentif).toString(), pcb, pcs, rows.at(i, cNak).toDouble(),
                             rows.at(i, cPocet).toDouble(), rows.at(i, cZiskPol).toDouble()});
        // Rows marked Nakladova are not printed as items and add nothing to the discount totals.
        if (rows.at(i, cNaklad).toBool())
            continue;

        const double pocet = rows.at(i, cPocet).toDouble();
        const double prod = rows.at(i, cProd).toDouble();
        const bool sdph = rows.at(i, cSDPH).toBool();
        // The price before discount: count times the unit sale price, kept in long double, passed
        // through ConvertVat for the part without VAT, and rounded to four places.
        const double fullB = roundedToUnits(
            pricing::ConvertVat(sdph, pricing::VatPart::Net, rate, static_cast<long double>(pocet) * prod));
        const double fullS = roundedToUnits(
            pricing::ConvertVat(sdph, pricing::VatPart::Gross, rate, static_cast<long double>(pocet) * prod));
        // The discount is the full price less the item's price: if the full price without VAT is
        // 200 and the item's is 180, slB is 20. Each discount is rounded before it is added to the
        // totals.
        const double slB = roundedToUnits(static_cast<long double>(fullB) - pcb);
        const double slS = roundedToUnits(static_cast<long double>(fullS) - pcs);
        slevaB.add(slB);
        slevaS.add(slS);

        const qint64 card = rows.at(i, cKarta).toInt();
        const double nak = right ? rows.at(i, cNak).toDouble() : 0.0;
        // Beside the sale price, margin and rabat give the purchase price away.
        const double marze = right ? rows.at(i, cMarze).toDouble() : 0.0;
        // Without the purchase right, margin and rabat are written as 0, like the purchase price.
        const double rabat = right ? rows.at(i, cRabat).toDouble() : 0.0;
        // The values follow exactly the order of the 35 item fields declared above, so adding or
        // moving a field there needs the same change here. CisloSkladu and CisloSkup fill IDListu
        // and IDSkupiny, and Obrazek gets the picture path found above.
        it.appendRow({rows.at(i, cPopis).toString(),
                      rows.at(i, cPoradi).toInt(),
                      rows.at(i, cKatalog).toString(),
                      rows.at(i, cBarCode).toString(),
                      rows.at(i, cPozn).toString(),
                      rate,
                      rows.at(i, cSleva).toDouble(),
                      nak,
                      pocet,
                      rows.at(i, cMJ).toString(),
                      rows.at(i, cPCSMJ).toDouble(),
                      rows.at(i, cPCBMJ).toDouble(),
                      pcs,
                      pcb,
                      right ? rows.at(i, cZiskMJ).toDouble() : 0.0,
                      right ? rows.at(i, cZiskPol).toDouble() : 0.0,
                      rows.at(i, cDphMJ).toDouble(),
                      dph,
                      rows.at(i, cPLU).toString(),
                      rows.at(i, cZkratka).toString(),
                      prod,
                      right ? static_cast<double>(static_cast<long double>(nak) * pocet) : 0.0,
                      marze,
                      rabat,
                      card,
                      rows.at(i, cSklad).toInt(),
                      rows.at(i, cSkup).toInt(),
                      rows.at(i, cHlad).toString(),
                      rows.at(i, cIdentif).toString(),
                      card != 0 ? pictures.value(card) : QString(),
                      currency,
                      rows.at(i, cNadp).toBool(),
                      rows.at(i, cText).toBool(),
                      slB,
                      slS});
    }

    // The recapitulation is written into the header row only after every item has been summed.
    h.set(r, QStringLiteral("ZakladDPHNula"), zakladNula.value());
    h.set(r, QStringLiteral("ZakladDPHSniz"), zakladSniz.value());
    h.set(r, QStringLiteral("ZakladDPHZakl"), zakladZakl.value());
    h.set(r, QStringLiteral("DPHSniz"), dphSniz.value());
    h.set(r, QStringLiteral("DPHZakl"), dphZakl.value());
    h.set(r, QStringLiteral("CelkemSDPHSniz"), sdphSniz.value());
    h.set(r, QStringLiteral("CelkemSDPHZakl"), sdphZakl.value());
    // The rounding the offer's total holds on top of the sums per rate.
    const double zaokrouhleno =
        static_cast<double>(std::llround(celkem * 10000.0) - std::llround(sdphZakl.value() * 10000.0) -
                            std::llround(sdphSniz.value() * 10000.0) -
                            std::llround(zakladNula.value() * 10000.0)) /
        10000.0;
    h.set(r, QStringLiteral("Zaokrouhleno"), zaokrouhleno);
    h.set(r, QStringLiteral("CelkemVyseSlevyBDPH"), slevaB.value());
    h.set(r, QStringLiteral("CelkemVyseSlevySDPH"), slevaS.value());

    // The breakdown is computed from every item and the right. Only the rows ShownBreakdownRows
    // keeps are appended, with values in the order of the 7 declared fields.
    for (const pricelist::BreakdownRow& b :
         pricelist::ShownBreakdownRows(pricelist::IdentifierBreakdown(session.agenda, breakdown, right)))
        out.identifiers.appendRow(
            {b.zkrIdent, b.popisIdent, b.nakCena, b.prodBDPH, b.prodSDPH, b.zisk, b.nepouzivat});
    return out;
}

// Adds the header, the items and the identifiers in that order, with no relations between them.
TMemTable2DotNetBuilder OfferDataSet(const OfferTables& tables) {
    TMemTable2DotNetBuilder b(QStringLiteral("ReportDataset"));
    b.AddTable(tables.header);
    b.AddTable(tables.items);
    b.AddTable(tables.identifiers);
    return b;
}

// ----- The offer list -----

OfferListTables BuildOfferListTables(Session& session, const ProgramSettings& settings, const db::Query& list,
                                     const QSet<qint64>& marked) {
    // A header table of one summary row and a list table of one row per printed offer.
    OfferListTables out{MemTable(QStringLiteral("mtHlavNab")), MemTable(QStringLiteral("mtSeznamNab"))};
    addFields(out.header, {{"FaNazev", T::Text, 50, "Firma - název"},
                           {"CelkemBDPH", T::Float, 0, "Suma - celkem bez DPH"},
                           {"CelkemSDPH", T::Float, 0, "Suma - celkem s DPH"},
                           {"Uzivatel", T::Text, 50, "Přihlášený uživatel"},
                           {"SymbolMeny", T::Text, 4, "Symbol domácí měny"}});
    MemTable& l = out.list;
    addFields(l, {{"Doklad", T::Text, 10, "Číslo dokladu"},
                  {"Popis", T::Text, 50, "Popis dokladu"},
                  {"ZpPlatby", T::Text, 20, "Způsob platby"},
                  {"Doprava", T::Text, 20, ""},
                  {"DatVyst", T::Date, 0, "Datum vystavení"},
                  {"DatVyrizeni", T::Date, 0, "Datum vyřízení"},
                  {"DatPlat", T::Date, 0, "Datum platnosti"},
                  {"AdrNazev", T::Text, 50, "Odběratel - název"},
                  {"AdrUlice", T::Text, 30, "Odběratel - ulice"},
                  {"AdrPsc", T::Text, 10, "Odběratel - PSČ"},
                  {"AdrMisto", T::Text, 40, "Odběratel - místo"},
                  {"AdrICO", T::Text, 10, "Odběratel - IČO"},
                  {"AdrDIC", T::Text, 20, "Odběratel - DIČ"},
                  {"Poznamka", T::Memo, 0, "Poznámka"},
                  {"AdrKontakt", T::Text, 85, "Odběratel - kontakt"},
                  {"CelkemSDPH", T::Float, 0, "Celkem s DPH"},
                  {"CelkemBDPH", T::Float, 0, "Celkem bez DPH"},
                  {"Vytvoril", T::Text, 50, "Vytvořil"},
                  {"Mena", T::Text, 4, "Měna"}});
    Units sumB, sumS;
    // A null stays null, so the writer gives the zero date. Any other value becomes a QDateTime,
    // which the Date fields write without a time part.
    const auto date = [](const db::Field& f) { return f.isNull() ? QVariant() : QVariant(f.toDateTime()); };
    for (int i = 0; i < list.rowCount(); ++i) {
        const auto f = [&](const char* name) { return list.field(i, QString::fromLatin1(name)); };
        // An empty mark set prints every row of the list. Otherwise only offers with a marked ID
        // are printed.
        if (!marked.isEmpty() && !marked.contains(f("ID").toInt()))
            continue;
        sumB.add(f("CelkemBDPH").toDouble());
        // The list's Celkem fills both the sum with VAT and the CelkemSDPH field.
        sumS.add(f("Celkem").toDouble());
        // The values follow the order of the 19 list fields declared above, and the currency
        // symbol comes from the settings rather than the offer.
        l.appendRow({f("Doklad").toString(), f("Popis").toString(), f("ZpPlatby").toString(),
                     f("Doprava").toString(), date(f("DatVystaveni")), date(f("DatVyrizeni")),
                     date(f("DatPlatnosti")), f("AdrNazev").toString(), f("AdrUlice").toString(),
                     f("AdrPsc").toString(), f("AdrMisto").toString(), f("AdrICO").toString(),
                     f("AdrDIC").toString(), f("Poznamka").toString(), f("AdrKontakt").toString(),
                     f("Celkem").toDouble(), f("CelkemBDPH").toDouble(), f("Vytvoril").toString(),
                     settings.currencySymbol});
    }
    // The header's single row is appended after the loop, so its sums cover every printed offer.
    out.header.appendRow({settings.companyName, sumB.value(), sumS.value(), session.currentUser.jmeno,
                          settings.currencySymbol});
    return out;
}

TMemTable2DotNetBuilder OfferListDataSet(const OfferListTables& tables) {
    TMemTable2DotNetBuilder b(QStringLiteral("ReportDataset"));
    b.AddTable(tables.header);
    b.AddTable(tables.list);
    return b;
}

// ----- The address list -----

MemTable BuildAddressListTable(const db::Query& list, const QSet<qint64>& marked) {
    MemTable t(QStringLiteral("mtSeznamAdres"));
    addFields(t, {{"Nazev", T::Text, 50, "Název firmy"},
                  {"Ulice", T::Text, 30, ""},
                  {"Misto", T::Text, 40, "Místo"},
                  {"Psc", T::Text, 10, "PSČ"},
                  {"Stat", T::Text, 20, "Stát"},
                  {"ICO", T::Text, 10, "IČO"},
                  {"Telefon", T::Text, 30, ""},
                  {"Fax", T::Text, 30, ""},
                  {"Email", T::Text, 50, "E-mail"},
                  {"WWW", T::Text, 50, ""},
                  {"Poznamka", T::Memo, 0, "Poznámka"},
                  {"DIC", T::Text, 20, "DIČ"},
                  {"EANKod", T::Text, 20, "EAN kód"},
                  {"CenHladina", T::Text, 10, "Cenová hladina"},
                  {"Zprava", T::Text, 255, "Zpráva"},
                  {"ID", T::Integer, 0, ""}});
    for (int i = 0; i < list.rowCount(); ++i) {
        const qint64 id = list.field(i, QStringLiteral("ID")).toInt();
        // The same mark rule as the offer list: an empty set keeps every address.
        if (!marked.isEmpty() && !marked.contains(id))
            continue;
        MemTable::Row row;
        // ID is the only Integer field and takes the row's id. Every other field is read from the
        // query by its own name and stored as text, so each declared name must match a query
        // column.
        for (const FieldDef& f : t.fields())
            row.push_back(f.type == T::Integer ? QVariant(id) : QVariant(list.field(i, f.name).toString()));
        t.appendRow(std::move(row));
    }
    return t;
}

// A data set holding only the address table.
TMemTable2DotNetBuilder AddressListDataSet(const MemTable& addresses) {
    TMemTable2DotNetBuilder b(QStringLiteral("ReportDataset"));
    b.AddTable(addresses);
    return b;
}

} // namespace orv::printing
