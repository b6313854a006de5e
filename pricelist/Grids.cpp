#include "pricelist/Grids.h"

namespace orv::pricelist {

const GridDefinition& PriceGroupsGrid() {
    static const GridDefinition g{
        QStringLiteral("grSkupiny"),
        {},
        {gridColumn("Nazev", "Název", 120, true), gridColumn("Kod", "Kód", 64, true)},
        MemoKey::PriceGroupsGrid,
        UserKey::PriceGroupsSortField};
    return g;
}

const GridDefinition& PriceItemsGrid() {
    static const GridDefinition g{
        QStringLiteral("grZasoby"),
        {},
        {gridColumn("Popis", "Popis", 301, true), gridColumn("Katalog", "Katalog", 122, true),
         gridColumn("PrCenaBDPH", "Cena bez DPH", 100, true),
         gridColumn("PrCenaSDPH", "Cena s DPH", 100, true), gridColumn("Zkratka", "Zkratka", 124, true),
         gridColumn("PLU", "PLU", 45, true), gridColumn("TextMJ", "Měrná jedn.", 75, false),
         gridColumn("NakCena", "Nákupní cena", 100, false), gridColumn("SazbaDPH", "% DPH", 45, false),
         gridColumn("BarCode", "Čárový kód", 122, true), gridColumn("Dostupnost", "D", 15, false)},
        MemoKey::PriceItemsGrid,
        UserKey::PriceItemsSortField};
    return g;
}

} // namespace orv::pricelist
