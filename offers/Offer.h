#pragma once

// The offer document as the program holds it while it is open: the header,
// the items and the document links in memory, with the flags the card and
// the save need.  Nothing here touches the database except the load and the
// statement parameters, which the open and save steps use.

#include "core/db/Params.h"
#include "pricing/DocumentTotals.h"
#include "pricing/ItemCalc.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace orv::db {
struct ResultSet;
}

namespace orv::offers {

// IDStav of an offer.
enum class OfferState : int {
    InPreparation = 0,
    Sent = 1,
    Correction = 2,
    Accepted = 3,
    NoResponse = 4,
    Rejected = 5,
    Cancelled = 6,
};
constexpr int kOfferStateCount = 7;

// The state's text for 0-6, an empty text for any other value.
QString OfferStateText(int state);
// 3-6: the offer was settled; its settlement date may be edited.
bool IsSettledState(int state);

// Colours of the states as the card's selector draws them (RGB).
unsigned OfferStateColour(int state);
// The marker beside the selector: maroon instead of red.
unsigned OfferStateMarkerColour(int state);

// "# ### ### ##0.00": blanks between groups of three digits, two decimals,
// the decimal separator of the program's locale (Czech in the program, so
// the text does not depend on the workstation's LANG).
QString FormatMoney(double amount);
// "# ### ### ##0.0000" for quantities.
QString FormatQuantity(double quantity);
// The totals area: the locale's grouping, two decimals, then the currency text.
QString FormatTotal(double amount, const QString& currency);

QStringList PaymentMethods();  // ZpPlatby choices, in order
QStringList DeliveryMethods(); // Doprava choices, in order

// The heading a new offer starts with and an empty heading is saved as.
QString DefaultOfferHeading(); // "Nabídka"
// What the number field shows while the number is still to be taken.
QString AutomaticNumberText(); // "<automaticky>"

// One item of the working copy: every NabPolozky column but ID and CisloNab.
struct OfferItemRow {
    qint64 LockID = -1; // the stored row's ID, -1 for a row not stored yet
    int Poradi = 0;
    qint64 CisloKarty = 0;
    qint64 CisloSkladu = 0;
    qint64 CisloSkup = 0;
    QString Popis;
    QString Katalog;
    QString BarCode;
    QString PLU;
    QString Zkratka;
    QString Poznamka;
    QString MJ;
    QString CenHladina;
    QString Identif;
    bool Nakladova = false;
    bool IgnorHr = false;
    // The price fields, NakCenaPol and the two kind flags.
    pricing::OfferItem price;
    // Marked in the item grid (not stored).
    bool marked = false;

    bool isHeadingOrText() const { return price.Nadpisova || price.Textova; }
};

// One document link of the working copy.
struct OfferDocumentRow {
    qint64 ID = -1; // DokumentyNab.ID, -1 for a link not stored yet
    QString Popis;
    QString File;          // the stored link, or for a copy the resolved path
    bool CopyFile = false; // copy the file into the offer's shared folder on save
    // For a copy: the offer whose shared folder holds File (0 for a file the user chose).
    qint64 CopyFrom = 0;
};

// The header fields the card edits (Nabidky columns).
struct OfferHeader {
    QString Doklad;
    QString Popis;
    QString ZpPlatby;
    QString Doprava;
    QDate DatVystaveni; // null date = empty field, stored as NULL
    QDate DatVyrizeni;
    QDate DatPlatnosti;
    qint64 AdrCislo = 0;
    QString AdrNazev;
    QString AdrUlice;
    QString AdrPsc;
    QString AdrMisto;
    QString AdrICO;
    QString AdrDIC;
    QString AdrKontakt;
    QString Nadpis;
    QString TextPred; // RTF
    QString TextZa;   // RTF
    QString Poznamka;
    int IDStav = 0;
    bool CenHladAdr = true;
    QString CenHladina; // the offer's own level
};

// An offer open in the card.
struct OfferWorkingCopy {
    qint64 id = 0; // Nabidky.ID of an existing offer; 0 for a new offer or a copy
    OfferHeader header;
    std::vector<OfferItemRow> items;         // in Poradi order
    std::vector<OfferDocumentRow> documents; // in Popis order

    pricing::OfferRates rates; // SazDPHZakl, SazDPHSniz, NabZaok
    pricing::DocumentTotals totals;

    bool readOnly = false;
    bool modified = false;
    bool lockFlag = false;        // Zamek as loaded; a new offer is saved unlocked
    bool automaticNumber = false; // the number is taken from the series at save
    bool existingNumber = false;  // Doklad came from the database
    int headingCount = 0;
    QString addressLevel; // Adresar.CenHladina of the chosen address
    // The card's "součet ozn." switch (sum of the marked items only).
    bool sumMarked = false;

    // Run by the card on OK before it closes (the checks and the save);
    // false keeps the card open.
    std::function<bool(OfferWorkingCopy&)> check;

    // The price level the offer uses for new items and repricing.
    QString currentLevel() const { return header.CenHladAdr ? addressLevel : header.CenHladina; }
    bool anyMarked() const;
    // The document totals of all items (RecalculateTotals).
    void recalculateTotals();
    // Renumbers Poradi 1, 2, 3... in the current order.
    void renumber();
};

// The NabPolozky columns written by a save, in statement order (CisloNab last
// but three, as the statement lists it).
const QStringList& ItemColumns();
// The Nabidky columns of the insert (33) in statement order.
const QStringList& HeaderInsertColumns();
// The Nabidky columns of the update (30): the insert's without VytvorID,
// Vytvoril and Zamek (which only the list's lock command changes).
const QStringList& HeaderUpdateColumns();

// An item row read from a NabPolozky result row.
OfferItemRow ItemFromRow(const db::ResultSet& rs, int row);
// Every row of a NabPolozky result, in result order.
std::vector<OfferItemRow> ItemsFromRows(const db::ResultSet& rs);
// The parameters of an item's INSERT (with CisloNab) or UPDATE (without).
db::Params ItemParams(const OfferItemRow& item, qint64 offerId, bool insert);

// A new free item at the offer's basic rate, quantity 1, priced from its
// (zero) sale price.
OfferItemRow NewFreeItem(const QString& popis, double basicRate);

} // namespace orv::offers
