#pragma once

// Price arithmetic of one offer item: the four starting points of a recalculation and the rules
// the item dialog applies when one of its fields changes.
//
// Every field is stored as a double quantised to its decimals at the moment it is assigned:
//   4 decimals: NakCena, ProdCena, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ
//   2 decimals: Sleva, Marze, Rabat, ZiskMJ, ZiskPol, PCBDPHPOL, PCSDPHPOL, VyseDPHPol
//   not quantised: NakCenaPol (= PocetMJ * NakCena)
// Later steps read the quantised values. Prices are rounded with RoundAmount at the item's
// decimals b = DecimalsOfZaok(Zaok); profits always at 2 decimals, the VAT per unit at 4.

namespace orv::pricing {

// The price fields of an offer item (columns of NabPolozky).
struct OfferItem {
    // Entered values.
    double NakCena = 0.0;    // purchase price per unit without VAT
    double ProdCena = 0.0;   // sale price per unit before the discount, of type SDPH
    double ProdCenaPo = 0.0; // sale price per unit after the discount, of type SDPH
    double PocetMJ = 1.0;    // quantity
    double SazbaDPH = 0.0;   // VAT rate in per cent
    double Sleva = 0.0;      // discount in per cent of ProdCena
    double Marze = 0.0;      // markup in per cent over the purchase price
    double Rabat = 0.0;      // gross margin in per cent of the (net) sale price
    int Zaok = 0;            // rounding code, see zaok:: in Rounding.h
    bool SDPH = false;       // ProdCena and ProdCenaPo include VAT ("s daní")

    // Derived values.
    double PCBDPHMJ = 0.0;   // unit price after discount without VAT
    double PCSDPHMJ = 0.0;   // unit price after discount with VAT
    double VyseDPHMJ = 0.0;  // VAT per unit
    double ZiskMJ = 0.0;     // profit per unit
    double ZiskPol = 0.0;    // profit of the item
    double PCBDPHPOL = 0.0;  // item total without VAT
    double PCSDPHPOL = 0.0;  // item total with VAT
    double VyseDPHPol = 0.0; // VAT of the item total
    double NakCenaPol = 0.0; // purchase price of the item

    // Heading and text items carry no price; the document totals pass over them.
    bool Nadpisova = false;
    bool Textova = false;
};

// Starting point of RecalculateItem.
enum class ItemCalcMode {
    FromSalePrice,   // ProdCena is given: Rabat and Marze from prices, forward pass
    FromMargin,      // Marze is given: price from margin, Rabat from prices, forward pass
    FromRabat,       // Rabat is given: price from gross margin, Marze from prices, forward pass
    FromResultPrice, // ProdCenaPo is given: backward pass, Marze, Rabat, forward pass
};

// Fills every derived field of the item (and ProdCena, Marze, Rabat as the mode implies).
void RecalculateItem(OfferItem& item, ItemCalcMode mode);

// The routines RecalculateItem is made of, for callers that need one of them alone.

// From ProdCenaPo: unit prices with and without VAT, VAT, profits, item totals, NakCenaPol.
void ItemTail(OfferItem& item);
// ProdCenaPo = RoundAmount(b, ProdCena less Sleva), then the tail.
void ItemForwardPass(OfferItem& item);
// ProdCena = ProdCenaPo * 100 / (100 - Sleva) (0 at Sleva 100), then the tail.
void ItemBackwardPass(OfferItem& item);
// Marze from the net ProdCena and NakCena (0 when NakCena is 0).
void ItemMarzeFromPrices(OfferItem& item);
// ProdCena from Marze and NakCena.
void ItemPriceFromMarze(OfferItem& item);
// Rabat from the net ProdCena and NakCena (0 when the net price is 0).
void ItemRabatFromPrices(OfferItem& item);
// ProdCena from Rabat and NakCena (0 at Rabat 100).
void ItemPriceFromRabat(OfferItem& item);

// The fields of the item dialog whose change triggers a recalculation.
enum class ItemField {
    NakCena,
    ProdCena,
    PocetMJ,
    Sleva,
    SDPH,     // price type
    SazbaDPH, // VAT rate
    Zaok,     // rounding mode
    Marze,
    Rabat,
    ProdCenaPo,
};

// Smallest quantity the item dialog accepts; smaller entries are raised to it.
inline constexpr double kMinQuantity = 0.0001;

// Re-derives the item after the dialog changed `field` (the new value is already in the item):
//   NakCena, ProdCena, PocetMJ, Sleva, SDPH, SazbaDPH, Zaok: Marze, Rabat from prices, forward pass;
//   Marze: price from margin, Rabat from prices, forward pass;
//   Rabat: price from gross margin, Marze from prices, forward pass;
//   ProdCenaPo: backward pass, Marze, Rabat from prices (ProdCenaPo stays as typed).
void ApplyItemChange(OfferItem& item, ItemField field);

// Stores a value typed into the item dialog and applies ApplyItemChange. Numeric fields are
// quantised to their decimals; a quantity below kMinQuantity becomes kMinQuantity; for SDPH any
// non-zero value means "s daní"; for Zaok the value is rounded to the nearest code.
void EnterItemValue(OfferItem& item, ItemField field, double value);

// A price level chosen in the item dialog: ProdCena becomes the level's gross price when the
// level's price type `levelSDPH` includes VAT, else its net price; SDPH and Zaok are taken from the
// level; then Marze, Rabat from prices and the forward pass.
void ApplyItemPriceLevel(OfferItem& item, double levelNet, double levelGross, bool levelSDPH, int levelZaok);

// What the item dialog does to loaded values when it opens: the forward pass.
void OpenItemValues(OfferItem& item);

} // namespace orv::pricing
