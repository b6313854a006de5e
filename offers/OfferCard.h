#pragma once

// The offer card's logic over the working copy: the order of the item rows
// and their print numbers, adding, editing, removing and moving items, the
// marks and their sums, item locks, the customer pick, the offer's price
// level, templates and the number field.  The window draws what this holds
// and calls it; every question and message goes through the port.

#include "core/Messages.h"
#include "offers/Offer.h"
#include "pricelist/Identifiers.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orv::db {
class Connection;
}
namespace orv {
struct TUser;
}

namespace orv::offers {

// The sortable columns of the item grid.
enum class ItemSortColumn { Poradi, Popis, Katalog };

// An address chosen from the address book.
struct CardAddress {
    qint64 id = 0;
    QString Nazev, Ulice, Psc, Misto, ICO, DIC;
    QString CenHladina;
    QString Kontakt; // the contact text the offer stores in AdrKontakt
    QString Zprava;  // the address's note
};

// An address of the address book as the card takes it over, with the
// contact text of its first shown contact.  nullopt when it is gone.  Raises
// db::DbError.
std::optional<CardAddress> ReadCardAddress(db::Connection& agenda, qint64 id);

// The heading and the two texts of a template.
struct TemplateTexts {
    QString Nadpis;
    QString TextPred; // RTF
    QString TextZa;   // RTF
};

// One entry of the item dialog's level list.
struct ItemLevelChoice {
    QString code;   // empty: "<základní prodejní>"
    double net = 0; // the level's prices on the item
    double gross = 0;
    bool withVat = false; // the level's price type
    int zaok = 0;
    bool missing = false; // no longer on the item: "[neexistuje]"
};

// What the item dialog works on: the row and, for a price-list item, the
// levels it may be priced at.
struct ItemDialogData {
    OfferItemRow row;
    std::vector<ItemLevelChoice> levels; // first "<základní prodejní>"
    int level = 0;                       // index of the chosen level
    bool fromPriceList = false;
    bool isNew = false;
    QString picture; // Zasoby.Obrazek of a price-list item
};

// The basic-price entry of the level list.
QString BasicLevelText(); // "<základní prodejní>"

// The windows and services the card's logic calls.
class OfferCardPanels {
public:
    virtual ~OfferCardPanels() = default;
    // TfrmPolozkaNab; true on OK with the dialog's values in data.row.
    virtual bool editItem(ItemDialogData& data) = 0;
    // TfrmNadpisovaPol; heading (true) or text item; true on OK.
    virtual bool editHeading(OfferItemRow& row, bool heading) = 0;
    // The address list in pick mode; nullopt when nothing was chosen.
    virtual std::optional<CardAddress> pickAddress() = 0;
    // The template list for selection; nullopt when nothing was chosen.
    virtual std::optional<TemplateTexts> pickTemplate() = 0;
    // The price-level list for choosing; nullopt on Storno.
    virtual std::optional<QString> pickLevel(const QString& current) = 0;
    // Repricing from the price list at the offer's level (useItemLevel
    // false) or each item's own level; all items with ignoreMarks.
    virtual void reprice(OfferWorkingCopy& copy, bool useItemLevel, bool ignoreMarks) = 0;
    // Draws what the logic changed in the working copy, before a message
    // that speaks of it comes up over the window.
    virtual void showChanges() {}
};

// The price-list column a file of keys is matched against.  Only these may
// be named, so no column name ever comes from the file or its settings.
enum class ItemKeyField { Katalog, BarCode, PLU, Zkratka, Popis };
QString ItemKeyColumn(ItemKeyField field);

// One record of a file of keys as the file reader hands it over.  The reader
// gives a key cell that holds a whole number as its digits ("8590000000012",
// never "8,59E+12"), so a bar code typed as a number matches the stored text.
struct KeyedQuantity {
    int record = 0; // the reader's record number, as the messages show it
    QString key;    // as read, not trimmed
    double quantity = 1;
};

// The message lines of repricing questions.
QString LevelLine(const QString& level);
QString MarksLine(int marked);

class OfferCard {
public:
    OfferCard(OfferWorkingCopy& copy, OfferCardPanels& panels, MessagePort& port, int programRoundingFlag);

    OfferWorkingCopy& copy() { return m_copy; }
    const std::vector<OfferItemRow>& items() const { return m_copy.items; }

    // The current row (-1 in an empty list) as the grid shows it.
    int current() const { return m_current; }
    void setCurrent(int row);
    ItemSortColumn sortColumn() const { return m_sort; }

    // Adding.  Each marks the copy modified, renumbers and recomputes the
    // totals; the new row becomes current.  False when cancelled.
    bool addFreeItem();
    // A price-list item: data as PriceListItemDialogData filled it; with
    // showDialog false it is added as it is (quantity 1).
    bool addPriceListItem(ItemDialogData data, bool showDialog);
    bool addHeading(bool heading);
    // Price-list items by the keys of a file: each key found exactly once
    // (letter case ignored) is added as a picked item without its dialog,
    // at the record's quantity; every other record gets a line in the
    // information window.  False when the user may not use the price list.
    // Raises db::DbError.
    bool addItemsByKeys(db::Connection& agenda, const TUser& user, const std::vector<KeyedQuantity>& rows,
                        ItemKeyField keyField);
    // Edits the current row through its dialog.
    bool editCurrent();
    // The level list of the current row's dialog; the card's window builds
    // it from the price list, the logic only for free items.
    std::function<ItemDialogData(const OfferItemRow& row)> dialogDataFor;

    // Removes the current row without asking; no renumbering.
    void removeCurrent();
    // Swaps the current row with its neighbour; false when there is none.
    bool moveCurrent(int delta);
    // A title click; asks first when the offer has heading items.  False
    // when the user said No.
    bool sortBy(ItemSortColumn column);

    // Places a row whose sort value changed (or a new row) before every row
    // with the same value, then renumbers.  Returns its new index.
    int placeRow(OfferItemRow row, int fromIndex);

    // Marks.
    void toggleMark(int row);
    void markAll(bool on);
    // The rows as "Rozpis identifikátorů" reads them, in the grid's order.
    std::vector<pricelist::BreakdownItem> breakdownItems() const;
    // "Označit v nabídce": the marks replaced by flags (one per row); the
    // current row stays.
    void setMarks(const std::vector<bool>& flags);
    int markedCount() const;
    // " Označeno n z total ", empty when nothing is marked.
    QString markedText() const;
    // The footer of "součet ozn.": the sum of the marked rows' column,
    // formatted, or empty while the switch is off.  Columns: NakCenaPol,
    // PCBDPHPOL, PCSDPHPOL, ZiskPol.
    QString markedSum(const QString& column) const;
    void setSumMarked(bool on) { m_copy.sumMarked = on; }

    // IgnorHr on the marked rows; with none marked on every row (allWhenNone)
    // or on the current row.
    void setItemLocks(bool value, bool allWhenNone);

    // The customer.
    void chooseAddress();
    bool addressLinked() const { return m_copy.header.AdrCislo != 0; }

    // The offer's level.
    void setLevelFromAddress(bool on);
    void chooseLevel();
    void clearLevel();

    // "Šablony".
    void chooseTemplate();
    static void applyTemplate(OfferWorkingCopy& copy, const TemplateTexts& t);

    // "Zrušení čísla dokladu": true when the number field became editable.
    bool releaseNumber();

    // The repricing commands of "Hromadné operace", asked first.
    void repriceAtOfferLevel();
    void repriceAtItemLevels();

    void modified() { m_copy.modified = true; }

private:
    void afterItemChange(int row);
    void sortRows();
    bool lessThan(const OfferItemRow& a, const OfferItemRow& b) const;
    bool equalValue(const OfferItemRow& a, const OfferItemRow& b) const;
    bool askRepriceAll(const QString& lead, const QString& tail);

    OfferWorkingCopy& m_copy;
    OfferCardPanels& m_panels;
    MessagePort& m_port;
    int m_roundingFlag;
    int m_current = -1;
    ItemSortColumn m_sort = ItemSortColumn::Poradi;
    bool m_templateWarned = false;
};

// The item dialog's data for a row of the price list (Zasoby.ID), priced at
// `level` when the item has it, else at its basic price.  The VAT rate, MJ,
// Nakladova (which also locks) and the rest come from the price list.
// nullopt when the item is gone.  Raises db::DbError.
std::optional<ItemDialogData> PriceListItemDialogData(db::Connection& agenda, qint64 itemId,
                                                      const QString& level);
// The level list of a stored price-list row of the offer, with its own level
// chosen (appended as "[neexistuje]" at the row's ProdCena when the item no
// longer has it).  A free item gets the basic entry only.
ItemDialogData ItemDialogDataFor(db::Connection& agenda, const OfferItemRow& row);

// Applies the chosen level of the dialog to its row (price, type, rounding,
// then the recalculation).
void ApplyDialogLevel(ItemDialogData& data, int index);

} // namespace orv::offers
