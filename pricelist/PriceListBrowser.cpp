#include "pricelist/PriceListBrowser.h"

#include "core/Locks.h"
#include "core/TableStamps.h"
#include "core/db/Statements.h"
#include "pricelist/Grids.h"
#include "pricelist/Groups.h"
#include "pricelist/Sheets.h"

#include <algorithm>
#include <exception>

namespace orv::pricelist {

namespace {

// Sets a flag for a scope and clears it on every way out, a database error
// included, so a command never stays blocked after a failure.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    void end() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

const QString kId = QStringLiteral("ID");

qint64 currentIdOf(const db::Query& q) {
    return q.isOpen() && !q.eof() ? q.field(kId).toInt() : 0;
}

} // namespace

QString noMarksText() {
    return QStringLiteral("Musíte nejprve označit položky nebo skupiny, se kterými chcete pracovat.");
}

QString mixedMarksText() {
    return QStringLiteral("Jsou označené položky i skupiny - musíte označit jen položky nebo jen skupiny.");
}

BrowseState LoadBrowseState(UserSettings& settings) {
    BrowseState s;
    s.activeSheetId = settings.settings.intValue(UserKey::PriceListSheetId);
    s.groupsShown = settings.settings.boolValue(UserKey::PriceListGroupsShown);
    s.groupSortField = LoadGridArrangement(settings, PriceGroupsGrid()).sortField;
    s.itemSortField = LoadGridArrangement(settings, PriceItemsGrid()).sortField;
    s.groupsPanelWidth = static_cast<int>(settings.settings.intValue(UserKey::PriceGroupsPanelWidth));
    s.sheetPositions = DecodeSheetPositions(settings.memo.stored(MemoKey::SheetPositions));
    s.groupPositions = DecodeGroupPositions(settings.memo.stored(MemoKey::GroupPositions));
    return s;
}

void KeepBrowseState(UserSettings& settings, const BrowseState& s) {
    settings.settings.setInt(UserKey::PriceListSheetId, s.activeSheetId);
    settings.settings.setBool(UserKey::PriceListGroupsShown, s.groupsShown);
    settings.settings.setText(UserKey::PriceGroupsSortField, s.groupSortField);
    settings.settings.setText(UserKey::PriceItemsSortField, s.itemSortField);
    settings.settings.setInt(UserKey::PriceGroupsPanelWidth, s.groupsPanelWidth);
    settings.memo.setText(MemoKey::SheetPositions, EncodeSheetPositions(s.sheetPositions));
    settings.memo.setText(MemoKey::GroupPositions, EncodeGroupPositions(s.groupPositions));
}

PriceListBrowser::PriceListBrowser(Session& session, PriceListViews views, IdentifierViews identifierViews)
    : m_session(session), m_views(views), m_groups(session.agenda), m_items(session.agenda),
      m_itemFilter(session, identifierViews), m_itemColumns(PriceItemsGrid().columns),
      m_groupColumns(PriceGroupsGrid().columns) {}

void PriceListBrowser::attachSettings(UserSettings& settings) {
    settings.bind({[this, &settings] {
                       m_state = LoadBrowseState(settings);
                       m_itemColumns = LoadGridArrangement(settings, PriceItemsGrid()).columns;
                       m_groupColumns = LoadGridArrangement(settings, PriceGroupsGrid()).columns;
                   },
                   [this, &settings] { KeepBrowseState(settings, m_state); }});
}

qint64 PriceListBrowser::currentGroupId() const {
    return currentIdOf(m_groups);
}
qint64 PriceListBrowser::currentItemId() const {
    return currentIdOf(m_items);
}

void PriceListBrowser::notifyButtons() {
    if (m_views.window)
        m_views.window->buttonsChanged();
}

// --- opening and closing --------------------------------------------------

Outcome PriceListBrowser::ShowPriceList(PriceListMode mode, bool closeAfter, PriceListPhase phase) {
    if (phase == PriceListPhase::Finish) {
        finish(closeAfter);
        return Outcome::Refused;
    }
    if (!CheckAccess(m_session.currentUser, Module::PriceList, Operation::OpenList, *m_session.port))
        return Outcome::Refused;
    m_mode = mode;
    // A later pick of the same offer finds the window as it was left.
    const bool reuse = phase == PriceListPhase::KeepOpen && m_open && m_items.isOpen();
    if (!reuse) {
        BusyScope busy(*m_session.port, QStringLiteral("Načítám seznam Ceníku\nprosím čekejte..."));
        db::Query& sheets = SheetsQuery(m_session);
        sheets.setSql(sheetsSql());
        sheets.open();
        if (m_items.isFiltered())
            m_items.clearFilter();
        m_itemFilter.entries = ItemFilterEntries{};
        rebuildTabs();
        m_items.setSql(QStringLiteral("SELECT * FROM Zasoby WHERE ID = -1"));
        m_items.open();
        LoadSheetView();
        if (m_session.tableStamps) {
            m_session.tableStamps->rememberTableStamp(QStringLiteral("Zasoby"));
            m_session.tableStamps->rememberTableStamp(QStringLiteral("Skupiny"));
        }
        m_open = true;
    }
    clearItemMarks();
    m_groupFocus = false;
    if (m_views.window) {
        m_views.window->focusItemGrid();
        m_views.window->buttonsChanged();
    }
    const Outcome result = m_views.window ? m_views.window->exec(*this) : Outcome::Closed;
    if (phase == PriceListPhase::KeepOpen)
        return result;
    finish(closeAfter);
    return result;
}

void PriceListBrowser::finish(bool closeAfter) {
    if (m_open)
        SaveBrowsePosition();
    if (closeAfter) {
        SheetsQuery(m_session).close();
        m_groups.close();
        m_items.close();
        m_itemMarks.clear();
        m_groupMarks.clear();
        m_open = false;
    }
}

// --- tabs ----------------------------------------------------------------

namespace {
// Marks the view stale when the load it guards ends in an exception; a
// whole load of the sheet view that completes makes it fresh again.
class StaleOnError {
public:
    StaleOnError(bool& stale, bool wholeView)
        : m_stale(stale), m_wholeView(wholeView), m_exceptions(std::uncaught_exceptions()) {}
    ~StaleOnError() {
        if (std::uncaught_exceptions() > m_exceptions)
            m_stale = true;
        else if (m_wholeView)
            m_stale = false;
    }
    StaleOnError(const StaleOnError&) = delete;
    StaleOnError& operator=(const StaleOnError&) = delete;

private:
    bool& m_stale;
    bool m_wholeView;
    int m_exceptions;
};
} // namespace

void PriceListBrowser::rebuildTabs() {
    db::Query& sheets = SheetsQuery(m_session);
    if (!sheets.isOpen()) {
        sheets.setSql(sheetsSql());
        sheets.open();
    } else {
        sheets.requery();
    }
    m_tabs.clear();
    for (int r = 0; r < sheets.rowCount(); ++r)
        m_tabs.push_back({sheets.field(r, kId).toInt(), sheets.field(r, QStringLiteral("Nazev")).toString()});
    if (!m_tabs.empty() && activeTab() < 0)
        m_state.activeSheetId = m_tabs.back().id;
    if (m_views.window)
        m_views.window->tabsChanged();
}

int PriceListBrowser::activeTab() const {
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].id == m_state.activeSheetId)
            return static_cast<int>(i);
    }
    return -1;
}

void PriceListBrowser::changeTab(int index) {
    if (index < 0 || index >= static_cast<int>(m_tabs.size()) || index == activeTab())
        return;
    SaveBrowsePosition();
    m_state.activeSheetId = m_tabs[static_cast<std::size_t>(index)].id;
    if (m_views.window)
        m_views.window->tabsChanged();
    LoadSheetView();
}

void PriceListBrowser::sheetsChanged(bool deleted) {
    const qint64 before = m_state.activeSheetId;
    rebuildTabs();
    if ((deleted || before != m_state.activeSheetId) && m_items.isOpen())
        LoadSheetView();
}

// --- loading and positions -------------------------------------------------

void PriceListBrowser::openSorted(db::Query& q, const QString& base, const QString& sortField) {
    q.setSql(base + SortClause(sortField));
    q.open();
}

void PriceListBrowser::LoadSheetView() {
    StaleOnError stale(m_viewStale, true);
    const QString sheet = QString::number(m_state.activeSheetId);
    const auto sp = std::find_if(m_state.sheetPositions.begin(), m_state.sheetPositions.end(),
                                 [&](const SheetPosition& p) { return p.sheetId == m_state.activeSheetId; });
    const bool found = sp != m_state.sheetPositions.end();
    FlagScope loading(m_loading);
    m_groupMarks.clear();
    if (m_state.groupsShown) {
        m_groupsBase = QStringLiteral("SELECT * FROM Skupiny WHERE Sklad=") + sheet;
        openSorted(m_groups, m_groupsBase, SortableField(m_groupColumns, m_state.groupSortField));
        if (found)
            m_groups.locate(sp->groupId);
        loading.end();
        if (m_views.window)
            m_views.window->groupsChanged();
        LoadGroupItems(found ? sp->itemId : 0);
    } else {
        m_groups.close();
        m_itemsBase = QStringLiteral("SELECT * FROM Zasoby WHERE Sklad=") + sheet;
        openSorted(m_items, m_itemsBase, SortableField(m_itemColumns, m_state.itemSortField));
        if (found)
            m_items.locate(sp->itemId);
        loading.end();
        if (m_views.window) {
            m_views.window->groupsChanged();
            m_views.window->itemsChanged();
        }
    }
    clearItemMarks();
    notifyButtons();
}

void PriceListBrowser::LoadGroupItems(qint64 fallbackItemId) {
    StaleOnError stale(m_viewStale, false);
    m_itemMarks.clear();
    const qint64 group = currentGroupId();
    m_itemsBase =
        QStringLiteral("SELECT * FROM Zasoby WHERE Skupina = ") + QString::number(group ? group : -1);
    openSorted(m_items, m_itemsBase, SortableField(m_itemColumns, m_state.itemSortField));
    const auto gp = std::find_if(m_state.groupPositions.begin(), m_state.groupPositions.end(),
                                 [&](const GroupPosition& p) { return p.groupId == group; });
    if (!(gp != m_state.groupPositions.end() && m_items.locate(gp->itemId)) && fallbackItemId)
        m_items.locate(fallbackItemId);
    if (m_views.window) {
        m_views.window->itemsChanged();
        m_views.window->marksChanged();
    }
    notifyButtons();
}

void PriceListBrowser::SaveBrowsePosition() {
    if (!m_items.isOpen())
        return;
    const qint64 item = currentItemId();
    qint64 group = 0;
    if (m_state.groupsShown && m_groups.isOpen())
        group = currentGroupId();
    else if (item)
        group = m_items.field(QStringLiteral("Skupina")).toInt();
    auto sp = std::find_if(m_state.sheetPositions.begin(), m_state.sheetPositions.end(),
                           [&](const SheetPosition& p) { return p.sheetId == m_state.activeSheetId; });
    if (sp == m_state.sheetPositions.end())
        m_state.sheetPositions.push_back({m_state.activeSheetId, group, item});
    else {
        sp->groupId = group;
        sp->itemId = item;
    }
    if (group == 0)
        return;
    auto gp = std::find_if(m_state.groupPositions.begin(), m_state.groupPositions.end(),
                           [&](const GroupPosition& p) { return p.groupId == group; });
    if (gp == m_state.groupPositions.end())
        m_state.groupPositions.push_back({group, item});
    else
        gp->itemId = item;
}

void PriceListBrowser::setCurrentGroupRow(int row) {
    if (!m_groups.isOpen() || row == m_groups.position())
        return;
    if (m_loading) {
        m_groups.setPosition(row);
        return;
    }
    if (m_state.groupsShown)
        SaveBrowsePosition();
    if (!m_groups.setPosition(row))
        return;
    if (m_views.window)
        m_views.window->groupsChanged();
    LoadGroupItems();
}

void PriceListBrowser::setCurrentItemRow(int row) {
    if (m_items.isOpen())
        m_items.setPosition(row);
}

void PriceListBrowser::setGroupGridFocused(bool focused) {
    m_groupFocus = focused && m_state.groupsShown;
    notifyButtons();
}

BrowseButtons PriceListBrowser::UpdateBrowseButtons() const {
    BrowseButtons b;
    const bool groupSide = m_groupFocus && m_state.groupsShown;
    b.groupsCaptionHighlighted = groupSide;
    b.okVisible = m_mode == PriceListMode::Pick;
    const int rows = groupSide ? (m_groups.isOpen() ? m_groups.rowCount() : 0)
                               : (m_items.isOpen() ? m_items.rowCount() : 0);
    b.okEnabled = b.okVisible && !groupSide && rows > 0;
    b.editEnabled = b.copyEnabled = b.deleteEnabled = b.printEnabled = b.moveToGroupEnabled = rows > 0;
    b.filterBold = m_items.isFiltered();
    b.filterCaption = b.filterBold ? QStringLiteral("Filtr !") : QStringLiteral("Filtr");
    return b;
}

// --- sorting and finding ---------------------------------------------------

void PriceListBrowser::sortItems(const QString& field) {
    const QString sort = SortableField(m_itemColumns, field);
    if (sort.isEmpty() || !m_items.isOpen() || m_itemsBase.isEmpty())
        return;
    const qint64 id = currentItemId();
    m_state.itemSortField = sort;
    openSorted(m_items, m_itemsBase, sort);
    m_items.locate(id);
    if (m_views.window)
        m_views.window->itemsChanged();
}

void PriceListBrowser::sortGroups(const QString& field) {
    const QString sort = SortableField(m_groupColumns, field);
    if (sort.isEmpty() || !m_groups.isOpen())
        return;
    const qint64 id = currentGroupId();
    m_state.groupSortField = sort;
    {
        FlagScope loading(m_loading);
        openSorted(m_groups, m_groupsBase, sort);
        m_groups.locate(id);
    }
    if (m_views.window)
        m_views.window->groupsChanged();
}

bool PriceListBrowser::findIn(db::Query& q, const QString& field, const QString& text) {
    const int r = FindRow(q, field, text);
    if (r < 0)
        return false;
    if (&q == &m_groups)
        setCurrentGroupRow(r);
    else
        q.setPosition(r);
    return true;
}

bool PriceListBrowser::findItem(const QString& text) {
    const bool found = findIn(m_items, SortableField(m_itemColumns, m_state.itemSortField), text);
    if (found && m_views.window)
        m_views.window->itemsChanged();
    return found;
}

bool PriceListBrowser::findGroup(const QString& text) {
    return findIn(m_groups, SortableField(m_groupColumns, m_state.groupSortField), text);
}

// --- marks -----------------------------------------------------------------

void PriceListBrowser::setItemMarked(qint64 id, bool marked) {
    m_itemMarks.set(id, marked);
    if (m_views.window)
        m_views.window->marksChanged();
}

void PriceListBrowser::setGroupMarked(qint64 id, bool marked) {
    m_groupMarks.set(id, marked);
    if (m_views.window)
        m_views.window->marksChanged();
}

std::vector<qint64> PriceListBrowser::markedItems() const {
    return m_itemMarks.inListOrder(m_items);
}

std::vector<qint64> PriceListBrowser::markedGroups() const {
    return m_state.groupsShown ? m_groupMarks.inListOrder(m_groups) : std::vector<qint64>();
}

void PriceListBrowser::clearItemMarks() {
    m_itemMarks.clear();
    if (m_views.window)
        m_views.window->marksChanged();
}

void PriceListBrowser::clearGroupMarks() {
    m_groupMarks.clear();
    if (m_views.window)
        m_views.window->marksChanged();
}

MarkedSelectionKind PriceListBrowser::MarkedSelection(bool withBulkHint) {
    const bool items = !markedItems().empty();
    const bool groups = !markedGroups().empty();
    if (!items && !groups) {
        QString text = noMarksText();
        if (withBulkHint)
            text += QStringLiteral(
                "\n\nPokud se jedná o hromadnou změnu údajů nebo o hromadné přecenění, spusťte "
                "požadovanou funkci z hlavní plochy (menu Ostatní >> Operace s ceníkem).");
        m_session.port->warning(text);
        return MarkedSelectionKind::Unusable;
    }
    if (items && groups) {
        m_session.port->warning(mixedMarksText());
        return MarkedSelectionKind::Unusable;
    }
    return groups ? MarkedSelectionKind::Groups : MarkedSelectionKind::Items;
}

// --- pick mode ---------------------------------------------------------------

bool PriceListBrowser::ok() {
    if (m_mode != PriceListMode::Pick)
        return false;
    const std::vector<qint64> marked = markedItems();
    if (!marked.empty()) {
        m_items.locate(marked.back());
        if (m_views.window)
            m_views.window->itemsChanged();
    }
    if (m_items.eof())
        return false;
    if (m_items.field(QStringLiteral("Chyba")).toBool()) {
        m_session.port->warning(itemWithErrorText());
        return false;
    }
    return true;
}

std::vector<qint64> PriceListBrowser::takePickedItems() {
    std::vector<qint64> out;
    if (!m_items.isOpen() || m_items.eof())
        return out;
    out.push_back(currentItemId());
    m_itemMarks.set(currentItemId(), false);
    while (!markedItems().empty()) {
        const bool taken = ok();
        const qint64 id = currentItemId();
        if (taken)
            out.push_back(id);
        // A refused item is left out; it would otherwise be offered forever.
        m_itemMarks.set(id, false);
    }
    if (m_views.window)
        m_views.window->marksChanged();
    return out;
}

std::vector<qint64> PriceListBrowser::PickItems() {
    if (ShowPriceList(PriceListMode::Pick, false, PriceListPhase::KeepOpen) != Outcome::Chosen)
        return {};
    return takePickedItems();
}

void PriceListBrowser::EndPicks() {
    ShowPriceList(PriceListMode::Pick, true, PriceListPhase::Finish);
}

// --- commands ----------------------------------------------------------------

bool PriceListBrowser::activateItem() {
    if (m_mode == PriceListMode::Pick)
        return ok();
    openItemCard(ItemCardMode::Edit);
    return false;
}

void PriceListBrowser::activateGroup(bool doubleClick) {
    if (doubleClick || m_mode == PriceListMode::Browse)
        openGroupCard(false, false);
}

void PriceListBrowser::addItem() {
    openItemCard(ItemCardMode::New);
}
void PriceListBrowser::addGroup() {
    openGroupCard(true, false);
}
void PriceListBrowser::addSheet() {
    ShowSheetList(SheetListMode::ChooseAndAdd, true);
}
void PriceListBrowser::showSheets() {
    ShowSheetList(SheetListMode::Choose, true);
}

void PriceListBrowser::edit() {
    if (m_busyEdit)
        return;
    FlagScope busy(m_busyEdit);
    if (m_groupFocus && m_state.groupsShown)
        openGroupCard(false, false);
    else
        openItemCard(ItemCardMode::Edit);
}

void PriceListBrowser::copy() {
    if (m_busyEdit)
        return;
    FlagScope busy(m_busyEdit);
    if (m_groupFocus && m_state.groupsShown)
        openGroupCard(false, true);
    else
        openItemCard(ItemCardMode::Copy);
}

void PriceListBrowser::remove() {
    if (m_groupFocus && m_state.groupsShown)
        DeleteGroup();
    else
        DeleteItems();
}

void PriceListBrowser::applyItemFilter() {
    if (!m_views.itemFilter || !m_items.isOpen())
        return;
    if (!ApplyItemFilter(m_session, m_itemFilter, *m_views.itemFilter, m_items, [this] { clearItemMarks(); }))
        return;
    if (m_views.window) {
        m_views.window->itemsChanged();
        m_views.window->marksChanged();
    }
    notifyButtons();
}

void PriceListBrowser::refresh() {
    clearItemMarks();
    clearGroupMarks();
    if (m_viewStale || !m_items.isOpen() || (m_state.groupsShown && !m_groups.isOpen())) {
        // The group the user went to stays chosen when the sheet still has it.
        const qint64 group = m_state.groupsShown && m_groups.isOpen() ? currentGroupId() : 0;
        rebuildTabs();
        LoadSheetView();
        if (group && currentGroupId() != group && m_groups.locate(group)) {
            if (m_views.window)
                m_views.window->groupsChanged();
            LoadGroupItems();
        }
        notifyButtons();
        return;
    }
    if (m_state.groupsShown && m_groups.isOpen()) {
        const qint64 before = currentGroupId();
        RefreshCurrentRecord(m_groups);
        if (m_views.window)
            m_views.window->groupsChanged();
        if (currentGroupId() != before) {
            LoadGroupItems();
            return;
        }
    }
    if (m_items.isOpen())
        RefreshCurrentRecord(m_items);
    if (m_views.window)
        m_views.window->itemsChanged();
    notifyButtons();
}

void PriceListBrowser::toggleGroups() {
    SaveBrowsePosition();
    m_state.groupsShown = !m_state.groupsShown;
    LoadSheetView();
    if (!m_state.groupsShown) {
        m_groupFocus = false;
        if (m_views.window)
            m_views.window->focusItemGrid();
        notifyButtons();
    }
}

ItemCardTarget PriceListBrowser::newItemTarget() {
    ItemCardTarget t;
    t.sheetId = m_state.activeSheetId;
    t.groupId = m_state.groupsShown ? currentGroupId() : 0;
    if (t.groupId == 0)
        t.groupId = BasicGroupOf(m_session, t.sheetId);
    return t;
}

void PriceListBrowser::openItemCard(ItemCardMode mode) {
    if (!m_views.itemCard)
        return;
    if (mode != ItemCardMode::New) {
        if (m_items.eof())
            return;
        // Changes made at other workstations are seen before editing.
        if (m_session.tableStamps && m_session.tableStamps->takeTableChange(QStringLiteral("Zasoby")) &&
            RefreshCurrentRecord(m_items, *m_session.port) != Outcome::Done) {
            if (m_views.window)
                m_views.window->itemsChanged();
            notifyButtons();
            return;
        }
    }
    m_views.itemCard->openItemCard(mode, m_items, newItemTarget());
    if (m_views.window) {
        m_views.window->itemsChanged();
        m_views.window->focusItemGrid();
    }
    notifyButtons();
}

void PriceListBrowser::openGroupCard(bool isNew, bool isCopy) {
    if (!m_views.groupCard)
        return;
    if (!isNew && (!m_groups.isOpen() || m_groups.eof()) && m_state.groupsShown)
        return;
    GroupCardRequest r;
    r.isNew = isNew;
    r.isCopy = isCopy;
    r.sheetId = m_state.activeSheetId;
    r.groupsPanelShown = m_state.groupsShown;
    const qint64 before = currentGroupId();
    if (m_state.groupsShown) {
        clearGroupMarks();
        SaveBrowsePosition();
    }
    OpenGroupCard(m_session, *m_views.groupCard, m_groups, r);
    if (m_state.groupsShown) {
        if (m_views.window)
            m_views.window->groupsChanged();
        if (currentGroupId() != before)
            LoadGroupItems();
        m_groupFocus = true;
        if (m_views.window)
            m_views.window->focusGroupGrid();
    }
    notifyButtons();
}

Outcome PriceListBrowser::ShowSheetList(SheetListMode mode, bool manage) {
    SaveBrowsePosition();
    const Outcome r = pricelist::ShowSheetList(m_session, m_views, mode, manage, m_state.activeSheetId,
                                               [this](bool deleted) { sheetsChanged(deleted); });
    if (r == Outcome::Chosen && manage && !SheetsQuery(m_session).eof()) {
        m_state.activeSheetId = SheetsQuery(m_session).field(kId).toInt();
        rebuildTabs();
        LoadSheetView();
    }
    return r;
}

// --- deleting ----------------------------------------------------------------

DeletionResult PriceListBrowser::DeleteGroup() {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::PriceList, Operation::Delete, port))
        return DeletionResult::Failed;
    if (!m_state.groupsShown || !m_groups.isOpen() || m_groups.eof())
        return DeletionResult::Failed;
    if (!port.question(
            QStringLiteral("Varování: mazání CELÉ SKUPINY!\n\nVyjmutí skupiny je nevratná operace, "
                           "opravdu chcete pokračovat ? Budou smazány všechny položky ve skupině!")))
        return DeletionResult::Failed;
    const qint64 id = currentGroupId();
    if (!MayDeleteRecord(RecordLockPath(m_session, QStringLiteral("Skupiny"), id, false), port))
        return DeletionResult::Failed;
    if (m_groups.field(QStringLiteral("Zakladni")).toBool()) {
        port.warning(QStringLiteral("Skupinu ") + m_groups.field(QStringLiteral("Nazev")).toString() +
                     QStringLiteral(" nelze mazat."));
        return DeletionResult::Failed;
    }
    clearItemMarks();
    clearGroupMarks();
    if (RefreshCurrentRecord(m_groups, port) != Outcome::Done) {
        notifyButtons();
        return DeletionResult::Failed;
    }
    BusyScope busy(port, QStringLiteral("Mazání skupiny\nprosím čekejte..."));
    const qint64 neighbour = NeighbourId(m_groups);
    DeletionResult result = DeletionResult::Failed;
    try {
        result = DeleteGroupRows(m_session, id);
    } catch (const db::DbError& e) {
        busy.hide();
        port.error(e.text());
        return DeletionResult::Failed;
    }
    if (result == DeletionResult::Locked) {
        busy.hide();
        port.warning(groupLockedText());
        return result;
    }
    if (result == DeletionResult::Deleted) {
        FlagScope loading(m_loading);
        m_groups.requery();
        m_groups.locate(neighbour);
    }
    busy.hide();
    if (m_views.window)
        m_views.window->groupsChanged();
    LoadGroupItems();
    return result;
}

void PriceListBrowser::DeleteItems() {
    MessagePort& port = *m_session.port;
    if (m_deleting)
        return;
    if (!CheckAccess(m_session.currentUser, Module::PriceList, Operation::Delete, port))
        return;
    FlagScope deleting(m_deleting);
    const std::vector<qint64> marked = markedItems();
    if (!marked.empty()) {
        if (port.question(
                QStringLiteral("Varování: chystáte se smazat několik záznamů najednou!\n\nVyjmutí položky je "
                               "nevratná operace - opravdu chcete pokračovat a nenávratně smazat označené "
                               "položky?"))) {
            {
                BusyScope busy(port, QStringLiteral("Mazání položek\nprosím čekejte..."));
                DeleteItemRows(m_session, marked, &busy);
            }
            m_items.requery();
            clearItemMarks();
        }
    } else if (!m_items.eof() && port.question(QStringLiteral("Opravdu chcete vyjmout položku?"))) {
        clearItemMarks();
        if (RefreshCurrentRecord(m_items, port) == Outcome::Done) {
            const qint64 neighbour = NeighbourId(m_items);
            if (DeleteItemRows(m_session, {currentItemId()}) == Outcome::Done) {
                m_items.requery();
                m_items.locate(neighbour);
            }
        }
    }
    deleting.end();
    if (m_views.window) {
        m_views.window->itemsChanged();
        m_views.window->focusItemGrid();
    }
    notifyButtons();
}

// --- moving ------------------------------------------------------------------

void PriceListBrowser::moveToGroup() {
    moveMarked(false);
}
void PriceListBrowser::moveToSheet() {
    moveMarked(true);
}

void PriceListBrowser::moveMarked(bool toSheet) {
    MessagePort& port = *m_session.port;
    if (!CheckAccess(m_session.currentUser, Module::PriceList, Operation::Bulk, port))
        return;
    const MarkedSelectionKind selection = MarkedSelection(false);
    if (selection == MarkedSelectionKind::Unusable)
        return;
    if (!toSheet && selection == MarkedSelectionKind::Groups) {
        port.warning(QStringLiteral("Tuto operaci nelze provádět se skupinou."));
        return;
    }
    const MoveKind kind = !toSheet ? MoveKind::ItemsToGroup
                                   : (selection == MarkedSelectionKind::Groups ? MoveKind::GroupsToSheet
                                                                               : MoveKind::ItemsToSheet);
    std::vector<qint64> ids = selection == MarkedSelectionKind::Groups ? markedGroups() : markedItems();
    switch (MoveMarked(m_session, m_views, kind, m_state.activeSheetId, std::move(ids),
                       SortableField(m_groupColumns, m_state.groupSortField))) {
    case MoveResult::NotMoved:
        return;
    case MoveResult::Moved:
        clearItemMarks();
        clearGroupMarks();
        break;
    case MoveResult::PartlyMoved:
        // The marks stay, so the user can move the rest once the cause is gone.
        break;
    }
    afterGroupMove();
}

void PriceListBrowser::bulkOnMarks(const std::function<Outcome(PassScope)>& start) {
    const MarkedSelectionKind selection = MarkedSelection(true);
    if (selection == MarkedSelectionKind::Unusable)
        return;
    PassScope scope;
    scope.kind = selection == MarkedSelectionKind::Groups ? BulkScope::MarkedGroups : BulkScope::MarkedItems;
    scope.ids = selection == MarkedSelectionKind::Groups ? markedGroups() : markedItems();
    scope.itemFilterText = itemFilterText();
    if (start(std::move(scope)) != Outcome::Done)
        return;
    clearItemMarks();
    clearGroupMarks();
    // Both lists show the new values, still on the group and item the user stood on.
    if (m_state.groupsShown && m_groups.isOpen()) {
        FlagScope loading(m_loading);
        m_groups.requery();
    }
    if (m_views.window)
        m_views.window->groupsChanged();
    if (m_items.isOpen()) {
        FlagScope loading(m_loading);
        m_items.requery();
    }
    if (m_session.tableStamps)
        m_session.tableStamps->rememberTableStamp(QStringLiteral("Zasoby"));
    if (m_views.window) {
        m_views.window->itemsChanged();
        m_views.window->marksChanged();
    }
    notifyButtons();
}

void PriceListBrowser::afterGroupMove() {
    if (m_state.groupsShown && m_groups.isOpen()) {
        const qint64 before = currentGroupId();
        {
            FlagScope loading(m_loading);
            m_groups.requery();
        }
        if (m_views.window)
            m_views.window->groupsChanged();
        if (currentGroupId() != before) {
            LoadGroupItems();
            return;
        }
    }
    if (m_items.isOpen())
        m_items.requery();
    if (m_views.window)
        m_views.window->itemsChanged();
    notifyButtons();
}

} // namespace orv::pricelist
