#pragma once

#include "core/Session.h"
#include "pricelist/Groups.h"
#include "pricelist/Views.h"

#include <functional>

namespace orv::pricelist {

// Sheets ("listy") of the price list, always read in Poradi order through
// SheetsQuery(session).  The price list keeps at least one sheet; every
// sheet has exactly one basic group.
QString sheetsSql(); // "SELECT * FROM Sklady ORDER BY Poradi"

// What the price list keeps for the session.
struct PriceListState {
    explicit PriceListState(Session& session) : adqSklady(session.agenda) {}
    db::Query adqSklady; // the sheets, shared by the window, the sheet list and the choosers
    // PrepareSheets opens the sheets of the next company.
    void companyClosing() { adqSklady.close(); }
};
inline db::Query& SheetsQuery(Session& session) {
    return session.subsystemState<PriceListState>().adqSklady;
}

// Opens the sheets query of a company just opened and, when the price list
// has no sheet, creates "List 1" with its basic group.  Done: a failed
// creation does not stop the opening (the window offers to add a sheet);
// database errors raise db::DbError.
Outcome PrepareSheets(Session& session);

// Wires the price list into the session: PrepareSheets runs whenever a
// company is opened.
void InstallPriceList(Session& session);

// Told after sheets were added, renamed, reordered or deleted; deleted:
// the window's item view must be loaded again.
using SheetsChanged = std::function<void(bool deleted)>;

// The sheet card on the current row of SheetsQuery(session) (edit) or for a
// new sheet, which is saved together with its basic group.  Saved,
// Cancelled (also after a read-only card), or Refused (also when it failed).
Outcome OpenSheetCard(Session& session, SheetCardView& card, bool isNew, const SheetsChanged& changed = {});

// Deletes the sheet with its groups and items, all or nothing: a lock held
// elsewhere on the sheet (Failed), on one of its items or groups (Locked),
// or a failed write (Failed) leaves everything in place.
DeletionResult DeleteSheet(Session& session, qint64 id);

// Writes Poradi 1..N in the order read.  Done, or Refused after the write
// message.  Runs inside the caller's transaction when there is one.
Outcome RenumberSheets(Session& session);

// Moves the current sheet of SheetsQuery(session) one place forward (-1) or
// backward (+1), renumbering first; the query stays on the moved sheet.
void MoveSheet(Session& session, int delta, const SheetsChanged& changed = {});

// The sheet list chooses a sheet; ChooseAndAdd starts adding one at once.
enum class SheetListMode { Choose = 1, ChooseAndAdd = 2 };

// The logic of the sheet list "Seznam listů" (manage: the maintenance buttons).
class SheetList {
public:
    SheetList(Session& session, SheetCardView* card, SheetListMode mode, bool manage, SheetsChanged changed);

    db::Query& sheets() { return SheetsQuery(m_session); }
    SheetListMode mode() const { return m_mode; }
    bool manage() const { return m_manage; }

    struct Buttons {
        bool refreshVisible = false; // "Obnovit"
        bool deleteVisible = false;  // "Vyjmout"
        bool orderVisible = false;   // the order buttons and "Pořadí"
        bool editEnabled = false;
        bool deleteEnabled = false;
        bool okEnabled = false;
        bool orderEnabled = false;
    };
    Buttons buttons() const;

    void shown(); // ChooseAndAdd starts adding at once
    void add();
    void edit();
    void remove();
    void refresh();
    void moveForward() { move(-1); }
    void moveBackward() { move(+1); }

private:
    void move(int delta);

    Session& m_session;
    SheetCardView* m_card;
    SheetListMode m_mode;
    bool m_manage;
    SheetsChanged m_changed;
};

// Opens the sheet list positioned on activeSheetId.  Chosen when a sheet
// was chosen: SheetsQuery(session) is then on it; Closed; Refused.
Outcome ShowSheetList(Session& session, const PriceListViews& views, SheetListMode mode, bool manage,
                      qint64 activeSheetId, const SheetsChanged& changed = {});

QString lastSheetText();   // "Záznam nelze smazat: ceník musí obsahovat alespoň jeden list."
QString sheetLockedText(); // the message of a deletion stopped by a lock

} // namespace orv::pricelist
