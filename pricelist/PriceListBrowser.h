#pragma once

#include "core/GridColumns.h"
#include "core/ListBrowser.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/db/Query.h"
#include "pricelist/Groups.h"
#include "pricelist/ItemFilter.h"
#include "pricelist/Items.h"
#include "pricelist/Repricing.h"
#include "pricelist/Sheets.h"
#include "pricelist/Views.h"

#include <QSet>
#include <QString>

#include <functional>

#include <vector>

namespace orv::pricelist {

// What the price list window remembers between openings, per user profile.
struct BrowseState {
    qint64 activeSheetId = 1;
    bool groupsShown = true;
    QString groupSortField; // upper-case field name, empty: unsorted
    QString itemSortField;
    int groupsPanelWidth = 161;
    std::vector<SheetPosition> sheetPositions; // mtSkladPos
    std::vector<GroupPosition> groupPositions; // mtSkupinaPos
};

// Reads the browse state from the stores in memory (after LoadUserSettings);
// the sort fields are those of the grids' arrangements, so a sort column
// that is not among the shown columns reads as none.
BrowseState LoadBrowseState(UserSettings& settings);
// Hands the browse state to the stores for the next SaveUserSettings.
void KeepBrowseState(UserSettings& settings, const BrowseState& state);

// One tab of the window: a sheet.
struct SheetTab {
    qint64 id = 0;
    QString caption;
};

// The enabled state of the window's commands (UpdateBrowseButtons).
struct BrowseButtons {
    bool groupsCaptionHighlighted = false; // "Skupiny"; otherwise "Položky"
    bool okVisible = false;                // pick mode only
    bool okEnabled = false;
    bool editEnabled = false;   // "Opravit"
    bool copyEnabled = false;   // "Kopírovat"
    bool deleteEnabled = false; // "Vyjmout"
    bool printEnabled = false;  // "Tisk"
    bool moveToGroupEnabled = false;
    QString filterCaption; // "Filtr", or "Filtr !" in bold while the items are filtered
    bool filterBold = false;
};

enum class PriceListMode { Browse = 0, Pick = 1 };
// KeepOpen leaves the window's queries and marks alive for the next pick;
// Finish closes them without showing the window.
enum class PriceListPhase { Normal = 0, KeepOpen = 1, Finish = 2 };
// What the marks of the two grids allow a command to work on.
enum class MarkedSelectionKind { Unusable, Groups, Items };

// The logic of the price list window "Ceník": its three queries (sheets in
// SheetsQuery(session), groups, items), the browse state with the remembered
// positions, tabs, marks of both grids, sorting, type-to-find, and every
// command of the window.  The window draws from it and forwards to it.
class PriceListBrowser {
public:
    PriceListBrowser(Session& session, PriceListViews views, IdentifierViews identifierViews = {});

    // Binds the browse state to the user settings: loaded with them and
    // handed back before they are saved.
    void attachSettings(UserSettings& settings);
    BrowseState& state() { return m_state; }
    const BrowseState& state() const { return m_state; }
    void setViews(const PriceListViews& views) { m_views = views; }
    const PriceListViews& views() const { return m_views; }

    // Opens the window: Chosen when the user confirmed an item (pick mode),
    // Closed otherwise; Refused when refused and for Finish.
    Outcome ShowPriceList(PriceListMode mode, bool closeAfter, PriceListPhase phase);
    PriceListMode mode() const { return m_mode; }

    // The three result sets.
    db::Query& sheets() { return SheetsQuery(m_session); }
    db::Query& groups() { return m_groups; }
    db::Query& items() { return m_items; }
    qint64 currentGroupId() const;
    qint64 currentItemId() const;

    // Tabs, one per sheet in Poradi order.
    const std::vector<SheetTab>& tabs() const { return m_tabs; }
    int activeTab() const;
    void changeTab(int index);

    // Loading and remembering positions.
    void LoadSheetView();
    void LoadGroupItems(qint64 fallbackItemId = 0);
    void SaveBrowsePosition();

    // The window moved a grid's current row (scroll, click, keys).
    void setCurrentGroupRow(int row);
    void setCurrentItemRow(int row);
    // Which grid has the focus; the buttons follow it.
    void setGroupGridFocused(bool focused);
    bool groupGridFocused() const { return m_groupFocus; }

    BrowseButtons UpdateBrowseButtons() const;

    // Grid columns as the profile arranged them; the catalogue by default.
    std::vector<GridColumn>& itemColumns() { return m_itemColumns; }
    std::vector<GridColumn>& groupColumns() { return m_groupColumns; }
    // Title click: sorts by a sortable column, keeping the current row.
    void sortItems(const QString& field);
    void sortGroups(const QString& field);
    // Type-to-find: moves to the first row whose sort column starts with
    // text, ignoring case.  False when no row matches or no sort column.
    bool findItem(const QString& text);
    bool findGroup(const QString& text);

    // Marks, kept by ID; listed in grid order.
    void setItemMarked(qint64 id, bool marked);
    void setGroupMarked(qint64 id, bool marked);
    bool isItemMarked(qint64 id) const { return m_itemMarks.contains(id); }
    bool isGroupMarked(qint64 id) const { return m_groupMarks.contains(id); }
    std::vector<qint64> markedItems() const;
    std::vector<qint64> markedGroups() const;
    void clearItemMarks();
    void clearGroupMarks();
    // Unusable when nothing usable is marked (message shown), else Groups or Items.
    MarkedSelectionKind MarkedSelection(bool withBulkHint);

    // Commands of the window.
    bool ok();           // pick mode: true closes the window with Chosen
    bool activateItem(); // Enter or double click on an item; true closes with Chosen
    void activateGroup(bool doubleClick);
    void addItem();
    void addGroup();
    void addSheet();
    void edit();       // "Opravit"
    void copy();       // "Kopírovat"
    void remove();     // "Vyjmout"
    void refresh();    // "Obnovit"
    void showSheets(); // "Listy"
    void toggleGroups();
    void moveToGroup(); // "Přesunout do skupiny..."
    void moveToSheet(); // "Přesunout do listu..."
    // "Přecenit nákupní a prodejní ceny" and "Hromadně nastavit údaje na položkách": the marks of one grid
    // (MarkedSelection with the bulk hint) go to `start` as the pass's scope, with the window's item
    // filter; after a pass (start returns Done) both grids' marks are cleared and both lists read again,
    // on the group and item that were current.
    void bulkOnMarks(const std::function<Outcome(PassScope)>& start);
    // "Filtr": the item filter dialog; on OK the items are narrowed or shown all again.
    void applyItemFilter();

    // The filter dialog's entries live while the window is open; a new opening starts from the defaults.
    ItemFilterDialog& itemFilter() { return m_itemFilter; }
    // The filter text in force on the items, empty when none: what the print and export copy.
    QString itemFilterText() const { return m_items.isFiltered() ? m_items.filterText() : QString(); }

    Outcome ShowSheetList(SheetListMode mode, bool manage);
    DeletionResult DeleteGroup();
    void DeleteItems();
    // Where a new or copied item goes: the active sheet and its current
    // group, or the basic group with groups hidden.
    ItemCardTarget newItemTarget();

    // Pick-mode contract: after ShowPriceList returned Chosen, the chosen item
    // and then the marked items from the last marked one back, each passing
    // the OK check (an item refused with the warning is left out); the
    // marks are used up.
    std::vector<qint64> takePickedItems();
    // The offer card's pick: the window in pick mode, kept open between
    // picks; the chosen and marked items are taken while the items query is
    // still open.  Empty when the window was closed or refused.
    std::vector<qint64> PickItems();
    // Ends a card's series of picks: the position is saved, the queries close.
    void EndPicks();

private:
    QString itemsSql(const QString& where) const;
    void openSorted(db::Query& q, const QString& base, const QString& sortField);
    bool findIn(db::Query& q, const QString& field, const QString& text);
    void rebuildTabs();
    void sheetsChanged(bool deleted);
    void finish(bool closeAfter);
    void openItemCard(ItemCardMode mode);
    void openGroupCard(bool isNew, bool isCopy);
    void afterGroupMove();
    void notifyButtons();
    void moveMarked(bool toSheet);

    Session& m_session;
    PriceListViews m_views;
    BrowseState m_state;
    db::Query m_groups;
    db::Query m_items;
    ItemFilterDialog m_itemFilter;
    QString m_groupsBase;
    QString m_itemsBase;
    std::vector<SheetTab> m_tabs;
    std::vector<GridColumn> m_itemColumns;
    std::vector<GridColumn> m_groupColumns;
    ListMarks m_itemMarks;
    ListMarks m_groupMarks;
    PriceListMode m_mode = PriceListMode::Browse;
    bool m_loading = false;
    // A load of the sheet view or of a group's items ended in a database
    // error: the tabs and lists may not match, and "Obnovit" loads it all.
    bool m_viewStale = false;
    bool m_groupFocus = false;
    bool m_open = false;
    bool m_busyEdit = false;
    bool m_deleting = false;
};

QString noMarksText();    // "Musíte nejprve označit položky nebo skupiny, ..."
QString mixedMarksText(); // "Jsou označené položky i skupiny - ..."

} // namespace orv::pricelist
