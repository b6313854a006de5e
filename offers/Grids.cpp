#include "offers/Grids.h"

namespace orv::offers {

const GridDefinition& OfferListGrid() {
    static const GridDefinition g{
        QStringLiteral("grNabidky"),
        {},
        {gridColumn("Doklad", "Doklad", 77, true), gridColumn("AdrNazev", "Název firmy", 190, true),
         gridColumn("Popis", "Popis", 190, false), gridColumn("DatVystaveni", "Vystaveno", 77, true),
         gridColumn("DatPlatnosti", "Platnost do", 77, true),
         gridColumn("CelkemBDPH", "Celkem bez DPH", 116, true),
         gridColumn("Celkem", "Celkem s DPH", 116, true), gridColumn("Zisk", "Zisk", 116, true),
         gridColumn("Zamek", "Z", 16, false), gridColumn("Vytvoril", "Vystavil", 150, false)},
        MemoKey::OfferListGrid,
        UserKey::OfferListSortField};
    return g;
}

} // namespace orv::offers
