#pragma once

// Identifiers: short codes of the business's own (a product line, a supplier) kept in SezIdentif and
// attached to price list items and offer items as an identifier string "_A_B_": every code enclosed
// in "_", neighbours sharing one, so a string carries a code exactly when it holds "_" + code + "_".
//
// The string operations, the editor, the list with its card and deletion, and the breakdown of offer
// items by identifier. Codes compare without regard to case; in SQL as UCASE(column) = UCASE(:param).

#include "core/Outcome.h"
#include "core/Session.h"
#include "core/db/Query.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <vector>

namespace orv::pricelist {

// Separators included.
inline constexpr int kMaxIdentifierString = 255;
inline constexpr int kMaxIdentifierCode = 10;

// ----- The identifier string -----

// The codes of an identifier string in order. Text before the first "_" and after the last one is
// ignored; reading stops right after an empty code (two separators in a row).
QStringList ParseIdentifiers(const QString& identif);
// "_" + each code followed by "_"; the empty string for no codes.
QString JoinIdentifiers(const QStringList& codes);
// Both strings upper-cased; every code of `given` that `item` lacks appended in order.
QString AddIdentifiers(const QString& item, const QString& given);
// Both strings upper-cased; every code of `given` taken out of `item`; "" rather than "_".
QString RemoveIdentifiers(const QString& item, const QString& given);
// True when the string carries the code, letter case ignored.
bool CarriesIdentifier(const QString& identif, const QString& code);

// ----- Windows as the logic sees them -----

class IdentifierEditor;
class IdentifierList;

// "Editor položek": OK calls editor.accept() and closes only when it says so.
class IdentifierEditorView {
public:
    virtual ~IdentifierEditorView() = default;
    virtual bool exec(IdentifierEditor& editor) = 0;
};

// "Seznam identifikátorů": true when an identifier was chosen (OK, Enter or a double click while
// list.buttons().okEnabled); the list's query then stands on it.
class IdentifierListView {
public:
    virtual ~IdentifierListView() = default;
    virtual bool exec(IdentifierList& list) = 0;
};

// The card "Identifikátor". OK calls check(copy), which may change the copy (the trimmed code) and
// closes only when it returns true.
struct IdentifierCardCopy {
    QString zkratka;
    QString popis;
    bool nepouzivat = false;
    std::function<bool(IdentifierCardCopy&)> check;
};
class IdentifierCardView {
public:
    virtual ~IdentifierCardView() = default;
    // readOnly: OK disabled.
    virtual bool exec(IdentifierCardCopy& copy, bool readOnly) = 0;
};

struct IdentifierViews {
    IdentifierEditorView* editor = nullptr;
    IdentifierListView* list = nullptr;
    IdentifierCardView* card = nullptr;
};

// ----- The editor -----

QString identifierEditorHelpText();
QString alreadyInListText(const QString& code); // "Zkratka "X" již v seznamu existuje."
QString codeTakenText(const QString& code);     // "Zkratka "X" již v seznamu existuje, zadejte jinou."
QString identifierStringTooLongText();          // the 255-character warning

// The logic of "Editor položek" over the codes of one string.
class IdentifierEditor {
public:
    IdentifierEditor(Session& session, const IdentifierViews& views, const QString& identif);

    const QStringList& codes() const { return m_codes; }
    int current = -1; // the current row of the list, -1 none

    bool removeEnabled() const { return !m_codes.isEmpty(); }
    // "Přidat": the identifier list; the chosen code appended unless the list holds it already.
    void add();
    // "Vyjmout": the current code out of the list.
    void remove();
    // OK: false after the length warning (the editor stays open with the list unchanged).
    bool accept();
    // The string after accept().
    const QString& result() const { return m_result; }

private:
    Session& m_session;
    IdentifierViews m_views;
    QStringList m_codes;
    QString m_result;
};

// Edits `identif` in the editor. Saved on OK (identif receives the new string), Cancelled on Storno
// (unchanged).
Outcome EditIdentifiers(Session& session, const IdentifierViews& views, QString& identif);

// ----- The list, its card and deletion -----

QString identifiersSql(); // "SELECT * FROM SezIdentif"

// The card on the current row of `list` (edit) or for a new identifier. Saved, Cancelled (also after a
// read-only card), or Refused (also when it failed).
Outcome OpenIdentifierCard(Session& session, IdentifierCardView& card, db::Query& list, bool isNew);
// Deletes the current identifier of `list` after its lock test and the question. True when deleted.
bool DeleteIdentifier(Session& session, db::Query& list);

// The logic of "Seznam identifikátorů".
class IdentifierList {
public:
    IdentifierList(Session& session, const IdentifierViews& views);

    db::Query& identifiers() { return m_list; }

    struct Buttons {
        bool okEnabled = false;
        bool editEnabled = false;
        bool deleteEnabled = false;
    };
    Buttons buttons() const;
    // The chosen identifier's code; empty when the list stands on no row.
    QString currentCode() const;
    void add();
    void edit();
    void remove();

private:
    Session& m_session;
    IdentifierViews m_views;
    db::Query m_list;
};

// Opens the list. Chosen when an identifier was chosen (*code receives its Zkratka), Closed otherwise.
Outcome ShowIdentifierList(Session& session, const IdentifierViews& views, QString* code);

// ----- The breakdown of an offer's items by identifier -----

// What the breakdown reads of one offer item, in the offer's display order.
struct BreakdownItem {
    QString identif;
    double pcbdphpol = 0; // item total without VAT
    double pcsdphpol = 0; // item total with VAT
    double nakCena = 0;   // purchase price per unit
    double pocetMJ = 0;
    double ziskPol = 0; // profit of the item
};

// One row of mtRozpisIdentif.
struct BreakdownRow {
    QString zkrIdent;
    QString popisIdent;
    double nakCena = 0;
    double prodBDPH = 0;
    double prodSDPH = 0;
    double zisk = 0;
    bool nepouzivat = false; // true: the row is not shown
};

// Every row, in the order the codes first occur; the items without identifiers make the row of the
// empty code, which is never shown. Without the purchase-price right the purchase and profit sums
// stay 0. This is the data-only form the offer report calls.
std::vector<BreakdownRow> IdentifierBreakdown(db::Connection& agenda, std::span<const BreakdownItem> items,
                                              bool purchasePrices);
// The rows that are shown: those whose Nepouzivat is false, in order.
std::vector<BreakdownRow> ShownBreakdownRows(const std::vector<BreakdownRow>& rows);

class IdentifierBreakdownDialog;
// "Rozpis identifikátorů": true when "Označit v nabídce" closed it (the caller then marks the offer's
// items by dialog.markInOffer()), false for "Zavřít".
class IdentifierBreakdownView {
public:
    virtual ~IdentifierBreakdownView() = default;
    virtual bool exec(IdentifierBreakdownDialog& dialog) = 0;
};

// The logic of "Rozpis identifikátorů" over the offer card's items.
class IdentifierBreakdownDialog {
public:
    IdentifierBreakdownDialog(db::Connection& agenda, std::vector<BreakdownItem> items, bool purchasePrices);

    const std::vector<BreakdownRow>& rows() const { return m_shown; } // the shown rows
    int current = 0;                                                  // the current shown row, -1 none
    std::vector<bool> marked;                                         // per shown row

    bool markInOfferEnabled() const { return !m_shown.empty(); }
    // The footer: the sums of the marked rows (all zero when none is marked).
    BreakdownRow markedSums() const;
    // "Označit v nabídce": marks the current row when none is marked; then which offer items carry a
    // marked row's code (one flag per item, in the items' order).
    std::vector<bool> markInOffer();

private:
    std::vector<BreakdownItem> m_items;
    std::vector<BreakdownRow> m_shown;
};

// Interactive: shows the breakdown of items. Returns the items to mark in the offer (one flag per item)
// when "Označit v nabídce" closed it, an empty vector otherwise.
std::vector<bool> ShowIdentifierBreakdown(Session& session, IdentifierBreakdownView& view,
                                          std::vector<BreakdownItem> items);

// Formats a footer amount: thousands separated, two decimals, a trailing space.
QString breakdownAmountText(double value);

} // namespace orv::pricelist
