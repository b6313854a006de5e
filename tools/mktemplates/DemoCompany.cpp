/*
 * Fills the sample company's database in a fixed order: settings and identifiers first, then the
 * price list and the address book, whose returned catalogue and customers feed the offers, then
 * the offer templates, the offers, and last the offer number series row. One generator with a
 * constant seed is shared by the price list and the address book, so each run draws the same
 * values.
 */
#include "tools/mktemplates/DemoCompany.h"

#include "tools/mktemplates/DemoInternal.h"

#include "core/db/Connection.h"

namespace orv::demo {

namespace {

// Writes one Nastaveni row per entry, keyed by its IDHodnoty number, with the company constants
// turned into text; a rate such as 21.0 becomes "21" through QString::number.
void fillSettings(db::Connection& c) {
    struct Setting {
        int key;
        const char* popis;
        QString value;
    };
    // Converts a UTF-8 literal, such as the company constants, to QString.
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    // Booleans are stored as "-1" and "0"; the picture folder relative to
    // the data folder, so that it moves with it.
    const Setting settings[] = {
        {1, "Firma - název", u(company::Nazev)},
        {2, "Firma - ulice", u(company::Ulice)},
        {3, "Firma - PSČ", u(company::Psc)},
        {4, "Firma - místo", u(company::Misto)},
        {5, "Firma - stát", u(company::Stat)},
        {6, "Firma - IČO", u(company::Ico)},
        {7, "Firma - DIČ", u(company::Dic)},
        {8, "Firma - telefon", u(company::Telefon)},
        {9, "Firma - fax", u(company::Fax)},
        {10, "Firma - mobil", u(company::Mobil)},
        {11, "Firma - e-mail", u(company::Email)},
        {12, "Firma - internet", u(company::Web)},
        {13, "Základní sazba DPH", QString::number(company::ZakladniSazba)},
        {14, "Snížená sazba DPH", QString::number(company::SnizenaSazba)},
        {15, "Nabídky - zaokrouhlit cenu celkem", QString::number(company::NabZaok)},
        {16, "Úložiště obrázků", QStringLiteral("%DATAPATH%Dokumenty/DEMO/OBRAZKY/")},
        {17, "Načítat obr. i při tisku nabídky", QStringLiteral("-1")},
        {18, "Symbol domácí měny", QStringLiteral("Kč")},
        {19, "Hisotire akcí - úroveň logování", QStringLiteral("2")},
    };
    // Rows go in array order, and each key from 1 to 19 appears once.
    for (const Setting& s : settings)
        insertRow(c, "Nastaveni",
                  {{"IDHodnoty", s.key}, {"Popis", QString::fromUtf8(s.popis)}, {"Hodnota", s.value}});
}

// Writes the SezIdentif code list in array order; only INTERNI has Nepouzivat set.
void fillIdentifiers(db::Connection& c) {
    struct Identifier {
        const char* code;
        const char* popis;
        bool nepouzivat;
    };
    const Identifier list[] = {
        {"CU", "Měděné vodiče – cena podle burzy mědi", false},
        {"LED", "LED technologie", false},
        {"VENKOV", "Venkovní provedení (IP44 a vyšší)", false},
        {"NOVINKA", "Novinka v sortimentu", false},
        {"SLUZBY", "Služby a práce", false},
        {"INTERNI", "Interní označení – doprodej zásob", true},
        {"MORAVEL", "Dodavatel Moravel s.r.o. – kabely a trubky", false},
        {"ELPRO", "Dodavatel Elpro Brno s.r.o. – instalační materiál", false},
        {"JISTAR", "Dodavatel Jistar a.s. – jističe a rozvodnice", false},
        {"SVITEX", "Dodavatel Svitex s.r.o. – svítidla", false},
        {"NARTEX", "Dodavatel Nartex spol. s r.o. – nářadí", false},
    };
    for (const Identifier& i : list)
        insertRow(c, "SezIdentif",
                  {{"Zkratka", QString::fromUtf8(i.code)},
                   {"Popis", QString::fromUtf8(i.popis)},
                   {"Nepouzivat", i.nepouzivat}});
}

} // namespace

void FillDemoCompany(db::Connection& c) {
    // The price list draws from this generator before the address book does, so swapping those two
    // calls would change the numbers both of them generate.
    Rng rng(20260109);
    fillSettings(c);
    fillIdentifiers(c);
    const Catalogue catalogue = fillPriceList(c, rng);
    const std::vector<Customer> customers = fillAddressBook(c, rng);
    fillTemplates(c);
    // fillOffers returns one past the last offer number: with 13 offers, next is 14.
    const int next = fillOffers(c, catalogue, customers);
    // The series row keeps that number with the NB prefix and five-place width, so numbering
    // continues after the sample offers.
    insertRow(c, "CisRady",
              {{"PrefixOzn", QString::fromUtf8(company::RadaPrefix)},
               {"Cislo", next},
               {"PocetMist", company::RadaMist},
               {"ModulOzn", QStringLiteral("NB")}});
}

} // namespace orv::demo
