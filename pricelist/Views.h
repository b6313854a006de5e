#pragma once

#include "core/Outcome.h"
#include "core/db/Query.h"

#include <QString>

#include <functional>

namespace orv::pricelist {

class PriceListBrowser;
class SheetList;
class GroupPicker;
class MoveMarkedDialog;
class ItemFilterView;

// The price list's windows as its logic sees them.  Each one shows modally
// and returns OK (true) or Storno; the logic owns the working copy, the
// order of questions and messages, the lock and the save, and a window only
// edits fields and forwards its commands to the logic object it is given.

// The sheet card "Ceníkový list": one field "Název listu" (30 characters).
// `check` is what OK asks before the card may close (false after its
// message); the card stays where it is, the focus in the field to fix.
struct SheetCardCopy {
    QString nazev;
    std::function<bool(const SheetCardCopy&)> check;
};
class SheetCardView {
public:
    virtual ~SheetCardView() = default;
    // readOnly: OK disabled.
    virtual bool exec(SheetCardCopy& copy, bool readOnly) = 0;
};

// The group card "Ceníková skupina": "Kód" (10) and "Název skupiny" (50).
struct GroupCardCopy {
    QString kod;
    QString nazev;
    std::function<bool(const GroupCardCopy&)> check; // as on the sheet card
};
class GroupCardView {
public:
    virtual ~GroupCardView() = default;
    virtual bool exec(GroupCardCopy& copy, bool readOnly) = 0;
};

// The sheet list "Seznam listů".  The window calls list.shown() once it is
// visible, forwards its buttons to the list and returns true when a sheet
// was chosen (Enter, double click or OK, only while list.buttons().okEnabled).
class SheetListView {
public:
    virtual ~SheetListView() = default;
    virtual bool exec(SheetList& list) = 0;
};

// The group picker "Výběr skladové skupiny".
class GroupPickerView {
public:
    virtual ~GroupPickerView() = default;
    virtual bool exec(GroupPicker& picker) = 0;
};

// What the move runs through while it works: the buttons that change while
// it runs and the progress bar.  The move reports progress only between its
// transactions; the window then paints and takes its pending events, so a
// click on "Přerušit" reaches MoveMarkedDialog::requestAbort there.
class MoveProgress {
public:
    virtual ~MoveProgress() = default;
    virtual void moveStarted(int maximum) = 0; // hide OK, Storno, choosers; show "Přerušit"
    virtual void moveProgressed(int value) = 0;
};

// The dialog "Hromadné operace".  OK calls dialog.accept(*this): Stay keeps
// the dialog open, Moved closes it with true, Failed with false.
class MoveDialogView : public MoveProgress {
public:
    virtual bool exec(MoveMarkedDialog& dialog) = 0;
};

// The item card belongs to the item card's own code; the browser reaches it
// through this interface.  New and Copy save into target (the window's
// sheet and its current group, or the sheet's basic group with groups
// hidden) and position items on the new row; Edit works on the current row
// of items, which the browser has refreshed when the item stamp was newer.
// The opener makes its own rights test and takes its own lock.
enum class ItemCardMode { New, Edit, Copy };
struct ItemCardTarget {
    qint64 sheetId = 0;
    qint64 groupId = 0;
};
class ItemCardOpener {
public:
    virtual ~ItemCardOpener() = default;
    // Saved, Cancelled, or Refused (also when it failed).
    virtual Outcome openItemCard(ItemCardMode mode, db::Query& items, const ItemCardTarget& target) = 0;
};

// The price list window "Ceník" over its browser: it draws the tabs, the
// groups panel and the items grid from the browser's queries and state and
// forwards every command; the notifications tell it what to redraw.
class PriceListWindow {
public:
    virtual ~PriceListWindow() = default;
    // Modal: Chosen after an item was confirmed (pick mode), Closed.
    virtual Outcome exec(PriceListBrowser& browser) = 0;
    virtual void tabsChanged() {}
    virtual void groupsChanged() {} // the groups query was loaded again, moved or closed
    virtual void itemsChanged() {}  // the items query was loaded again or moved
    virtual void marksChanged() {}
    virtual void buttonsChanged() {}
    virtual void focusItemGrid() {}
    virtual void focusGroupGrid() {}
};

// Every window the price list logic may open.  A pointer left null is a
// window not available; the commands that need it do nothing.
struct PriceListViews {
    PriceListWindow* window = nullptr;
    SheetListView* sheetList = nullptr;
    SheetCardView* sheetCard = nullptr;
    GroupPickerView* groupPicker = nullptr;
    GroupCardView* groupCard = nullptr;
    MoveDialogView* moveDialog = nullptr;
    ItemCardOpener* itemCard = nullptr;
    ItemFilterView* itemFilter = nullptr; // "Filtr"
};

} // namespace orv::pricelist
