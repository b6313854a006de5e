#pragma once

// Pieces shared by the parts of the sample company generator.

#include "core/db/Params.h"
#include "pricing/PriceListItem.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace orv::db {
class Connection;
}

namespace orv::demo {

// A small generator of our own: the standard distributions may differ between
// library versions, and the sample data must not.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next();
    // Uniform in [lo, hi].
    int range(int lo, int hi);
    // True with the given chance in per cent.
    bool chance(int percent) { return range(0, 99) < percent; }
    template <typename T> const T& pick(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(range(0, static_cast<int>(v.size()) - 1))];
    }

private:
    std::uint64_t m_state;
};

// Inserts one row of a company table with every value bound; returns its key.
// Each text is checked against the schema's length and upper-case rule first,
// so that data which the program's own input fields would refuse never ship.
qint64 insertRow(db::Connection& c, const char* table, const db::Params& values);

// Identification numbers with valid check digits.
QString icoWithCheckDigit(const QString& sevenDigits);
QString ean13(const QString& twelveDigits);

// A Czech telephone number "+420 ddd ddd ddd" starting with the given prefix.
QString phoneNumber(Rng& rng, const QString& prefix);

// Lower-case ASCII form of a name for e-mail addresses ("Dvořáková" -> "dvorakova").
QString asciiLower(const QString& text);

// One item of the price list as the offers need it.
struct CatalogueItem {
    qint64 id = 0;
    qint64 sheetId = 0;
    qint64 groupId = 0;
    QString popis;
    QString katalog;
    QString barCode;
    QString plu;
    QString zkratka;
    QString poznamka;
    QString unit;
    QString identif;
    QString cenSkupina;
    pricing::PriceListItem price;
};

struct Catalogue {
    std::vector<CatalogueItem> items;
    // Level rows of each price group, by group code, in their stored order.
    std::map<QString, std::vector<pricing::PriceGroupLevel>> groupLevels;

    // The item with exactly this description; raises db::DbError when there is none.
    const CatalogueItem& byPopis(const QString& popis) const;
};

struct Customer {
    qint64 id = 0;
    QString nazev;
    QString ulice;
    QString psc;
    QString misto;
    QString ico;
    QString dic;
    QString cenHladina;
    QString kontakt; // the contact text an offer copies
};

Catalogue fillPriceList(db::Connection& c, Rng& rng);
std::vector<Customer> fillAddressBook(db::Connection& c, Rng& rng);
void fillTemplates(db::Connection& c);
// Inserts the offers and returns the number the next offer gets.
int fillOffers(db::Connection& c, const Catalogue& catalogue, const std::vector<Customer>& customers);

// The sample company's own data, used in settings and texts alike.
namespace company {
inline constexpr const char* Nazev = "Elektro Koval & syn s.r.o.";
inline constexpr const char* Ulice = "Průmyslová 1874/12";
inline constexpr const char* Psc = "580 01";
inline constexpr const char* Misto = "Havlíčkův Brod";
inline constexpr const char* Stat = "Česká republika";
inline constexpr const char* Ico = "27415635";
inline constexpr const char* Dic = "CZ27415635";
inline constexpr const char* Telefon = "+420 569 412 870";
inline constexpr const char* Fax = "+420 569 412 871";
inline constexpr const char* Mobil = "+420 737 215 904";
inline constexpr const char* Email = "obchod@elektrokoval.cz";
inline constexpr const char* Web = "www.elektrokoval.cz";
inline constexpr const char* Ucet = "107-4512870219/0100";
inline constexpr const char* Iban = "CZ94 0100 0001 0745 1287 0219";
inline constexpr const char* Banka = "Komerční banka, a.s.";
inline constexpr double ZakladniSazba = 21.0;
inline constexpr double SnizenaSazba = 12.0;
inline constexpr int NabZaok = 1;
// The offer number series.
inline constexpr const char* RadaPrefix = "NB";
inline constexpr int RadaMist = 5;
} // namespace company

// The document number the series gives for number n: the prefix, at most five
// zeros up to the width, and the number.
QString documentNumber(int n);

} // namespace orv::demo
