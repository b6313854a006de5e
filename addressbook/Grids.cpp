#include "addressbook/Grids.h"

namespace orv::addressbook {

const GridDefinition& AddressListGrid() {
    static const GridDefinition g{
        QStringLiteral("grAdresar"),
        {},
        {gridColumn("Nazev", "Název", 205, true), gridColumn("Ulice", "Ulice", 170, true),
         gridColumn("Misto", "Místo", 140, true), gridColumn("Psc", "PSČ", 70, true),
         gridColumn("Stat", "Stát", 119, false), gridColumn("ICO", "IČ", 128, true),
         gridColumn("Telefon", "Telefon", 114, false), gridColumn("Fax", "Fax", 114, false),
         gridColumn("Email", "E-mail", 134, true), gridColumn("WWW", "Internet", 98, false),
         gridColumn("EANKod", "EAN kód", 114, true)},
        MemoKey::AddressListGrid,
        UserKey::AddressListSortField};
    return g;
}

const std::vector<GridColumn>& ContactColumns() {
    static const std::vector<GridColumn> c{
        gridColumn("Prijmeni", "Příjmení", 110, true), gridColumn("Jmeno", "Jméno", 80, true),
        gridColumn("Ulice", "Ulice", 120, true),       gridColumn("PSC", "PSČ", 55, true),
        gridColumn("Misto", "Místo", 100, true),       gridColumn("Telefon", "Telefon", 95, true),
        gridColumn("Mobil", "Mobil", 95, true),        gridColumn("Email", "E-mail", 130, true),
        gridColumn("Funkce", "Funkce", 100, true)};
    return c;
}

const std::vector<GridColumn>& DocumentColumns() {
    static const std::vector<GridColumn> c{gridColumn("I", "I", 22, false),
                                           gridColumn("Popis", "Popis", 220, true),
                                           gridColumn("File", "Odkaz na soubor", 420, true)};
    return c;
}

const std::vector<GridColumn>& PostalCodeColumns() {
    static const std::vector<GridColumn> c{gridColumn("PSC", "PSČ", 70, true),
                                           gridColumn("Misto", "Místo", 250, true)};
    return c;
}

} // namespace orv::addressbook
