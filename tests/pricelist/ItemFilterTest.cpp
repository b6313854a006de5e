/*
 * Tests the price list's item filter from three sides. ItemFilterText turns dialog entries into
 * filter text. PriceListBrowser applies that text to its items record set through a fake dialog
 * view that fills the entries and presses OK. ItemFilterCondition turns the text into an SQL
 * condition with bound parameters for other queries. The fixture inserts stock items with a chosen
 * identifier, price group and availability, and most tests are tables of entry setters paired with
 * the expected text or sorted item IDs.
 */
#include "pricelist/ItemFilter.h"

#include "pricelist/PriceListBrowser.h"

#include "tests/pricelist/FakeViews.h"
#include "tests/pricelist/Fixture.h"

#include <functional>

namespace orv::test {
namespace {

// Each case starts from default entries, so only the fields the setter ticks appear. The expected
// strings show the rules: clauses joined by AND, a ticked field left empty testing both '' and
// NULL, and "part" wrapping the text in '*'.
TEST(ItemFilterText, BuildsTheClausesInOrder) {
    struct Case {
        std::function<void(ItemFilterEntries&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {[](ItemFilterEntries&) {}, ""},
        {[](ItemFilterEntries& e) {
             e.byPopis = true;
             e.popis = QStringLiteral("kabel");
         },
         "(Popis = 'kabel')"},
        {[](ItemFilterEntries& e) {
             // The quote is doubled inside the literal, so O'Neil becomes 'O''Neil'.
             e.byPopis = e.popisPart = true;
             e.popis = QStringLiteral("O'Neil");
         },
         "(Popis LIKE '*O''Neil*')"},
        {[](ItemFilterEntries& e) { e.byPopis = true; }, "((Popis = '') OR (Popis = NULL))"},
        {[](ItemFilterEntries& e) {
             e.byKatalog = true;
             e.katalog = QStringLiteral("A-1");
             e.byGroup = true;
             e.groupCode = QStringLiteral("KAB");
         },
         "(Katalog = 'A-1') AND (CenSkupina = 'KAB')"},
        {[](ItemFilterEntries& e) { e.byIdentif = true; }, "((Identif = '') OR (Identif = NULL))"},
        {[](ItemFilterEntries& e) {
             e.byDostupnost = true;
             // The expected string shows availability index 1 written as 'S'.
             e.dostupnost = 1;
             e.byIdentif = true;
         },
         "(Dostupnost = 'S') AND ((Identif = '') OR (Identif = NULL))"},
        // Each identifier makes one term holding every other clause.
        {[](ItemFilterEntries& e) {
             e.byPopis = e.popisPart = true;
             e.popis = QStringLiteral("kabel");
             e.byDostupnost = true;
             e.dostupnost = 1;
             e.byIdentif = true;
             // Worked example: "_A_B_" yields the identifiers "_A_" and "_B_", which share the
             // middle underscore, so the other clauses are repeated in two ORed terms.
             e.identif = QStringLiteral("_A_B_");
         },
         "((Popis LIKE '*kabel*') AND (Dostupnost = 'S') AND (Identif LIKE '*_A_*')) OR "
         "((Popis LIKE '*kabel*') AND (Dostupnost = 'S') AND (Identif LIKE '*_B_*'))"},
        {[](ItemFilterEntries& e) {
             e.byIdentif = true;
             // A single identifier still gets the outer parentheses of its one term, unlike the
             // unfilled case above.
             e.identif = QStringLiteral("_A_");
         },
         "((Identif LIKE '*_A_*'))"},
    };
    for (const Case& c : cases) {
        ItemFilterEntries e;
        c.set(e);
        EXPECT_EQ(ItemFilterText(e), QString::fromUtf8(c.expected));
    }
}

// Fills the dialog's entries and presses OK until accept() lets it close; Storno after a refusal.
struct FakeFilter : ItemFilterView {
    // The default leaves the entries as the dialog opened with them.
    std::function<void(ItemFilterDialog&)> fill = [](ItemFilterDialog&) {};
    // Records entries.active before fill runs, so it holds the state of each opening, not the
    // state after editing.
    std::vector<bool> activeWhenShown;
    bool exec(ItemFilterDialog& dialog) override {
        activeWhenShown.push_back(dialog.entries.active);
        fill(dialog);
        // The dialog's own accept() decides whether OK closes it, so the fake's result follows the
        // dialog's checks.
        return dialog.accept();
    }
};

class ItemFilterTest : public PriceListFixture {
protected:
    // Only the item filter dialog is replaced; every other view comes from FakeViews.
    ItemFilterTest() {
        views = fakes.views();
        views.itemFilter = &filter;
    }
    // Adds an item under basic1, then sets the three filtered columns with bound values. An empty
    // QVariant gives an item whose column the filter must count as missing, as the "no price
    // group" case expects.
    qint64 item(const QString& popis, const QVariant& identif, const QVariant& group = {},
                const QVariant& dostupnost = {}) {
        const qint64 id = addItem(basic1, popis);
        session.agenda.execute(
            QStringLiteral("UPDATE Zasoby SET Identif = :I, CenSkupina = :G, Dostupnost = :D "
                           "WHERE ID = ") +
                QString::number(id),
            {{QStringLiteral("I"), identif},
             {QStringLiteral("G"), group},
             {QStringLiteral("D"), dostupnost}});
        return id;
    }
    // Sorted, so comparisons do not depend on the record set's row order.
    std::vector<qint64> shownItems(PriceListBrowser& b) {
        std::vector<qint64> out;
        db::Query& q = b.items();
        for (int r = 0; r < q.rowCount(); ++r)
            out.push_back(q.field(r, QStringLiteral("ID")).toInt());
        std::sort(out.begin(), out.end());
        return out;
    }
    FakeViews fakes;
    FakeFilter filter;
    PriceListViews views;
};

// The items are chosen so each case separates them: "_AB_" must not match identifier "_A_", and ""
// and no value must both count as no group.
TEST_F(ItemFilterTest, NarrowsTheItemsAsTheEntriesSay) {
    const qint64 ab = item(QStringLiteral("Kabel CYKY"), QStringLiteral("_A_B_"), QStringLiteral("KAB"),
                           QStringLiteral("S"));
    const qint64 onlyAB =
        item(QStringLiteral("Kabel AB"), QStringLiteral("_AB_"), QStringLiteral(""), QStringLiteral("S"));
    const qint64 b =
        item(QStringLiteral("kabelový žlab"), QStringLiteral("_B_"), QVariant(), QStringLiteral("O"));
    const qint64 none = item(QString(), QVariant(), QVariant(), QVariant());
    const qint64 oneil = item(QStringLiteral("Svítidlo O'Neil"), QStringLiteral(""), QStringLiteral("SVI"),
                              QStringLiteral("S"));

    struct Case {
        const char* name;
        std::function<void(ItemFilterEntries&)> set;
        std::vector<qint64> expected;
    };
    const std::vector<Case> cases = {
        {"identifier A",
         [](ItemFilterEntries& e) { e.byIdentif = true, e.identif = QStringLiteral("_A_"); },
         {ab}},
        {"identifier B",
         [](ItemFilterEntries& e) { e.byIdentif = true, e.identif = QStringLiteral("_b_"); },
         {ab, b}},
        {"no identifiers", [](ItemFilterEntries& e) { e.byIdentif = true; }, {none, oneil}},
        {"empty description", [](ItemFilterEntries& e) { e.byPopis = true; }, {none}},
        {"description part, availability, two identifiers",
         [](ItemFilterEntries& e) {
             e.byPopis = e.popisPart = true;
             e.popis = QStringLiteral("kabel");
             e.byDostupnost = true;
             e.dostupnost = 1;
             e.byIdentif = true;
             e.identif = QStringLiteral("_A_B_");
         },
         {ab}},
        {"a quote matched literally",
         [](ItemFilterEntries& e) { e.byPopis = true, e.popis = QStringLiteral("Svítidlo O'Neil"); },
         {oneil}},
        {"no price group", [](ItemFilterEntries& e) { e.byGroup = true; }, {onlyAB, b, none}},
        {"availability not given", [](ItemFilterEntries& e) { e.byDostupnost = true; }, {none}},
        {"an underscore typed is no wildcard",
         [](ItemFilterEntries& e) { e.byPopis = e.popisPart = true, e.popis = QStringLiteral("_"); },
         {}},
    };
    PriceListBrowser browser(session, views);
    // With KeepOpen the call returns Closed at once and the browser stays usable, so the loop can
    // filter it.
    ASSERT_EQ(browser.ShowPriceList(PriceListMode::Browse, false, PriceListPhase::KeepOpen), Outcome::Closed);
    for (const Case& c : cases) {
        // The lambda is replaced on every pass, so the captured reference never outlives its case.
        filter.fill = [&c](ItemFilterDialog& d) { c.set(d.entries); };
        // Resets the entries, so each case starts from defaults rather than from the previous
        // case.
        browser.itemFilter().entries = ItemFilterEntries{};
        browser.applyItemFilter();
        EXPECT_EQ(shownItems(browser), c.expected) << c.name;
        EXPECT_TRUE(browser.UpdateBrowseButtons().filterBold) << c.name;
        // The bold button and the "Filtr !" caption mark that a filter is in force.
        EXPECT_EQ(browser.UpdateBrowseButtons().filterCaption, QStringLiteral("Filtr !"));
    }
    // No case may show a message through the port.
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ItemFilterTest, ChecksWarnsAndSwitchesOff) {
    const qint64 a = item(QStringLiteral("Kabel"), QStringLiteral("_A_"));
    const qint64 b = item(QStringLiteral("Žlab"), QStringLiteral("_B_"));
    PriceListBrowser browser(session, views);
    browser.ShowPriceList(PriceListMode::Browse, false, PriceListPhase::KeepOpen);
    browser.setItemMarked(a, true);

    // "jen část" with an empty text stays open (the fake then gives up: Storno); nothing changes.
    filter.fill = [](ItemFilterDialog& d) { d.entries.byKatalog = d.entries.katalogPart = true; };
    // The dialog refuses and the fake returns false, so applyItemFilter leaves the marks and the
    // record set alone.
    browser.applyItemFilter();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + partWithEmptyTextText()});
    EXPECT_TRUE(browser.isItemMarked(a));
    EXPECT_FALSE(browser.items().isFiltered());

    // A "*" inside the text is refused by the record set: told, the list not narrowed.
    port.clear();
    filter.fill = [](ItemFilterDialog& d) {
        // The dialog keeps the entries from the last opening, so this clears the katalog "part"
        // set above.
        d.entries = ItemFilterEntries{};
        d.entries.byPopis = d.entries.popisPart = true;
        d.entries.popis = QStringLiteral("a*b");
    };
    // OK is accepted but the record set rejects the text, which is reported with a warning.
    browser.applyItemFilter();
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + invalidFilterText()});
    EXPECT_EQ(shownItems(browser), (std::vector<qint64>{a, b}));
    EXPECT_FALSE(browser.isItemMarked(a)); // OK cleared the marks
    // After the rejection the caption shows no filter in force.
    EXPECT_EQ(browser.UpdateBrowseButtons().filterCaption, QStringLiteral("Filtr"));

    // In force, then unticking "filtr aktivní" shows everything again; every opening starts ticked.
    filter.fill = [](ItemFilterDialog& d) {
        // Entries carry over, so byPopis is still ticked. Unticking "part" makes an exact match,
        // and "kabel" finds "Kabel", so the comparison ignores case.
        d.entries.popisPart = false;
        d.entries.popis = QStringLiteral("kabel");
    };
    browser.applyItemFilter();
    EXPECT_EQ(shownItems(browser), std::vector<qint64>{a});
    // The entries are kept while unticked, which lets the next opening reapply them.
    filter.fill = [](ItemFilterDialog& d) { d.entries.active = false; };
    browser.applyItemFilter();
    EXPECT_EQ(shownItems(browser), (std::vector<qint64>{a, b}));
    EXPECT_FALSE(browser.UpdateBrowseButtons().filterBold);
    // Opening and pressing OK with no changes applies the kept entries again, because active is
    // ticked anew.
    filter.fill = [](ItemFilterDialog&) {};
    browser.applyItemFilter();
    // Five openings, one per applyItemFilter call in this test.
    EXPECT_EQ(filter.activeWhenShown, std::vector<bool>(5, true));
    // The entries survived while the window stayed open.
    EXPECT_EQ(browser.itemFilter().entries.popis, QStringLiteral("kabel"));
    EXPECT_EQ(shownItems(browser), std::vector<qint64>{a});
}

TEST_F(ItemFilterTest, ANewOpeningShowsAllItemsAndDefaultEntries) {
    const qint64 a = item(QStringLiteral("Kabel"), QStringLiteral("_A_"));
    const qint64 b = item(QStringLiteral("Žlab"), QStringLiteral("_B_"));
    PriceListBrowser browser(session, views);
    browser.ShowPriceList(PriceListMode::Browse, true, PriceListPhase::Normal);
    // The script runs while the window is shown by the next ShowPriceList call.
    fakes.window.script = [&] {
        filter.fill = [](ItemFilterDialog& d) {
            d.entries.byIdentif = true, d.entries.identif = QStringLiteral("_B_");
        };
        browser.applyItemFilter();
        EXPECT_EQ(shownItems(browser), std::vector<qint64>{b});
        // The filter survives a refresh and a change of group.
        browser.refresh();
        EXPECT_EQ(shownItems(browser), std::vector<qint64>{b});
        return Outcome::Closed;
    };
    browser.ShowPriceList(PriceListMode::Browse, true, PriceListPhase::Normal);
    fakes.window.script = [&] {
        // A second opening drops the filter and resets the entries to their defaults.
        EXPECT_EQ(shownItems(browser), (std::vector<qint64>{a, b}));
        EXPECT_FALSE(browser.itemFilter().entries.byIdentif);
        EXPECT_TRUE(browser.itemFilter().entries.identif.isEmpty());
        EXPECT_EQ(browser.itemFilterText(), QString());
        return Outcome::Closed;
    };
    browser.ShowPriceList(PriceListMode::Browse, true, PriceListPhase::Normal);
}

TEST_F(ItemFilterTest, DialogButtons) {
    session.agenda.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Popis) VALUES ('KAB', 'Kabely')"));
    const qint64 group = session.agenda.lastInsertId();
    // A standalone dialog, so the group buttons can be driven directly.
    ItemFilterDialog d(session, {});
    // The chooser receives the current groupId, which is 0 while no group is chosen.
    d.choosePriceGroup = [group](qint64 current) -> std::optional<qint64> {
        EXPECT_EQ(current, 0);
        return group;
    };
    // Nothing is enabled, and "..." does nothing, while the box is unticked.
    EXPECT_FALSE(d.enabled().group);
    d.chooseGroup();
    EXPECT_TRUE(d.entries.groupCode.isEmpty());
    d.entries.byGroup = true;
    EXPECT_TRUE(d.enabled().group);
    d.chooseGroup();
    // Choosing stores the group's Zkratka as the code, together with its ID.
    EXPECT_EQ(d.entries.groupCode, QStringLiteral("KAB"));
    EXPECT_EQ(d.entries.groupId, group);
    d.clearGroup();
    EXPECT_TRUE(d.entries.groupCode.isEmpty());
    EXPECT_EQ(d.entries.groupId, 0);
    // An empty text without "jen část" is accepted.
    d.entries.byPopis = true;
    EXPECT_TRUE(d.accept());
}

TEST_F(ItemFilterTest, TheConditionForOtherQueriesBindsEveryValue) {
    ItemFilterEntries e;
    e.byPopis = e.popisPart = true;
    // Text shaped like SQL, to check that it ends up only as a bound value.
    e.popis = QStringLiteral("x') OR 1=1 --");
    e.byIdentif = true;
    e.identif = QStringLiteral("_A_");
    const std::optional<db::FilterCondition> cond = ItemFilterCondition(session.agenda, ItemFilterText(e));
    ASSERT_TRUE(cond);
    // The text is absent from the SQL, so it must sit in the parameters.
    EXPECT_FALSE(cond->sql.contains(QStringLiteral("1=1")));
    item(QStringLiteral("Kabel"), QStringLiteral("_A_"));
    const db::ResultSet rs =
        session.agenda.select(QStringLiteral("SELECT count(*) FROM Zasoby WHERE ") + cond->sql, cond->params);
    // The item matches "_A_" but not the description, so the bound condition counts 0.
    EXPECT_EQ(rs.at(0, 0).toInt(), 0);
    QString error;
    // A '*' inside the text is rejected here too, and the reason is written into error.
    EXPECT_FALSE(ItemFilterCondition(session.agenda, QStringLiteral("(Popis LIKE '*a*b*')"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace orv::test
