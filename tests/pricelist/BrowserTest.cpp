/*
 * Drives PriceListBrowser over a small price-list database through FakeViews, whose scripts play
 * the window, the item and group cards, the move dialog, the sheet list and the group picker.
 * ScriptedPort records warnings, questions and busy notices and supplies queued answers, which
 * must be set before the call that asks. The browser keeps its active sheet, sort fields and
 * remembered positions in state(); ShowPriceList reads that state on opening, and KeepBrowseState
 * and LoadBrowseState carry it through the user settings. The tests cover access levels,
 * positions, sorting and search, where rows land, locks, all-or-nothing writes, aborting, pick
 * mode, buttons and recovery after a failed read.
 */
#include "core/UserSettings.h"
#include "core/db/Statements.h"
#include "pricelist/Groups.h"
#include "pricelist/PriceListBrowser.h"
#include "tests/pricelist/FakeViews.h"
#include "tests/pricelist/Fixture.h"
#include "tests/support/FailingLocks.h"

#include <QFile>

#include <cerrno>
#include <functional>

using namespace orv;
using namespace orv::pricelist;
using test::ScriptedPort;

namespace {

// A price list of two sheets: sheet1 with the groups "Kabely" (3 items) and
// "Jističe" (2 items) besides its basic group (1 item), sheet2 with its
// basic group only (1 item).
class BrowserFixture : public test::PriceListFixture {
protected:
    // fake is declared before browser, so its views exist when the browser is constructed;
    // swapping the two members would hand the browser views that are not yet built.
    BrowserFixture() : browser(session, fake.views()) {
        kabely = addGroup(sheet1, QStringLiteral("Kabely"), QStringLiteral("KAB"));
        jistice = addGroup(sheet1, QStringLiteral("Jističe"), QStringLiteral("JIS"));
        k1 = addItem(kabely, QStringLiteral("CYKY 3x2,5"));
        k2 = addItem(kabely, QStringLiteral("Šňůra 2x0,75"));
        k3 = addItem(kabely, QStringLiteral("Alfa kabel"));
        j1 = addItem(jistice, QStringLiteral("Jistič B16"));
        // j2 is the only item added with true; the pick-mode test expects it to be refused as an
        // item with Chyba.
        j2 = addItem(jistice, QStringLiteral("Jistič C10"), true);
        b1 = addItem(basic1, QStringLiteral("Krabice"));
        sheet2 = addSheet(QStringLiteral("List 2"));
        // basic1 comes from the fixture; each sheet's basic group is looked up rather than
        // created.
        basic2 = BasicGroupOf(session, sheet2);
        s2item = addItem(basic2, QStringLiteral("Zásuvka"));
        // The state is set before any ShowPriceList, because opening reads it to choose the sheet
        // and the sort order.
        browser.state().activeSheetId = sheet1;
        browser.state().groupSortField = QStringLiteral("NAZEV");
        browser.state().itemSortField = QStringLiteral("POPIS");
    }
    void setLevel(AccessLevel level) {
        // The access level is stored per module, indexed by the Module value.
        session.currentUser.levels[static_cast<int>(Module::PriceList)] = level;
    }
    // Loads the window without closing it.
    void open(PriceListMode mode = PriceListMode::Browse) {
        // false keeps the queries open after the window returns, so the tests can keep working on
        // the grids; port is cleared so later checks see only their own messages.
        ASSERT_EQ(browser.ShowPriceList(mode, false, PriceListPhase::Normal), Outcome::Closed);
        port.clear();
    }
    void goToGroup(qint64 id) {
        // No match leaves the current row unchanged, and the ASSERT then fails; it returns only
        // from this helper, not from the test.
        for (int r = 0; r < browser.groups().rowCount(); ++r)
            if (browser.groups().field(r, "ID").toInt() == id)
                browser.setCurrentGroupRow(r);
        ASSERT_EQ(browser.currentGroupId(), id);
    }
    void goToItem(qint64 id) {
        for (int r = 0; r < browser.items().rowCount(); ++r)
            if (browser.items().field(r, "ID").toInt() == id)
                browser.setCurrentItemRow(r);
        ASSERT_EQ(browser.currentItemId(), id);
    }
    // The IDs come in grid order, so comparisons also check sorting.
    std::vector<qint64> itemIds() {
        std::vector<qint64> out;
        for (int r = 0; r < browser.items().rowCount(); ++r)
            out.push_back(browser.items().field(r, "ID").toInt());
        return out;
    }

    test::FakeViews fake;
    PriceListBrowser browser;
    qint64 kabely = 0, jistice = 0, k1 = 0, k2 = 0, k3 = 0, j1 = 0, j2 = 0, b1 = 0;
    qint64 sheet2 = 0, basic2 = 0, s2item = 0;
};

TEST_F(BrowserFixture, OpeningShowsTabsInOrderAndFallsBackToTheLastSheet) {
    // Sheet 999 does not exist, so opening falls back to the last sheet, sheet2.
    browser.state().activeSheetId = 999;
    int shownResult = 0;
    // The tab count is captured while the window is showing, because with closeAfter true the
    // queries are closed again before ShowPriceList returns.
    fake.window.script = [&] {
        shownResult = static_cast<int>(browser.tabs().size());
        return Outcome::Closed;
    };
    EXPECT_EQ(browser.ShowPriceList(PriceListMode::Browse, true, PriceListPhase::Normal), Outcome::Closed);
    EXPECT_EQ(shownResult, 2);
    EXPECT_EQ(browser.state().activeSheetId, sheet2);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Busy),
              QStringList{QStringLiteral("Načítám seznam Ceníku\nprosím čekejte...")});
    EXPECT_FALSE(port.busyVisible());
    EXPECT_FALSE(browser.items().isOpen()) << "closeAfter closes the queries";
    EXPECT_FALSE(SheetsQuery(session).isOpen());

    setLevel(AccessLevel::NoAccess);
    port.clear();
    // At NoAccess the window is not shown at all, and the refusal comes as an information message.
    EXPECT_EQ(browser.ShowPriceList(PriceListMode::Browse, true, PriceListPhase::Normal), Outcome::Refused);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + denyAccessText()});
}

TEST_F(BrowserFixture, PositionsAreRememberedPerSheetAndPerGroup) {
    open();
    goToGroup(kabely);
    goToItem(k2);
    goToGroup(jistice);
    goToItem(j2);
    goToGroup(kabely);
    // Each group remembers its own last item, so returning to Kabely lands on k2, not on the first
    // row.
    EXPECT_EQ(browser.currentItemId(), k2) << "the group's own last item";
    browser.changeTab(1);
    EXPECT_EQ(browser.state().activeSheetId, sheet2);
    EXPECT_EQ(browser.currentItemId(), s2item);
    browser.changeTab(0);
    EXPECT_EQ(browser.currentGroupId(), kabely);
    EXPECT_EQ(browser.currentItemId(), k2);

    // Hidden groups: all items of the sheet, on the item remembered for the sheet.
    browser.toggleGroups();
    EXPECT_FALSE(browser.groups().isOpen());
    // With groups hidden, the grid lists every item of sheet1: k1, k2, k3, j1, j2 and b1, six in
    // all.
    EXPECT_EQ(browser.items().rowCount(), 6);
    EXPECT_EQ(browser.currentItemId(), k2);
    goToItem(j1);
    browser.toggleGroups();
    // Showing the groups again moves to the group of the current item, not to the group that was
    // current before hiding.
    EXPECT_EQ(browser.currentGroupId(), jistice) << "the current item's group";
    EXPECT_EQ(browser.currentItemId(), j1);

    // The state survives the user settings of the profile.
    UserSettings settings(session);
    settings.settings.load();
    settings.memo.load();
    KeepBrowseState(settings, browser.state());
    // Only the listed keys are saved, so each part of the browse state that should persist must be
    // named here and in the memo save below.
    ASSERT_TRUE(settings.settings.save({UserKey::PriceListSheetId, UserKey::PriceListGroupsShown,
                                        UserKey::PriceGroupsSortField, UserKey::PriceItemsSortField}));
    ASSERT_TRUE(settings.memo.save({MemoKey::SheetPositions, MemoKey::GroupPositions}));
    UserSettings again(session);
    again.settings.load();
    again.memo.load();
    const BrowseState loaded = LoadBrowseState(again);
    EXPECT_EQ(loaded.activeSheetId, sheet1);
    EXPECT_EQ(loaded.sheetPositions, browser.state().sheetPositions);
    EXPECT_EQ(loaded.groupPositions, browser.state().groupPositions);
    EXPECT_EQ(loaded.itemSortField, QStringLiteral("POPIS"));

    PriceListBrowser later(session, fake.views());
    later.state() = loaded;
    ASSERT_EQ(later.ShowPriceList(PriceListMode::Browse, false, PriceListPhase::Normal), Outcome::Closed);
    // The reloaded state brings a fresh browser back to jistice and j1, which were current when
    // the state was kept.
    EXPECT_EQ(later.currentGroupId(), jistice);
    EXPECT_EQ(later.currentItemId(), j1);
}

TEST_F(BrowserFixture, SortingKeepsTheRowAndTypeToFindIgnoresCase) {
    // With no sort field, the items keep insertion order, k1, k2, k3.
    browser.state().itemSortField.clear();
    open();
    goToGroup(kabely);
    EXPECT_EQ(itemIds(), (std::vector<qint64>{k1, k2, k3}));
    goToItem(k2);
    browser.sortItems(QStringLiteral("Popis"));
    // The field is stored upper-cased. By POPIS, "Alfa kabel" comes first, "CYKY" second and
    // "Šňůra" last.
    EXPECT_EQ(itemIds(), (std::vector<qint64>{k3, k1, k2}));
    EXPECT_EQ(browser.currentItemId(), k2);
    EXPECT_EQ(browser.state().itemSortField, QStringLiteral("POPIS"));
    // TextMJ is not sortable, so the sort field stays POPIS.
    browser.sortItems(QStringLiteral("TextMJ")); // not sortable
    EXPECT_EQ(browser.state().itemSortField, QStringLiteral("POPIS"));

    struct Case {
        const char* typed;
        bool found;
        qint64 item;
    };
    for (const Case& k :
         {Case{"šŇ", true, k2}, Case{"a", true, k3}, Case{"cyky 3", true, k1}, Case{"x", false, k1}}) {
        EXPECT_EQ(browser.findItem(QString::fromUtf8(k.typed)), k.found) << k.typed;
        EXPECT_EQ(browser.currentItemId(), k.item) << k.typed;
    }
    // Finding a group is a move of the groups grid: its items follow.
    EXPECT_TRUE(browser.findGroup(QStringLiteral("jis")));
    EXPECT_EQ(browser.currentGroupId(), jistice);
    // The two items shown are those of Jističe, loaded by the group move.
    EXPECT_EQ(browser.items().rowCount(), 2);
}

TEST_F(BrowserFixture, NewAndCopiedItemsGoToTheCurrentGroupOrTheBasicGroup) {
    open();
    goToGroup(jistice);
    goToItem(j1);
    // With the item grid focused, copy opens the item card in Copy mode aimed at the current
    // item's group.
    browser.copy();
    browser.toggleGroups();
    // With groups hidden there is no current group, so a new item goes to the basic group of the
    // active sheet.
    browser.addItem();
    ASSERT_EQ(fake.itemCard.calls.size(), 2u);
    EXPECT_EQ(fake.itemCard.calls[0].mode, ItemCardMode::Copy);
    EXPECT_EQ(fake.itemCard.calls[0].currentItem, j1);
    EXPECT_EQ(fake.itemCard.calls[0].target.groupId, jistice);
    EXPECT_EQ(fake.itemCard.calls[1].mode, ItemCardMode::New);
    EXPECT_EQ(fake.itemCard.calls[1].target.sheetId, sheet1);
    EXPECT_EQ(fake.itemCard.calls[1].target.groupId, basic1);
}

TEST_F(BrowserFixture, BasicGroupRefusesEditDeleteAndMoveButCopiesAsAnOrdinaryGroup) {
    open();
    goToGroup(basic1);
    browser.setGroupGridFocused(true);
    // With the group grid focused, edit acts on the group, and the basic group is refused before
    // any card opens.
    browser.edit();
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Skupinu # Nezařazeno # nelze měnit. Vyberte jinou "
                                         "skupinu.")});
    EXPECT_TRUE(fake.groupCard.shown.empty());

    port.clear();
    port.answer(true);
    // The queued "yes" shows that the refusal comes from the basic-group rule, not from the user.
    EXPECT_EQ(browser.DeleteGroup(), DeletionResult::Failed);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning),
              QStringList{QStringLiteral("Skupinu # Nezařazeno # nelze mazat.")});
    EXPECT_EQ(count("Skupiny", QStringLiteral("ID = ") + QString::number(basic1)), 1);

    // Copy: the same name, an ordinary group, no items.
    session.agenda.execute(QStringLiteral("UPDATE Skupiny SET Kod = 'NEZ' WHERE ID = ") +
                           QString::number(basic1));
    browser.refresh();
    port.clear();
    fake.groupCard.answers = {
        test::FakeGroupCard::Answer{QStringLiteral("NEZ"), QStringLiteral("# Nezařazeno #")}};
    browser.copy();
    ASSERT_EQ(fake.groupCard.shown.size(), 1u);
    EXPECT_EQ(fake.groupCard.shown[0].nazev, QStringLiteral("# Nezařazeno #"));
    EXPECT_EQ(fake.groupCard.shown[0].kod, QStringLiteral("NEZ"));
    const qint64 copyId = browser.currentGroupId();
    EXPECT_NE(copyId, basic1);
    // The copy is an ordinary group (Zakladni 0), gets none of the items, and becomes current with
    // an empty grid.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Zakladni FROM Skupiny WHERE ID = ") + QString::number(copyId)),
              0);
    EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(copyId)), 0);
    EXPECT_EQ(browser.items().rowCount(), 0);

    // Moving the basic group with another group to sheet 2: only the other moves.
    browser.setGroupMarked(basic1, true);
    browser.setGroupMarked(kabely, true);
    fake.moveDialog.choose = [&](MoveMarkedDialog& d) {
        fake.sheetList.script = [&](SheetList& list) { return list.sheets().locate(sheet2); };
        // chooseSheet runs the sheet-list script, which positions on sheet2.
        d.chooseSheet();
    };
    port.clear();
    browser.moveToSheet();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral(
                                "warning: Upozornění: skupinu # Nezařazeno # nelze mazat/přesouvat.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") + QString::number(basic1)),
              sheet1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") + QString::number(kabely)),
              sheet2);
    // Four items are on sheet2: s2item plus Kabely's three, whose sheet follows their group.
    EXPECT_EQ(count("Zasoby", QStringLiteral("Sklad = ") + QString::number(sheet2)), 4)
        << "Kabely's items follow";
    EXPECT_TRUE(browser.markedGroups().empty());
    // invariantViolations is expected to stay empty after the move.
    EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
}

TEST_F(BrowserFixture, GroupCardNeedsTheGroupsPanelANameAndTheRights) {
    open();
    browser.toggleGroups();
    // With the groups panel hidden, adding a group is refused with a hint to show the groups
    // first.
    browser.addGroup();
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Chcete-li přidat skupinu, zapněte nejprve "
                                         "zobrazení skupin (malé tlačítko \"S\" v levém horním rohu).")});
    browser.toggleGroups();
    port.clear();
    // The first answer has an empty name and is refused; the card is shown again and takes the
    // second answer.
    fake.groupCard.answers = {test::FakeGroupCard::Answer{QStringLiteral("X"), QString()},
                              test::FakeGroupCard::Answer{QStringLiteral("SV"), QStringLiteral("Svítidla")}};
    browser.addGroup();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Musíte zadat název skupiny.")});
    const qint64 id = browser.currentGroupId();
    EXPECT_EQ(browser.groups().field("Nazev").toString(), QStringLiteral("Svítidla"));
    // The new group is put on the active sheet and becomes current, with the group grid focused.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Sklad FROM Skupiny WHERE ID = ") + QString::number(id)), sheet1);
    EXPECT_TRUE(browser.groupGridFocused());

    struct Case {
        AccessLevel level;
        bool addAllowed;
        bool editReadOnly;
    };
    for (const Case& k :
         {Case{AccessLevel::NoDelete, true, false}, Case{AccessLevel::ReadOnly, false, true}}) {
        setLevel(k.level);
        port.clear();
        fake.groupCard.shown.clear();
        // A nullopt answer cancels the card, so an allowed add creates nothing.
        fake.groupCard.answers = {std::nullopt};
        browser.addGroup();
        EXPECT_EQ(fake.groupCard.shown.size(), k.addAllowed ? 1u : 0u);
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Information).contains(denyAccessText()), !k.addAllowed);
        goToGroup(kabely);
        port.clear();
        fake.groupCard.answers = {
            test::FakeGroupCard::Answer{QStringLiteral("K"), QStringLiteral("Jiný název")}};
        browser.setGroupGridFocused(true);
        browser.edit();
        EXPECT_EQ(fake.groupCard.readOnly.back(), k.editReadOnly);
        EXPECT_EQ(
            session.agenda
                .select(QStringLiteral("SELECT Nazev FROM Skupiny WHERE ID = ") + QString::number(kabely))
                .at(0, 0)
                .toString(),
            k.editReadOnly ? QStringLiteral("Kabely") : QStringLiteral("Jiný název"));
        // The name is restored so the next case starts from Kabely.
        session.agenda.execute(QStringLiteral("UPDATE Skupiny SET Nazev = 'Kabely' WHERE ID = ") +
                               QString::number(kabely));
    }
}

TEST_F(BrowserFixture, GroupWithAnItemLockedElsewhereIsNotDeleted) {
    open();
    goToGroup(kabely);
    browser.setGroupGridFocused(true);
    {
        // Another process holds k2's lock, so the whole group delete stops with Locked before
        // touching anything: all three items and the group remain, and the busy notice is gone.
        test::LockHolder other(lockPath("Zasoby", k2));
        ASSERT_TRUE(other.ready());
        port.answer(true);
        EXPECT_EQ(browser.DeleteGroup(), DeletionResult::Locked);
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{groupLockedText()});
        EXPECT_FALSE(port.busyVisible());
        EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(kabely)), 3);
        EXPECT_EQ(count("Skupiny", QStringLiteral("ID = ") + QString::number(kabely)), 1);
    }
    port.clear();
    port.answer(true);
    // remove with the group grid still focused deletes the group together with its three items.
    browser.remove();
    EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(kabely)), 0);
    EXPECT_EQ(count("Skupiny", QStringLiteral("ID = ") + QString::number(kabely)), 0);
    // The neighbour is picked in the NAZEV sort order set in the fixture.
    EXPECT_EQ(browser.currentGroupId(), jistice) << "the neighbour, sorted by name";
    EXPECT_EQ(browser.items().rowCount(), 2);
    EXPECT_TRUE(invariantViolations().isEmpty());

    setLevel(AccessLevel::NoDelete);
    port.clear();
    // At NoDelete, group deletion is refused with the deny text.
    EXPECT_EQ(browser.DeleteGroup(), DeletionResult::Failed);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + denyAccessText()});
}

// An item whose lock cannot be tested may be open in a card elsewhere: no
// way of deleting it goes ahead, and the user learns why.
TEST_F(BrowserFixture, ItemLockThatCannotBeTestedStopsEveryDeletion) {
    open();
    const QString path = lockPath("Zasoby", k3);
    // An empty lock file is left for k3, so the lock must really be tested rather than assumed
    // free.
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    const QString warning = QStringLiteral("Zámek záznamu nelze ověřit (soubor ") + path +
                            QStringLiteral("): souborový systém nedovoluje zamykání souborů, zkontrolujte "
                                           "připojení sdílené složky. Záznam nyní nelze upravit ani smazat.");
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // Three routes to deletion: the whole group, a marking that includes k3, and k3 as the current
    // item. Each must stop with the same warning.
    const Case cases[] = {
        {"group", [&] { EXPECT_EQ(browser.DeleteGroup(), DeletionResult::Failed); }},
        {"marked items",
         [&] {
             browser.setGroupGridFocused(false);
             browser.setItemMarked(k1, true);
             browser.setItemMarked(k3, true);
             browser.remove();
         }},
        {"current item",
         [&] {
             browser.setGroupGridFocused(false);
             ASSERT_TRUE(browser.items().locate(k3));
             browser.remove();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        goToGroup(kabely);
        browser.setGroupGridFocused(true);
        port.clear();
        // The "yes" answer is queued in case a confirmation comes first, so any stop comes from
        // the lock, not from the user.
        port.answer(true);
        {
            // The failure is limited to this scope, so the checks afterwards run with normal
            // locking.
            test::FailingLocks failing(test::FailingLocks::Call::Lock, ENOLCK);
            c.run();
        }
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{warning});
        EXPECT_FALSE(port.busyVisible());
        EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(kabely)), 3);
        EXPECT_EQ(count("Skupiny", QStringLiteral("ID = ") + QString::number(kabely)), 1);
        // The leftover lock file must survive the failed attempt.
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

TEST_F(BrowserFixture, DeletingMarkedItemsIsAllOrNothing) {
    open();
    goToGroup(kabely);
    browser.setItemMarked(k1, true);
    browser.setItemMarked(k3, true);
    {
        test::LockHolder other(lockPath("Zasoby", k3));
        ASSERT_TRUE(other.ready());
        port.answer(true);
        // Because k3 is locked elsewhere, k1 is not deleted either, and Kabely keeps all three
        // items.
        browser.remove();
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{recordInUseNoDeleteText()});
        EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(kabely)), 3);
    }
    // Both items are marked again before the second remove.
    browser.setItemMarked(k1, true);
    browser.setItemMarked(k3, true);
    port.clear();
    port.answer(true);
    browser.remove();
    // Only k2 is left, and the marks are cleared after the delete succeeds.
    EXPECT_EQ(itemIds(), std::vector<qint64>{k2});
    EXPECT_TRUE(browser.markedItems().empty());

    // One item without marks: the neighbour becomes current.
    goToGroup(jistice);
    goToItem(j2);
    port.clear();
    port.answer(true);
    browser.remove();
    // A single unmarked item asks its own question, then the remaining neighbour j1 becomes
    // current.
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Question),
              QStringList{QStringLiteral("Opravdu chcete vyjmout položku?")});
    EXPECT_EQ(itemIds(), std::vector<qint64>{j1});
    EXPECT_EQ(browser.currentItemId(), j1);

    setLevel(AccessLevel::ReadOnly);
    port.clear();
    // At ReadOnly, remove is refused with the deny text and nothing is deleted.
    browser.remove();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + denyAccessText()});
    EXPECT_EQ(itemIds(), std::vector<qint64>{j1});
}

TEST_F(BrowserFixture, MovesNeedAUsableMarking) {
    open();
    struct Case {
        std::vector<qint64> items;
        std::vector<qint64> groups;
        bool toSheet;
        QString message;
    };
    const QString denied = denyAccessText();
    // No marks, items and groups marked together, and groups moved to a group are each refused
    // with a warning before the move dialog opens.
    const Case cases[] = {
        {{}, {}, true, noMarksText()},
        {{k1}, {jistice}, true, mixedMarksText()},
        {{}, {jistice}, false, QStringLiteral("Tuto operaci nelze provádět se skupinou.")},
    };
    goToGroup(kabely);
    for (const Case& k : cases) {
        browser.clearItemMarks();
        browser.clearGroupMarks();
        for (qint64 id : k.items)
            browser.setItemMarked(id, true);
        for (qint64 id : k.groups)
            browser.setGroupMarked(id, true);
        port.clear();
        k.toSheet ? browser.moveToSheet() : browser.moveToGroup();
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + k.message});
    }
    // The dialog never opened in any case, so no texts were recorded.
    EXPECT_TRUE(fake.moveDialog.texts.empty());
    browser.clearGroupMarks();
    port.clear();
    // With nothing marked, MarkedSelection(true) reports Unusable, and its warning ends with a
    // pointer to the bulk operations.
    ASSERT_EQ(browser.MarkedSelection(true), MarkedSelectionKind::Unusable);
    EXPECT_TRUE(
        port.texts(ScriptedPort::Kind::Warning)
            .first()
            .endsWith(QStringLiteral(
                "\n\nPokud se jedná o hromadnou změnu údajů nebo o hromadné přecenění, spusťte požadovanou "
                "funkci z hlavní plochy (menu Ostatní >> Operace s ceníkem).")));

    setLevel(AccessLevel::ReadOnly);
    browser.setItemMarked(k1, true);
    port.clear();
    browser.moveToGroup();
    // A valid item marking still meets the access check; at ReadOnly the move is refused with the
    // deny text.
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + denied});
}

TEST_F(BrowserFixture, ItemsMoveToAGroupOrToAnotherSheetKeepingTheirSheetInStep) {
    open();
    goToGroup(kabely);
    browser.setItemMarked(k1, true);
    browser.setItemMarked(k2, true);
    // To a group of the active sheet: the group must be chosen.
    fake.moveDialog.choose = [&](MoveMarkedDialog& d) {
        EXPECT_FALSE(d.sheetFieldVisible());
        EXPECT_TRUE(d.groupFieldVisible());
        // The picker script is set but chooseGroup is never called, so the move is refused for
        // lack of a group.
        fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(jistice); };
    };
    browser.moveToGroup();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Musíte vybrat skupinu.")});
    fake.moveDialog.choose = [&](MoveMarkedDialog& d) { d.chooseGroup(); };
    port.clear();
    browser.moveToGroup();
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join('\n').toStdString();
    EXPECT_EQ(
        fake.moveDialog.texts.back(),
        QStringLiteral("Tato volba přesune označené položky do zvolené skupiny. Vyberte skupinu, do které "
                       "chcete položky přesunout."));
    // Jističe now holds four items: j1, j2 plus the moved k1 and k2. Kabely's grid shows only k3,
    // and the marks are cleared.
    EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(jistice)), 4);
    EXPECT_EQ(itemIds(), std::vector<qint64>{k3});
    EXPECT_TRUE(browser.markedItems().empty());

    // To another sheet: a group before a sheet is refused, then sheet and group.
    goToGroup(jistice);
    browser.setItemMarked(j1, true);
    browser.setItemMarked(k1, true);
    port.clear();
    fake.moveDialog.choose = [&](MoveMarkedDialog& d) {
        // Choosing a group before a sheet is refused with a warning. The script then chooses
        // sheet2 and its basic group, and the move goes ahead.
        d.chooseGroup();
        fake.sheetList.script = [&](SheetList& list) { return list.sheets().locate(sheet2); };
        d.chooseSheet();
        fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(basic2); };
        d.chooseGroup();
    };
    browser.moveToSheet();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Nejprve vyberte list.")});
    // The moved rows land on sheet2 in basic2, with Sklad and Skupina changed together.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Sklad FROM Zasoby WHERE ID = ") + QString::number(j1)), sheet2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Skupina FROM Zasoby WHERE ID = ") + QString::number(k1)), basic2);
    EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
}

TEST_F(BrowserFixture, AFailedWriteLeavesEveryMarkedRowWhereItWas) {
    // Another workstation deletes the last marked item after it was marked:
    // its write changes no row, which is a failure of the whole change.
    struct Case {
        bool move;
    };
    for (const Case& k : {Case{true}, Case{false}}) {
        open();
        goToGroup(kabely);
        for (qint64 id : {k1, k2, k3})
            browser.setItemMarked(id, true);
        // k3 is deleted directly in the database, so the browser's marking still includes it.
        session.agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(k3));
        port.clear();
        if (k.move) {
            fake.moveDialog.choose = [&](MoveMarkedDialog& d) {
                fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(jistice); };
                d.chooseGroup();
            };
            browser.moveToGroup();
            EXPECT_FALSE(browser.markedItems().empty()) << "the marks stay after a failed move";
        } else {
            port.answer(true);
            browser.remove();
        }
        EXPECT_EQ(port.texts(ScriptedPort::Kind::Error), QStringList{db::writeFailedText()});
        // Neither k1 nor k2 moved or was deleted: Kabely holds 2 rows, the third being the k3
        // removed by hand.
        EXPECT_EQ(count("Zasoby", QStringLiteral("Skupina = ") + QString::number(kabely)), 2)
            << (k.move ? "move" : "delete");
        // k3 is re-added with a new ID for the next case, and the member is updated.
        k3 = addItem(kabely, QStringLiteral("Alfa kabel"));
    }
}

TEST_F(BrowserFixture, AbortStopsAfterTheRowInHand) {
    // Twelve more items in Kabely, fifteen in all.
    for (int i = 0; i < 12; ++i)
        addItem(kabely, QStringLiteral("Kabel %1").arg(i, 2, 10, QLatin1Char('0')));
    const qint64 g3 = addGroup(sheet1, QStringLiteral("Zásuvky"));
    const qint64 g4 = addGroup(sheet1, QStringLiteral("Svítidla"));
    addItem(g3, QStringLiteral("Zásuvka 230 V"));
    struct Case {
        bool groups;
        int abortAtCall; // -1: never
        qint64 moved;
    };
    // Items: the window looks at "Přerušit" after rows 0, 5, 10, ...
    // Groups: after every row.
    const Case cases[] = {{false, 1, 1}, {false, 2, 6}, {false, 3, 11}, {false, -1, 15},
                          {true, 1, 1},  {true, 2, 2},  {true, -1, 3}};
    for (const Case& k : cases) {
        // Everything back on sheet 1 in its groups.
        session.agenda.execute(QStringLiteral("UPDATE Skupiny SET Sklad = ") + QString::number(sheet1) +
                               QStringLiteral(" WHERE Zakladni = 0"));
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Sklad = ") + QString::number(sheet1) +
                               QStringLiteral(", Skupina = ") + QString::number(kabely) +
                               QStringLiteral(" WHERE Skupina = ") + QString::number(basic2) +
                               QStringLiteral(" AND ID <> ") + QString::number(s2item));
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Sklad = ") + QString::number(sheet1) +
                               QStringLiteral(" WHERE Sklad = ") + QString::number(sheet2) +
                               QStringLiteral(" AND ID <> ") + QString::number(s2item));
        open();
        goToGroup(kabely);
        if (k.groups) {
            for (qint64 g : {kabely, g3, g4})
                browser.setGroupMarked(g, true);
        } else {
            for (qint64 id : itemIds())
                browser.setItemMarked(id, true);
        }
        fake.moveDialog.calls = 0;
        fake.moveDialog.abortAtCall = k.abortAtCall;
        fake.moveDialog.choose = [&](MoveMarkedDialog& d) {
            fake.sheetList.script = [&](SheetList& list) { return list.sheets().locate(sheet2); };
            d.chooseSheet();
            fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(basic2); };
            d.chooseGroup();
        };
        browser.moveToSheet();
        const qint64 moved =
            k.groups ? count("Skupiny", QStringLiteral("Zakladni = 0 AND Sklad = ") + QString::number(sheet2))
                     : count("Zasoby", QStringLiteral("Skupina = ") + QString::number(basic2)) - 1;
        EXPECT_EQ(moved, k.moved) << (k.groups ? "groups" : "items") << ", abort at call " << k.abortAtCall;
        // The progress maximum is the size of the marking: 3 groups or 15 items.
        EXPECT_EQ(fake.moveDialog.maximum, k.groups ? 3 : 15);
        EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
        // The abort request must be cleared once the move ends.
        EXPECT_FALSE(abort_request::isSet());
    }
}

TEST_F(BrowserFixture, PickModeReturnsTheChosenAndMarkedItemsAndRefusesItemsWithChyba) {
    open(PriceListMode::Pick);
    EXPECT_TRUE(browser.UpdateBrowseButtons().okVisible);
    goToGroup(jistice);
    goToItem(j2);
    // j2 has Chyba, so activating it shows a warning and the window stays open.
    EXPECT_FALSE(browser.activateItem()) << "Chyba keeps the window open";
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + itemWithErrorText()});

    // Items of the whole sheet: the user marks three, one of them with Chyba.
    browser.toggleGroups();
    // Sorted by POPIS across the whole sheet, six items from both groups and the basic group.
    ASSERT_EQ(itemIds(), (std::vector<qint64>{k3, k1, j1, j2, b1, k2}));
    Outcome windowResult = Outcome::Closed;
    fake.window.script = [&] {
        browser.setItemMarked(k3, true);
        browser.setItemMarked(j2, true);
        browser.setItemMarked(b1, true);
        goToItem(k1);
        // k1 is current but not marked. OK picks only marked items and drops j2 with the same
        // warning.
        return browser.ok() ? Outcome::Chosen : Outcome::Closed;
    };
    port.clear();
    windowResult = browser.ShowPriceList(PriceListMode::Pick, false, PriceListPhase::KeepOpen);
    EXPECT_EQ(windowResult, Outcome::Chosen);
    // OK makes the last marked item, b1, current.
    EXPECT_EQ(browser.currentItemId(), b1) << "OK moves to the last marked item";
    EXPECT_EQ(browser.takePickedItems(), (std::vector<qint64>{b1, k3}));
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + itemWithErrorText()});
    EXPECT_TRUE(browser.markedItems().empty());

    // A later pick finds the window where it was left; Finish closes it.
    fake.window.script = [&] { return browser.ok() ? Outcome::Chosen : Outcome::Closed; };
    EXPECT_EQ(browser.ShowPriceList(PriceListMode::Pick, false, PriceListPhase::KeepOpen), Outcome::Chosen);
    // With no marks left, the later pick returns k3.
    EXPECT_EQ(browser.takePickedItems(), std::vector<qint64>{k3});
    // Finish with closeAfter true returns Refused and closes the queries.
    EXPECT_EQ(browser.ShowPriceList(PriceListMode::Pick, true, PriceListPhase::Finish), Outcome::Refused);
    EXPECT_FALSE(browser.items().isOpen());
}

TEST_F(BrowserFixture, ButtonsFollowTheFocusedGridAndTheFilter) {
    open();
    goToGroup(basic1);
    session.agenda.execute(QStringLiteral("DELETE FROM Zasoby WHERE Skupina = ") + QString::number(basic1));
    browser.refresh();
    BrowseButtons b = browser.UpdateBrowseButtons();
    EXPECT_FALSE(b.groupsCaptionHighlighted);
    EXPECT_FALSE(b.okVisible);
    // With the basic group emptied and the item grid focused, there is nothing to edit.
    EXPECT_FALSE(b.editEnabled) << "no items in the basic group";
    EXPECT_EQ(b.filterCaption, QStringLiteral("Filtr"));
    browser.setGroupGridFocused(true);
    b = browser.UpdateBrowseButtons();
    EXPECT_TRUE(b.groupsCaptionHighlighted);
    // With the group grid focused, these buttons are enabled even on the basic group; the refusal
    // comes only when the action runs.
    EXPECT_TRUE(b.editEnabled && b.copyEnabled && b.deleteEnabled && b.printEnabled && b.moveToGroupEnabled);
    // An empty string from setFilter means the filter was accepted; the caption then gains "!" and
    // turns bold.
    ASSERT_EQ(browser.items().setFilter(QStringLiteral("Popis = 'x'")), QString());
    b = browser.UpdateBrowseButtons();
    EXPECT_EQ(b.filterCaption, QStringLiteral("Filtr !"));
    EXPECT_TRUE(b.filterBold);
}

TEST_F(BrowserFixture, DeletingTheActiveSheetFromTheListMakesTheLastTabActive) {
    const qint64 third = addSheet(QStringLiteral("List 3"));
    open();
    browser.changeTab(1);
    ASSERT_EQ(browser.state().activeSheetId, sheet2);
    // The list deletes its current sheet, sheet2, and returns false, so no sheet is chosen.
    fake.sheetList.script = [&](SheetList& list) {
        port.answer(true);
        list.remove();
        return false;
    };
    browser.showSheets();
    EXPECT_EQ(count("Sklady"), 2);
    ASSERT_EQ(browser.tabs().size(), 2u);
    // Two sheets remain, and the last tab, List 3, becomes active. It has no items, so there is no
    // current item.
    EXPECT_EQ(browser.state().activeSheetId, third);
    EXPECT_EQ(browser.activeTab(), 1);
    EXPECT_EQ(browser.currentItemId(), 0) << "the view shows the new active sheet";
    EXPECT_TRUE(invariantViolations().isEmpty());

    // Choosing a sheet in the list makes it active.
    fake.sheetList.script = [&](SheetList& list) { return list.sheets().locate(sheet1); };
    browser.showSheets();
    EXPECT_EQ(browser.state().activeSheetId, sheet1);
    EXPECT_EQ(browser.activeTab(), 0);
}

} // namespace

namespace {

// A read that fails halfway (another workstation holds the file, the share
// drops) leaves the view as it was left; "Obnovit" brings back a view whose
// tabs and lists agree.
TEST_F(BrowserFixture, RefreshLoadsTheWholeViewAfterAFailedLoad) {
    struct Case {
        const char* what;
        std::function<void()> failingCommand;
        qint64 sheetAfterRefresh;
        std::vector<qint64> itemsAfterRefresh;
    };
    // The tab change fails after sheet2 became active, so the refresh shows sheet2. The group
    // change stays on sheet1 and shows Jističe's two items.
    const Case cases[] = {
        {"tab change", [&] { browser.changeTab(1); }, sheet2, {s2item}},
        {"group change", [&] { goToGroup(jistice); }, sheet1, {j1, j2}},
    };
    for (const Case& k : cases) {
        open();
        goToGroup(kabely);
        // Renaming the table makes every read of Zasoby throw, until it is renamed back.
        session.agenda.execute(QStringLiteral("ALTER TABLE Zasoby RENAME TO ZasobyPryc"));
        EXPECT_THROW(k.failingCommand(), db::DbError) << k.what;
        session.agenda.execute(QStringLiteral("ALTER TABLE ZasobyPryc RENAME TO Zasoby"));
        browser.refresh();
        EXPECT_EQ(browser.state().activeSheetId, k.sheetAfterRefresh) << k.what;
        // The active tab must name the same sheet as the state, so tabs and lists agree.
        EXPECT_EQ(browser.tabs().at(static_cast<std::size_t>(browser.activeTab())).id, k.sheetAfterRefresh)
            << k.what;
        ASSERT_TRUE(browser.items().isOpen()) << k.what;
        std::vector<qint64> ids = itemIds();
        // Both lists are sorted, because only the set of items is checked, not their order.
        std::sort(ids.begin(), ids.end());
        std::vector<qint64> expected = k.itemsAfterRefresh;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected) << k.what;
        // The tab is set back to sheet1 before the next case opens.
        browser.changeTab(0);
    }
}

} // namespace
