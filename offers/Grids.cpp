/*
 * Describes the offer list grid and the offer card's item grid as function-local statics, each
 * built on its first call and returned by reference, so every caller shares one definition. Each
 * definition pairs the grid's name with two column lists, the key under which its layout is kept
 * and an optional user key.
 */
#include "offers/Grids.h"

namespace orv::offers {

const GridDefinition& OfferListGrid() {
    // The list grid's second argument is empty, and its last argument names the user setting that
    // holds the sort column.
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

const GridDefinition& OfferItemsGrid() {
    // Here the second argument carries the three 16-wide columns C, N and I, and std::nullopt
    // gives the item grid no user key.
    static const GridDefinition g{
        QStringLiteral("grPolozky"),
        {gridColumn("C", "C", 16, false), gridColumn("N", "N", 16, false), gridColumn("I", "I", 16, false)},
        {gridColumn("Popis", "Popis", 261, true), gridColumn("Katalog", "Katalog", 124, true),
         gridColumn("PCBDPHMJ", "Za m.j. bez DPH", 112, false),
         gridColumn("PCSDPHMJ", "Za m.j. s DPH", 112, false), gridColumn("PocetMJ", "Počet", 80, false),
         gridColumn("MJ", "m.j.", 64, false), gridColumn("PCBDPHPOL", "Celkem bez DPH", 112, false),
         gridColumn("PCSDPHPOL", "Celkem s DPH", 112, false), gridColumn("SazbaDPH", "DPH %", 48, false),
         gridColumn("Sleva", "Sleva %", 53, false), gridColumn("Marze", "Marže %", 64, false),
         gridColumn("Rabat", "Rabat %", 64, false), gridColumn("NakCena", "Nák. cena za m.j.", 112, false),
         gridColumn("NakCenaPol", "Celkem nák. cena", 112, false),
         gridColumn("ZiskMJ", "Zisk za m.j.", 90, false), gridColumn("ZiskPol", "Celkem zisk", 90, false),
         gridColumn("CenHladina", "Hladina", 90, false), gridColumn("Identif", "Identifikátory", 124, false),
         gridColumn("Poradi", "# Pořadí", 69, true)},
        MemoKey::OfferItemsGrid,
        std::nullopt};
    return g;
}

} // namespace orv::offers
