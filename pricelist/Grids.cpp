#include "pricelist/Grids.h"

namespace orv::pricelist {

namespace {
GridColumn col(const char* field, const char* title, int width, bool sortable) {
    return {QString::fromUtf8(field), QString::fromUtf8(title), width, sortable};
}
} // namespace

const GridDefinition& PriceGroupsGrid() {
    static const GridDefinition g{QStringLiteral("grSkupiny"),
                                  {},
                                  {col("Nazev", "Název", 120, true), col("Kod", "Kód", 64, true)},
                                  MemoKey::PriceGroupsGrid,
                                  UserKey::PriceGroupsSortField};
    return g;
}

const GridDefinition& PriceItemsGrid() {
    static const GridDefinition g{
        QStringLiteral("grZasoby"),
        {},
        {col("Popis", "Popis", 301, true), col("Katalog", "Katalog", 122, true),
         col("PrCenaBDPH", "Cena bez DPH", 100, true), col("PrCenaSDPH", "Cena s DPH", 100, true),
         col("Zkratka", "Zkratka", 124, true), col("PLU", "PLU", 45, true),
         col("TextMJ", "Měrná jedn.", 75, false), col("NakCena", "Nákupní cena", 100, false),
         col("SazbaDPH", "% DPH", 45, false), col("BarCode", "Čárový kód", 122, true),
         col("Dostupnost", "D", 15, false)},
        MemoKey::PriceItemsGrid,
        UserKey::PriceItemsSortField};
    return g;
}

} // namespace orv::pricelist
