/*
 * Tests for the bulk repricing pass (PerformRepricing), the bulk setting pass (PerformBulkSet) and
 * the two wizards that lead to them. All tests run against the fixture's session database and its
 * scripted port, which records every message shown. RepricingFixture writes item and price-group
 * columns with plain SQL and reads single values back, so each test can set up items, run a pass
 * and compare stored columns. Where a test loops over cases, it first resets the columns it checks
 * and clears the port, because marks, prices and messages would otherwise carry over from the
 * previous case. The tests cover which items each scope selects, matching the item card's
 * recompute, and how the second phase treats first-phase settings. They also cover rights,
 * identifier editing, locked items, abort, rollback and the wizards' page order and input checks.
 */
#include "pricelist/Repricing.h"
#include "pricelist/ItemCard.h"
#include "pricing/BulkCalc.h"
#include "pricing/Rounding.h"
#include "tests/pricelist/Fixture.h"

#include <QSet>

#include <map>

namespace orv::test {
namespace {

using Kind = ScriptedPort::Kind;
using pricing::RepriceHow;
using Values = std::map<QString, QVariant>;

// A price list of two sheets: sheet 1 with its basic group and group A, sheet 2 with group B.
class RepricingFixture : public PriceListFixture {
protected:
    // Adds group A to the base fixture's sheet1, then a second sheet with group B. The first test
    // reads sheet 2's basic group from Skupiny, so it expects addSheet to leave one behind.
    RepricingFixture() {
        groupA = addGroup(sheet1, QStringLiteral("Skupina A"));
        sheet2 = addSheet(QStringLiteral("List 2"));
        groupB = addGroup(sheet2, QStringLiteral("Skupina B"));
    }

    // Inserts the item, then runs one UPDATE per entry in values, with the column name spliced
    // into the SQL and the value bound as :V. std::map runs the updates in key order. An empty map
    // leaves the row as addItem made it.
    qint64 item(qint64 group, const QString& popis, const Values& values = {}) {
        const qint64 id = addItem(group, popis);
        for (const auto& [column, value] : values)
            session.agenda.execute(QStringLiteral("UPDATE Zasoby SET ") + column +
                                       QStringLiteral(" = :V WHERE ID = ") + QString::number(id),
                                   {{QStringLiteral("V"), value}});
        return id;
    }
    // Reads one column of one item. It returns a null QVariant when no row has that ID (for
    // example a deleted item), so num then yields 0.
    QVariant value(qint64 id, const char* column) {
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT ") + QLatin1String(column) +
                                  QStringLiteral(" FROM Zasoby WHERE ID = ") + QString::number(id));
        return rs.rowCount ? rs.at(0, 0).toVariant() : QVariant();
    }
    // A null or non-numeric value converts to 0.0, so a missing row reads as a zero price rather
    // than failing.
    double num(qint64 id, const char* column) { return value(id, column).toDouble(); }
    // Items whose Znacka the last pass wrote.
    QSet<qint64> marked() {
        QSet<qint64> out;
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT ID FROM Zasoby WHERE Znacka > 0"));
        // Only Znacka > 0 counts, so both NULL and 0 read as unmarked. The tests reset Znacka to
        // one of these before each pass.
        for (int r = 0; r < rs.rowCount; ++r)
            out.insert(rs.at(r, 0).toInt());
        return out;
    }
    // Inserts a CenSkup row with its code and Vlastni flag and takes lastInsertId right after that
    // INSERT. This has to come before the per-column UPDATEs, so the id returned is the group's.
    // That id is what levelRow stores as IDCenSkup.
    qint64 priceGroup(const QString& code, bool vlastni, Values values = {}) {
        session.agenda.execute(QStringLiteral("INSERT INTO CenSkup (Zkratka, Vlastni) VALUES (:Z, :V)"),
                               {{QStringLiteral("Z"), code}, {QStringLiteral("V"), vlastni}});
        const qint64 id = session.agenda.lastInsertId();
        for (const auto& [column, v] : values)
            session.agenda.execute(QStringLiteral("UPDATE CenSkup SET ") + column +
                                       QStringLiteral(" = :V WHERE ID = ") + QString::number(id),
                                   {{QStringLiteral("V"), v}});
        return id;
    }
    // Writes the same level twice with identical values: once into CenHlad, and once into
    // CenSkupPol linked to the group by IDCenSkup with Prevzato set. The inconsistency test later
    // edits only the CenHlad copy so the two disagree.
    void levelRow(qint64 group, const QString& code, int typ, double hodnota, int vych, int zaok,
                  bool computed, bool sdph = false) {
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO CenHlad (Zkratka, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH) "
                "VALUES (:Z, :H, :T, :V, :Zaok, :P, :S)"),
            {{QStringLiteral("Z"), code},
             {QStringLiteral("H"), hodnota},
             {QStringLiteral("T"), typ},
             {QStringLiteral("V"), vych},
             {QStringLiteral("Zaok"), zaok},
             {QStringLiteral("P"), computed},
             {QStringLiteral("S"), sdph}});
        session.agenda.execute(
            QStringLiteral("INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Hodnota, TypHodnoty, VychCena, Zaok, "
                           "Prepocitat, SDPH, Prevzato) VALUES (:G, :Z, :H, :T, :V, :Zaok, :P, :S, True)"),
            {{QStringLiteral("G"), group},
             {QStringLiteral("Z"), code},
             {QStringLiteral("H"), hodnota},
             {QStringLiteral("T"), typ},
             {QStringLiteral("V"), vych},
             {QStringLiteral("Zaok"), zaok},
             {QStringLiteral("P"), computed},
             {QStringLiteral("S"), sdph}});
    }
    // Sets only the filter; kind keeps its default. The wizard checks rely on a default PassScope
    // reaching the filter page the way the Chosen kind does.
    PassScope chosen(ScopeFilter f) {
        PassScope s;
        s.filter = f;
        return s;
    }
    // withSettings false is the settings box switched off. The settings object is still passed,
    // but the test without settings shows its values are ignored.
    PassResult reprice(const PassScope& scope, const RepricingSettings& settings, bool withSettings = true) {
        SilentProgress progress;
        return PerformRepricing(session, scope, settings, withSettings, progress);
    }
    // Touches only the purchase price, multiplying it by k. With k = 1.0 no price changes, but the
    // pass still marks every item it handles, so marked() shows exactly the selected items.
    static RepricingSettings purchaseTimes(double k) {
        RepricingSettings s;
        s.setPurchase = true;
        s.purchaseHow = RepriceHow::Multiply;
        s.purchaseAmount = k;
        return s;
    }

    // Zero until the constructor fills these in with the ids it created.
    qint64 sheet2 = 0;
    qint64 groupA = 0;
    qint64 groupB = 0;
};

// The progress of a pass that presses "Přerušit" at a given checkpoint.
class AbortingProgress : public SilentProgress {
public:
    // m_at is the 1-based number of the checkpoint call that raises the abort request.
    explicit AbortingProgress(int atCheckpoint) : m_at(atCheckpoint) {}
    void checkpoint() override {
        // The pre-increment fires on exactly one call, the m_at-th. A value of 0 or less never
        // fires, and later checkpoints do not set the request again.
        if (++m_seen == m_at)
            abort_request::set();
    }
    // Keeps every setAbortable call in order, so a test can check how the pass switched abort on
    // and off over its phases.
    void setAbortable(bool on) override { abortable.push_back(on); }
    std::vector<bool> abortable;

private:
    int m_at;
    int m_seen = 0;
};

// Runs every scope through repricing with a factor of 1.0, then through bulk setting, and compares
// the sets of marked items.
TEST_F(RepricingFixture, EachScopeSelectsExactlyItsItems) {
    // Sheet 2's basic group, found by its Zakladni flag. It holds n2, the item that only the
    // all-items scope reaches.
    const qint64 basic2 =
        scalar(QStringLiteral("SELECT ID FROM Skupiny WHERE Sklad = %1 AND Zakladni <> 0").arg(sheet2));
    const qint64 a21 = item(groupA, QStringLiteral("A 21"), {{QStringLiteral("SazbaDPH"), 21.0}});
    const qint64 a15 = item(groupA, QStringLiteral("A 15 šroub"), {{QStringLiteral("SazbaDPH"), 15.0}});
    const qint64 n21 = item(basic1, QStringLiteral("Nezařazená 21"), {{QStringLiteral("SazbaDPH"), 21.0}});
    const qint64 b21 = item(groupB, QStringLiteral("B 21 šroub"), {{QStringLiteral("SazbaDPH"), 21.0}});
    const qint64 b10 = item(groupB, QStringLiteral("B 10,5"), {{QStringLiteral("SazbaDPH"), 10.5}});
    // The VAT rates 21, 15, 10.5 and 0 spread across the sheets. "šroub" appears in a15 and b21
    // (one in each marked group) and in no other item of those groups, for the filtered-groups
    // case.
    const qint64 n2 = item(basic2, QStringLiteral("List 2 nezařazená"), {{QStringLiteral("SazbaDPH"), 0.0}});

    // A sheet or group of 0 leaves that box unticked, and an empty vat leaves the VAT box
    // unticked. The numeric fields are still filled, so unticked filters carry values that must be
    // ignored.
    auto filter = [](bool all, qint64 sheet, qint64 group, std::optional<double> vat) {
        ScopeFilter f;
        f.allItems = all;
        f.bySheet = sheet != 0;
        f.sheetId = sheet;
        f.byGroup = group != 0;
        f.groupId = group;
        f.byVat = vat.has_value();
        f.vatRate = vat.value_or(0);
        return f;
    };
    PassScope groups;
    groups.kind = BulkScope::MarkedGroups;
    // Groups are listed B before A; the expected sets do not depend on this order.
    groups.ids = {groupB, groupA};
    PassScope filteredGroups = groups;
    // The window's own filter text, with * wildcards, narrows the marked groups to a15 and b21.
    filteredGroups.itemFilterText = QStringLiteral("Popis LIKE '*šroub*'");
    PassScope items;
    items.kind = BulkScope::MarkedItems;
    // 999999 stands for an item deleted after marking. The expected done count of 2 shows it is
    // skipped without counting, and the message check shows it causes no error window.
    items.ids = {b10, a21, 999999};

    struct Case {
        const char* name;
        PassScope scope;
        QSet<qint64> repriced;
        QSet<qint64> bulkSet; // where bulk setting differs: sheet and group ticked use the group alone
    } cases[] = {
        {"all items, filters ignored",
         chosen(filter(true, sheet2, groupB, 21.0)),
         {a21, a15, n21, b21, b10, n2},
         {}},
        {"sheet", chosen(filter(false, sheet1, 0, {})), {a21, a15, n21}, {}},
        {"sheet and group", chosen(filter(false, sheet1, groupA, {})), {a21, a15}, {}},
        {"group of another sheet than the one chosen",
         chosen(filter(false, sheet1, groupB, {})),
         {},
         {b21, b10}},
        {"VAT rate alone", chosen(filter(false, 0, 0, 21.0)), {a21, n21, b21}, {}},
        {"VAT rate with a decimal", chosen(filter(false, 0, 0, 10.5)), {b10}, {}},
        {"sheet and VAT rate", chosen(filter(false, sheet2, 0, 21.0)), {b21}, {}},
        {"marked groups", groups, {a21, a15, b21, b10}, {}},
        {"marked groups through the window's item filter", filteredGroups, {a15, b21}, {}},
        {"marked items, one deleted meanwhile", items, {b10, a21}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears marks from the previous case, so marked() reflects only this pass.
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Znacka = 0"));
        port.clear();
        const PassResult r = reprice(c.scope, purchaseTimes(1.0));
        EXPECT_EQ(r.outcome, PassResult::Outcome::Finished);
        EXPECT_EQ(marked(), c.repriced);
        // done must equal the number of items actually marked. For example, the marked-items case
        // expects 2, not the 3 ids given.
        EXPECT_EQ(r.done, c.repriced.size());
        // Exactly one message, the finished notice. No error report appears for the missing id or
        // for empty scopes such as the cross-sheet group.
        EXPECT_EQ(port.shown(),
                  QStringList{QStringLiteral("information: Přecenění položek bylo dokončeno.")});

        if (c.scope.filter.byVat && !c.scope.filter.allItems)
            continue; // bulk setting has no VAT filter
        // Bulk setting runs on the same scope with marks reset again. It writes TextMJ and must
        // mark the same items, except where the case gives its own bulkSet.
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Znacka = 0"));
        BulkSetFields fields;
        fields.setTextMJ = true;
        fields.textMJ = QStringLiteral("ks");
        SilentProgress progress;
        PerformBulkSet(session, c.scope, fields, progress);
        // An empty bulkSet means bulk setting agrees with repricing. Only the
        // sheet-plus-foreign-group case differs: bulk setting then uses the group alone, giving
        // b21 and b10.
        EXPECT_EQ(marked(), c.bulkSet.isEmpty() ? c.repriced : c.bulkSet);
    }
}

// Twins of every kind of item: one in group A is repriced, the other in group B gets the same new
// purchase price by hand and goes through the item card's silent save. Both must end identical.
TEST_F(RepricingFixture, PurchasePriceRaiseRecomputesAsTheItemCardDoes) {
    // MO is a non-Vlastni group whose header settings are gross prices, Zaok 1, recompute on,
    // TypHodnoty 0 and margin 30. The kind assigned to it later should end up with these instead
    // of its own.
    const qint64 mo = priceGroup(QStringLiteral("MO"), false,
                                 {{QStringLiteral("SDPH"), true},
                                  {QStringLiteral("Zaok"), 1},
                                  {QStringLiteral("Prepocitat"), true},
                                  {QStringLiteral("TypHodnoty"), 0},
                                  {QStringLiteral("Marze"), 30.0}});
    // Two computed levels, VO from the basic price and NAK from the purchase price, with different
    // roundings. This way both bases are recomputed after the purchase price rises.
    levelRow(mo, QStringLiteral("VO"), pricing::level_type::Sleva, 10, pricing::base_price::Basic, 2, true);
    levelRow(mo, QStringLiteral("NAK"), pricing::level_type::Marze, 15, pricing::base_price::Purchase, 1,
             true);
    // FIX is not computed (Prepocitat false). The item stores 45 and 54.45 under it, and those
    // prices must come through unchanged on both twins.
    levelRow(mo, QStringLiteral("FIX"), pricing::level_type::Sleva, 0, 0, 0, false);
    // VL is Vlastni with one computed rabat level, R20. Its item keeps its own margin 12.5 and
    // Zaok 2.
    const qint64 own = priceGroup(QStringLiteral("VL"), true);
    levelRow(own, QStringLiteral("R20"), pricing::level_type::Rabat, 20, pricing::base_price::Basic, 0, true);

    // Each map becomes two identical items, one per group. The CenSkupina "mo" is written in lower
    // case while the group's code is MO; the checks on twins[3] need MO's settings applied, so the
    // code must match regardless of case.
    const std::vector<Values> kinds = {
        // automatic recompute by margin, rounding to crowns
        {{QStringLiteral("NakCena"), 80.0},
         {QStringLiteral("Prepocitat"), true},
         {QStringLiteral("Marze"), 25.0},
         {QStringLiteral("Zaok"), 1},
         {QStringLiteral("SazbaDPH"), 21.0},
         {QStringLiteral("PrCenaBDPH"), 100.0},
         {QStringLiteral("PrCenaSDPH"), 121.0}},
        // by rabat, entered with VAT, no rounding
        {{QStringLiteral("NakCena"), 73.3333},
         {QStringLiteral("Prepocitat"), true},
         {QStringLiteral("TypHodnoty"), 1},
         {QStringLiteral("Rabat"), 20.0},
         {QStringLiteral("SDPH"), true},
         {QStringLiteral("SazbaDPH"), 15.0}},
        // no automatic recompute: the sale price stays
        {{QStringLiteral("NakCena"), 50.0},
         {QStringLiteral("PrCenaBDPH"), 70.0},
         {QStringLiteral("PrCenaSDPH"), 84.7},
         {QStringLiteral("SazbaDPH"), 21.0}},
        // a non-Vlastni group with computed and fixed levels
        {{QStringLiteral("NakCena"), 41.17},
         {QStringLiteral("CenSkupina"), QStringLiteral("mo")},
         {QStringLiteral("SazbaDPH"), 21.0},
         {QStringLiteral("CenHlad1"), QStringLiteral("FIX")},
         {QStringLiteral("PrCenaBDPH1"), 45.0},
         {QStringLiteral("PrCenaSDPH1"), 54.45}},
        // a Vlastni group: the item keeps its own settings
        {{QStringLiteral("NakCena"), 19.99},
         {QStringLiteral("CenSkupina"), QStringLiteral("VL")},
         {QStringLiteral("Prepocitat"), true},
         {QStringLiteral("Marze"), 12.5},
         {QStringLiteral("Zaok"), 2},
         {QStringLiteral("SazbaDPH"), 21.0}},
    };
    // Each pair holds (group A item that the pass reprices, group B twin saved through the item
    // card).
    std::vector<std::pair<qint64, qint64>> twins;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const QString name = QStringLiteral("Druh %1").arg(k);
        twins.emplace_back(item(groupA, name, kinds[k]), item(groupB, name, kinds[k]));
    }

    // Sheet 1 with group A ticked, so only the first item of each pair is in scope.
    ScopeFilter f;
    f.allItems = false;
    f.bySheet = true;
    f.sheetId = sheet1;
    f.byGroup = true;
    f.groupId = groupA;
    ASSERT_EQ(reprice(chosen(f), purchaseTimes(1.1)).outcome, PassResult::Outcome::Finished);

    // Read once after the pass and shared by every silent save below.
    const PriceGroupSet set = ReadPriceGroupSet(session.agenda);
    for (const auto& [repriced, twin] : twins) {
        // The twin gets its new purchase price from the same RepricedPrice call the pass uses, so
        // both start the recompute from an identical figure, e.g. 80 × 1.1 = 88.
        session.agenda.execute(
            QStringLiteral("UPDATE Zasoby SET NakCena = :N WHERE ID = ") + QString::number(twin),
            {{QStringLiteral("N"), pricing::RepricedPrice(RepriceHow::Multiply, 1.1, num(twin, "NakCena"))}});
        // The query is opened and put on its first row before OpenItemCardSilent, which works on
        // the current row. A Saved outcome is required, or the column comparison would be
        // meaningless.
        db::Query q(session.agenda,
                    QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") + QString::number(twin));
        q.open();
        q.first();
        ASSERT_EQ(OpenItemCardSilent(session, q, set), Outcome::Saved);
    }
    // These are the price, VAT, recompute and level columns for levels 1 and 2, plus Chyba. Every
    // one must match between the twins, not only the headline prices.
    const char* const columns[] = {"NakCena",    "PrCenaBDPH", "PrCenaSDPH",  "SDPH",        "SazbaDPH",
                                   "Zaok",       "Prepocitat", "TypHodnoty",  "Marze",       "Rabat",
                                   "CenSkupina", "Chyba",      "CenHlad1",    "PrCenaBDPH1", "PrCenaSDPH1",
                                   "SDPH1",      "CenHlad2",   "PrCenaBDPH2", "PrCenaSDPH2"};
    for (const auto& [repriced, twin] : twins)
        for (const char* column : columns)
            EXPECT_EQ(value(repriced, column), value(twin, column)) << column << " of " << repriced;

    // The worked figures: margin 25 % on 88 gives 110 net, 133 gross at crowns; without recompute the
    // sale price stays at 70 and the purchase price is 55.
    EXPECT_DOUBLE_EQ(num(twins[0].first, "NakCena"), 88);
    EXPECT_DOUBLE_EQ(num(twins[0].first, "PrCenaBDPH"), 110);
    // 110 × 1.21 = 133.1 gross, and Zaok 1 brings it to 133.
    EXPECT_DOUBLE_EQ(num(twins[0].first, "PrCenaSDPH"), 133);
    EXPECT_DOUBLE_EQ(num(twins[2].first, "NakCena"), 55);
    EXPECT_DOUBLE_EQ(num(twins[2].first, "PrCenaBDPH"), 70);
    // The group's settings won over the item's own at the second phase.
    EXPECT_EQ(value(twins[3].first, "SDPH").toInt(), 1);
    EXPECT_DOUBLE_EQ(num(twins[3].first, "Marze"), 30);
    // Group B was not in the scope: its twins got their prices only from the hand-made save above.
    EXPECT_EQ(marked().size(), static_cast<qsizetype>(twins.size()));
}

// Each case makes one fresh item in group A, reprices only that item with one settings set, and
// checks the columns the case lists.
TEST_F(RepricingFixture, SettingsOfTheFirstPhaseAndWhatTheSecondMakesOfThem) {
    const qint64 mo = priceGroup(QStringLiteral("MO"), false,
                                 {{QStringLiteral("SDPH"), false},
                                  {QStringLiteral("Zaok"), 1},
                                  {QStringLiteral("Prepocitat"), true},
                                  {QStringLiteral("TypHodnoty"), 1},
                                  {QStringLiteral("Rabat"), 20.0}});
    // MO is reached only through its code "MO" in ownSettings, so the id itself goes unused.
    Q_UNUSED(mo);
    struct Case {
        const char* name;
        Values item;
        RepricingSettings settings;
        Values expected;
    };
    // Adds 10 to the basic price. On an item stored with VAT, the +10 lands on the gross price:
    // 121 becomes 131.
    RepricingSettings basicPlus10;
    basicPlus10.setBasicPrice = true;
    basicPlus10.basicPriceHow = RepriceHow::Add;
    basicPlus10.basicPriceAmount = 10;
    // setPriceGroup is ticked with priceGroup left unset, which the case expects to clear the
    // item's group.
    RepricingSettings noGroup;
    noGroup.setPriceGroup = true;
    RepricingSettings ownSettings; // all overridden by the non-Vlastni group at the second phase
    ownSettings.setPriceGroup = true;
    ownSettings.priceGroup = QStringLiteral("MO");
    ownSettings.setRounding = true;
    ownSettings.zaok = 0;
    ownSettings.setPriceType = true;
    ownSettings.withVat = true;
    ownSettings.setMargin = true;
    ownSettings.marginAmount = 50;
    ownSettings.setRecompute = true;
    ownSettings.recompute = false;
    // typHodnoty 0 is a margin-type value, yet the case expects TypHodnoty 1, because MO's header
    // replaces it.
    ownSettings.typHodnoty = 0;
    RepricingSettings vatAndMargin;
    vatAndMargin.setVat = true;
    vatAndMargin.vatRate = 15;
    vatAndMargin.setMargin = true;
    vatAndMargin.marginHow = RepriceHow::Add;
    vatAndMargin.marginAmount = 2.5;
    RepricingSettings purchaseSet;
    purchaseSet.setPurchase = true;
    // purchaseHow keeps its default. The case expects NakCena to become exactly 200, so the
    // default sets the amount outright.
    purchaseSet.purchaseAmount = 200;
    purchaseSet.setRabat = true;
    purchaseSet.rabatAmount = 100;
    // 99.99 × 1.04 = 103.9896 net. Then 103.9896 × 1.21 = 125.827416, kept to four places as
    // 125.8274.
    RepricingSettings basicTimes;
    basicTimes.setBasicPrice = true;
    basicTimes.basicPriceHow = RepriceHow::Multiply;
    basicTimes.basicPriceAmount = 1.04;

    // In "a non-Vlastni group overrides…" every setting in ownSettings is replaced by MO's (SDPH
    // 0, Zaok 1, recompute on, TypHodnoty 1, Rabat 20). The prices follow from those, with gross
    // 100 × 1.21 = 121. In the VAT-and-margin case there is no recompute, so net stays 100, gross
    // becomes 100 × 1.15 = 115 and margin 10 + 2.5 = 12.5.
    const Case cases[] = {
        {"basic price +10 on a gross price of 121",
         {{QStringLiteral("SDPH"), true},
          {QStringLiteral("PrCenaSDPH"), 121.0},
          {QStringLiteral("PrCenaBDPH"), 100.0},
          {QStringLiteral("SazbaDPH"), 21.0}},
         basicPlus10,
         {{QStringLiteral("PrCenaSDPH"), 131.0}, {QStringLiteral("PrCenaBDPH"), 108.2584}}},
        {"basic price x1.04 on a net price",
         {{QStringLiteral("PrCenaBDPH"), 99.99},
          {QStringLiteral("PrCenaSDPH"), 120.99},
          {QStringLiteral("SazbaDPH"), 21.0}},
         basicTimes,
         {{QStringLiteral("PrCenaBDPH"), 103.9896}, {QStringLiteral("PrCenaSDPH"), 125.8274}}},
        {"an empty price group code removes the group",
         {{QStringLiteral("CenSkupina"), QStringLiteral("MO")}},
         noGroup,
         {{QStringLiteral("CenSkupina"), QString()}}},
        {"a non-Vlastni group overrides what the first phase wrote",
         {{QStringLiteral("NakCena"), 80.0}, {QStringLiteral("SazbaDPH"), 21.0}},
         ownSettings,
         {{QStringLiteral("CenSkupina"), QStringLiteral("MO")},
          {QStringLiteral("SDPH"), 0},
          {QStringLiteral("Zaok"), 1},
          {QStringLiteral("Prepocitat"), 1},
          {QStringLiteral("TypHodnoty"), 1},
          {QStringLiteral("Rabat"), 20.0},
          {QStringLiteral("PrCenaBDPH"), 100.0},
          {QStringLiteral("PrCenaSDPH"), 121.0}}},
        {"VAT rate and margin added: the net price stays, the gross follows",
         {{QStringLiteral("Marze"), 10.0},
          {QStringLiteral("PrCenaBDPH"), 100.0},
          {QStringLiteral("PrCenaSDPH"), 121.0},
          {QStringLiteral("SazbaDPH"), 21.0}},
         vatAndMargin,
         {{QStringLiteral("SazbaDPH"), 15.0},
          {QStringLiteral("Marze"), 12.5},
          {QStringLiteral("PrCenaBDPH"), 100.0},
          {QStringLiteral("PrCenaSDPH"), 115.0}}},
        {"purchase price set, rabat 100 with recompute gives 0",
         {{QStringLiteral("Prepocitat"), true},
          {QStringLiteral("TypHodnoty"), 1},
          {QStringLiteral("PrCenaBDPH"), 50.0},
          {QStringLiteral("SazbaDPH"), 21.0}},
         purchaseSet,
         {{QStringLiteral("NakCena"), 200.0},
          {QStringLiteral("Rabat"), 100.0},
          {QStringLiteral("PrCenaBDPH"), 0.0},
          {QStringLiteral("PrCenaSDPH"), 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the item's Popis. Each case gets its own new item, so earlier
        // cases cannot affect it.
        const qint64 id = item(groupA, QString::fromUtf8(c.name), c.item);
        PassScope scope;
        scope.kind = BulkScope::MarkedItems;
        scope.ids = {id};
        ASSERT_EQ(reprice(scope, c.settings).outcome, PassResult::Outcome::Finished);
        // The comparison is by toString, so 131.0 matches a stored 131, booleans compare as
        // "0"/"1", and a NULL group reads the same as an empty one.
        for (const auto& [column, expected] : c.expected)
            EXPECT_EQ(value(id, column.toUtf8().constData()).toString(), expected.toString())
                << column.toStdString();
        // None of these settings may leave the item flagged with an error.
        EXPECT_EQ(value(id, "Chyba").toInt(), 0);
    }
}

// The broken item carries recompute settings (80 purchase, margin 25 %) but stale prices and the
// Chyba flag. Re-saving must compute 100 net and 121 gross and clear the flag.
TEST_F(RepricingFixture, WithoutSettingsEveryItemIsReSavedAndErrorsCleared) {
    const qint64 broken = item(groupA, QStringLiteral("Po importu"),
                               {{QStringLiteral("NakCena"), 80.0},
                                {QStringLiteral("Prepocitat"), true},
                                {QStringLiteral("Marze"), 25.0},
                                {QStringLiteral("SazbaDPH"), 21.0},
                                {QStringLiteral("Chyba"), true}});
    const qint64 fine = item(groupA, QStringLiteral("V pořádku"),
                             {{QStringLiteral("PrCenaBDPH"), 10.0}, {QStringLiteral("SazbaDPH"), 21.0}});
    // If these settings were applied, NakCena would become 160; the check expects 80.
    RepricingSettings settings = purchaseTimes(2); // the box is off: the values are not used
    // A default ScopeFilter covers every item, as the abort test's report of 15 of 40 also shows.
    ASSERT_EQ(reprice(chosen({}), settings, false).outcome, PassResult::Outcome::Finished);
    EXPECT_DOUBLE_EQ(num(broken, "NakCena"), 80);
    EXPECT_DOUBLE_EQ(num(broken, "PrCenaBDPH"), 100);
    EXPECT_DOUBLE_EQ(num(broken, "PrCenaSDPH"), 121);
    EXPECT_EQ(value(broken, "Chyba").toInt(), 0);
    // The fine item has no recompute, so only the gross price follows its net price: 10 × 1.21 =
    // 12.1.
    EXPECT_DOUBLE_EQ(num(fine, "PrCenaSDPH"), 12.1);
}

TEST_F(RepricingFixture, InconsistentPriceGroupsChangeNothing) {
    // After levelRow both rows hold Hodnota 10. The next UPDATE changes only CenHlad to 11, so the
    // group's copy no longer matches.
    const qint64 g = priceGroup(QStringLiteral("MO"), true);
    levelRow(g, QStringLiteral("VO"), 0, 10, 0, 0, true);
    session.agenda.execute(QStringLiteral("UPDATE CenHlad SET Hodnota = 11"));
    const qint64 id = item(groupA, QStringLiteral("X"), {{QStringLiteral("NakCena"), 10.0}});
    // NotStarted means the pass refused before touching anything. NakCena stays 10 instead of
    // doubling.
    EXPECT_EQ(reprice(chosen({}), purchaseTimes(2)).outcome, PassResult::Outcome::NotStarted);
    EXPECT_DOUBLE_EQ(num(id, "NakCena"), 10);
    // Exactly one information window, containing "Nelze pokračovat", and no finished notice.
    ASSERT_EQ(port.texts(Kind::InformationWindow).size(), 1);
    EXPECT_TRUE(port.texts(Kind::InformationWindow).first().contains(QStringLiteral("Nelze pokračovat")));
    EXPECT_TRUE(port.texts(Kind::Information).isEmpty());
}

// Each case sets the price-list access level and the two rights, runs repricing and bulk setting
// over all items, and checks which of them changed the item.
TEST_F(RepricingFixture, RightsRefuseBeforeAnythingChanges) {
    const qint64 id = item(groupA, QStringLiteral("X"), {{QStringLiteral("NakCena"), 10.0}});
    struct Case {
        AccessLevel level;
        bool repricingRight;
        bool bulkRight;
        // levelAllows is the expected outcome for the level: FullAccess and NoDelete let both
        // passes work, ReadOnly and NoAccess block both.
        bool levelAllows;
    } cases[] = {
        {AccessLevel::FullAccess, true, true, true},  {AccessLevel::NoDelete, true, true, true},
        {AccessLevel::ReadOnly, true, true, false},   {AccessLevel::NoAccess, true, true, false},
        {AccessLevel::FullAccess, false, true, true}, {AccessLevel::FullAccess, true, false, true},
    };
    for (const Case& c : cases) {
        // The case index, taken from the pointer difference into the array.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        session.currentUser.levels[static_cast<int>(Module::PriceList)] = c.level;
        session.currentUser.rights[static_cast<int>(Right::BulkRepricing)] = c.repricingRight;
        session.currentUser.rights[static_cast<int>(Right::BulkSetting)] = c.bulkRight;
        // Restores NakCena 10 and Popis X, so each case starts from the same item whatever the
        // previous case changed.
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET NakCena = 10, Popis = 'X'"));
        port.clear();
        reprice(chosen({}), purchaseTimes(2));
        BulkSetFields fields;
        fields.setPopis = true;
        fields.popis = QStringLiteral("Nový");
        SilentProgress progress;
        PerformBulkSet(session, chosen({}), fields, progress);
        // Repricing needs both its right and an allowing level. It doubles 10 to 20 only then.
        EXPECT_EQ(num(id, "NakCena"), c.repricingRight && c.levelAllows ? 20 : 10);
        EXPECT_EQ(value(id, "Popis").toString(),
                  c.bulkRight && c.levelAllows ? QStringLiteral("Nový") : QStringLiteral("X"));
        // Whenever either pass is refused, the denial text must be among the information messages.
        // Fully allowed cases check nothing here.
        if (!c.levelAllows || !c.repricingRight || !c.bulkRight) {
            EXPECT_TRUE(port.texts(Kind::Information).contains(denyAccessText()));
        }
    }
}

TEST_F(RepricingFixture, BulkSettingWritesTextFieldsAndIdentifiers) {
    // 1 + 250 + 3 = 254 characters. Adding "X_" would make 256, over the 255 the report allows.
    const QString nearlyFull =
        QStringLiteral("_") + QString(250, QLatin1Char('A')) + QStringLiteral("_B_"); // 254
    // Three items on sheet 1 with no identifiers, some identifiers and nearly full identifiers. A
    // fourth in group B on sheet 2 must stay out of every pass.
    const qint64 plain = item(groupA, QStringLiteral("Bez identifikátorů"),
                              {{QStringLiteral("Katalog"), QStringLiteral("K1")}});
    const qint64 some = item(groupA, QStringLiteral("S identifikátory"),
                             {{QStringLiteral("Identif"), QStringLiteral("_B_C_")}});
    const qint64 full = item(groupA, QStringLiteral("Plná"), {{QStringLiteral("Identif"), nearlyFull}});
    const qint64 other =
        item(groupB, QStringLiteral("Jiná skupina"), {{QStringLiteral("Identif"), QStringLiteral("_B_")}});

    ScopeFilter f;
    f.allItems = false;
    f.bySheet = true;
    f.sheetId = sheet1;
    BulkSetFields fields;
    fields.setTextMJ = true;
    fields.textMJ = QStringLiteral("m²");
    fields.setDostupnost = true;
    fields.dostupnost = 2; // "O - na objednávku"
    fields.setIdentif = true;
    fields.identifAction = IdentifierAction::Add;
    // Given in lower case; the expected values show it stored as "_X_".
    fields.identif = QStringLiteral("_x_");
    SilentProgress progress;
    PassResult r = PerformBulkSet(session, chosen(f), fields, progress);
    EXPECT_EQ(r.outcome, PassResult::Outcome::Finished);
    // An empty Identif gets just the new identifier, and existing ones get it appended: "_B_C_"
    // becomes "_B_C_X_".
    EXPECT_EQ(value(plain, "Identif").toString(), QStringLiteral("_X_"));
    EXPECT_EQ(value(some, "Identif").toString(), QStringLiteral("_B_C_X_"));
    // The identifier change is refused for this item alone; the next check shows the rest of its
    // fields are still written.
    EXPECT_EQ(value(full, "Identif").toString(), nearlyFull);          // 256 would be too long
    EXPECT_EQ(value(full, "TextMJ").toString(), QStringLiteral("m²")); // the other fields are still set
    EXPECT_EQ(value(plain, "Dostupnost").toString(), QStringLiteral("O"));
    EXPECT_EQ(value(plain, "Katalog").toString(), QStringLiteral("K1")); // unticked fields stay
    EXPECT_EQ(value(other, "Identif").toString(), QStringLiteral("_B_"));
    // The per-item error report comes first, then the finished notice. The pass still counts as
    // Finished.
    EXPECT_EQ(
        port.shown(),
        (QStringList{
            QStringLiteral("window: Při hromadné operaci došlo k těmto chybám:\n\n• Položka \"Plná\": nelze "
                           "přidat nové Identifikátory, řetězec může mít max. 255 znaků\n"),
            QStringLiteral("information: Nastavení údajů na položkách bylo dokončeno.")}));

    // Removing, then setting uniformly (an empty string clears them).
    port.clear();
    // Resets every tick, so TextMJ and Dostupnost are not written again.
    fields = {};
    fields.setIdentif = true;
    fields.identifAction = IdentifierAction::Remove;
    fields.identif = QStringLiteral("_B_X_");
    // Removing "_B_X_" takes out each listed identifier. Plain loses X and ends empty, "_B_C_X_"
    // keeps only "_C_", and the full item, which never got X, loses only B.
    PerformBulkSet(session, chosen(f), fields, progress);
    EXPECT_EQ(value(plain, "Identif").toString(), QString());
    EXPECT_EQ(value(some, "Identif").toString(), QStringLiteral("_C_"));
    EXPECT_EQ(value(full, "Identif").toString(),
              QStringLiteral("_") + QString(250, QLatin1Char('A')) + QStringLiteral("_"));
    // setIdentif is still ticked from the removal. Set with an emptied string clears identifiers,
    // while Popis is written in the same pass.
    fields.identifAction = IdentifierAction::Set;
    fields.identif.clear();
    fields.setPopis = true;
    fields.popis = QStringLiteral("Šroub M6 – nerez");
    PerformBulkSet(session, chosen(f), fields, progress);
    EXPECT_EQ(value(some, "Identif").toString(), QString());
    EXPECT_EQ(value(some, "Popis").toString(), QStringLiteral("Šroub M6 – nerez"));
    EXPECT_EQ(value(other, "Popis").toString(), QStringLiteral("Jiná skupina"));
}

TEST_F(RepricingFixture, AnItemOpenOnAnotherWorkstationIsListedAndLeftAlone) {
    // Three items with purchase price 10. The middle one is locked by a live holder, and the last
    // has only a leftover lock file.
    const qint64 free1 = item(groupA, QStringLiteral("Volná"), {{QStringLiteral("NakCena"), 10.0}});
    const qint64 open = item(groupA, QStringLiteral("Otevřená jinde"), {{QStringLiteral("NakCena"), 10.0}});
    const qint64 free2 = item(groupA, QStringLiteral("Také volná"), {{QStringLiteral("NakCena"), 10.0}});
    // A lock file left by a workstation that ended is no lock.
    QFile stale(lockPath("Zasoby", free2));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    // other keeps the lock while both passes run; ready() confirms it was taken.
    LockHolder other(lockPath("Zasoby", open));
    ASSERT_TRUE(other.ready());

    // 10 × 1.5 = 15 for both free items, while the locked one stays at 10.
    EXPECT_EQ(reprice(chosen({}), purchaseTimes(1.5)).outcome, PassResult::Outcome::Finished);
    EXPECT_DOUBLE_EQ(num(free1, "NakCena"), 15);
    EXPECT_DOUBLE_EQ(num(free2, "NakCena"), 15);
    EXPECT_DOUBLE_EQ(num(open, "NakCena"), 10);
    EXPECT_EQ(value(open, "Chyba").toInt(), 0);
    // The locked item is neither flagged with an error nor marked, since its Znacka is never
    // written.
    EXPECT_TRUE(value(open, "Znacka").isNull());
    const QString report = QStringLiteral("window: Při hromadné operaci došlo k těmto chybám:\n\n• Položka "
                                          "\"Otevřená jinde\": je otevřená na jiné "
                                          "stanici, zůstala beze změny\n");
    // The report listing the locked item is shown before the finished notice.
    EXPECT_EQ(port.shown(),
              (QStringList{report, QStringLiteral("information: Přecenění položek bylo dokončeno.")}));

    port.clear();
    BulkSetFields fields;
    fields.setPopis = true;
    fields.popis = QStringLiteral("Nový popis");
    SilentProgress progress;
    // Bulk setting also leaves the locked item's Popis alone and reports it once in an information
    // window.
    PerformBulkSet(session, chosen({}), fields, progress);
    EXPECT_EQ(value(open, "Popis").toString(), QStringLiteral("Otevřená jinde"));
    EXPECT_EQ(value(free1, "Popis").toString(), QStringLiteral("Nový popis"));
    EXPECT_EQ(port.texts(Kind::InformationWindow).size(), 1);
}

// "Přerušit" keeps the items done so far, each through both phases, and leaves the rest as it was.
TEST_F(RepricingFixture, AnAbortLeavesEveryItemOldOrNew) {
    // 40 items alternating between the groups (odd i into A), all with recompute at margin 20 %.
    // The setup transaction is committed before any pass runs.
    std::vector<qint64> ids;
    db::Transaction setup(session.agenda);
    for (int i = 0; i < 40; ++i)
        ids.push_back(item(i % 2 ? groupA : groupB, QStringLiteral("Položka %1").arg(i),
                           {{QStringLiteral("NakCena"), 10.0 + i},
                            {QStringLiteral("Prepocitat"), true},
                            {QStringLiteral("Marze"), 20.0},
                            {QStringLiteral("SazbaDPH"), 21.0},
                            {QStringLiteral("PrCenaBDPH"), 12.0 + 1.2 * i}}));
    setup.commit();
    PassScope marks;
    marks.kind = BulkScope::MarkedItems;
    marks.ids = ids;
    PassScope groups;
    groups.kind = BulkScope::MarkedGroups;
    groups.ids = {groupA, groupB};
    struct Case {
        const char* name;
        PassScope scope;
        bool withSettings;
    } cases[] = {
        {"chosen scope with settings", chosen({}), true},
        {"marked items with settings", marks, true},
        {"marked groups with settings", groups, true},
        {"marked items without settings", marks, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NakCena = 10 + ID makes each item's old price derivable from its id. PrCenaBDPH = 1
        // serves as the untouched marker, and Znacka and Chyba are cleared.
        session.agenda.execute(
            QStringLiteral("UPDATE Zasoby SET NakCena = 10 + ID, Marze = 20, PrCenaBDPH = 1, "
                           "PrCenaSDPH = 1, Znacka = NULL, Chyba = False"));
        port.clear();
        // Raises the abort request on the third checkpoint.
        AbortingProgress progress(3); // after 15 items
        const PassResult r = PerformRepricing(session, c.scope, purchaseTimes(2), c.withSettings, progress);
        EXPECT_EQ(r.outcome, PassResult::Outcome::Aborted);
        EXPECT_EQ(r.done, 15);
        // No item may be left with its error flag set, whether it was repriced or not.
        EXPECT_EQ(count(QStringLiteral("Zasoby"), QStringLiteral("Chyba <> 0")), 0);
        int repriced = 0;
        for (qint64 id : ids) {
            const double old = 10.0 + id;
            const double nak = num(id, "NakCena");
            // With settings, a repriced item has its purchase price doubled. Without them NakCena
            // stays, so a sale price other than the sentinel 1 marks it as done.
            const bool isNew = c.withSettings ? nak == 2 * old : num(id, "PrCenaBDPH") != 1;
            if (isNew) {
                ++repriced;
                // A repriced item went through the recompute as well: margin 20 % gives NakCena ×
                // 1.2 at four places, e.g. old 15 → 30 → 36.
                EXPECT_DOUBLE_EQ(num(id, "PrCenaBDPH"), pricing::Quantise(nak * 1.2L, 4)) << id;
            } else {
                // An item not reached keeps both the old purchase price and the sentinel sale
                // price. No item may be half done.
                EXPECT_DOUBLE_EQ(nak, old) << id;
                EXPECT_DOUBLE_EQ(num(id, "PrCenaBDPH"), 1) << id;
            }
        }
        EXPECT_EQ(repriced, 15);
        if (c.withSettings) {
            // With settings, the pass allowed abort and then switched it off, in that order.
            EXPECT_EQ(progress.abortable, (std::vector<bool>{true, false}));
        }
        // The single message gives the count done out of the total and says the rest are
        // unchanged.
        EXPECT_EQ(port.shown(),
                  QStringList{QStringLiteral("information: Přecenění bylo přerušeno: přeceněno bylo "
                                             "15 z 40 položek, ostatní zůstaly beze změny.")});
    }
}

// A write refused half-way rolls the whole pass back: no item is left repriced by half a price list.
TEST_F(RepricingFixture, AFailedWriteLeavesThePriceListAsItWas) {
    std::vector<qint64> ids;
    // Twelve items at NakCena 10, created without touching Znacka, so it stays NULL.
    for (int i = 0; i < 12; ++i)
        ids.push_back(item(groupA, QStringLiteral("P%1").arg(i), {{QStringLiteral("NakCena"), 10.0}}));
    // The engine refuses the tenth item's update, as a damaged row or a full disk would.
    session.agenda.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Zasoby WHEN OLD.ID = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(ids[9]));
    // The trigger stays in place for both runs, so each run fails on the same item.
    for (bool withSettings : {true, false}) {
        port.clear();
        const PassResult r = reprice(chosen({}), purchaseTimes(3), withSettings);
        EXPECT_EQ(r.outcome, PassResult::Outcome::Failed);
        // After a failure no item may show a new price, an error flag or a mark, although nine
        // items came before the refused one.
        EXPECT_EQ(count(QStringLiteral("Zasoby"),
                        QStringLiteral("NakCena <> 10 OR Chyba <> 0 OR Znacka IS NOT NULL")),
                  0);
        ASSERT_FALSE(port.texts(Kind::Error).isEmpty());
        // The last error must say the price list is unchanged, and no finished notice appears.
        EXPECT_TRUE(port.texts(Kind::Error).last().endsWith(QStringLiteral("ceník zůstal beze změny.")));
        EXPECT_TRUE(port.texts(Kind::Information).isEmpty());
    }
}

// Walks each wizard forward with next until page 3, then back with back, and compares the pages
// visited.
TEST_F(RepricingFixture, WizardPagesFollowTheScopeAndTheSettingsBox) {
    struct Case {
        BulkScope scope;
        bool settingsOn;
        // The existing comment names the pages. From these cases, page 1 appears only with the
        // settings box on, and page 2 only for the Chosen scope.
        std::vector<int> forward; // pages reached by "Další >" up to the last before start
    } cases[] = {
        {BulkScope::Chosen, false, {0, 2, 3}},
        {BulkScope::Chosen, true, {0, 1, 2, 3}},
        {BulkScope::MarkedGroups, false, {0, 3}},
        {BulkScope::MarkedItems, true, {0, 1, 3}},
    };
    BulkWizardServices services;
    for (const Case& c : cases) {
        PassScope scope;
        scope.kind = c.scope;
        RepricingWizard wizard(session, services, scope);
        wizard.settingsOn = c.settingsOn;
        SilentProgress progress;
        std::vector<int> seen{wizard.page()};
        // The loop stops on reaching page 3 without calling next there, and also if next ever
        // stops moving.
        while (wizard.page() != 3 && wizard.next(progress) == BulkWizardBase::Step::Moved)
            seen.push_back(wizard.page());
        EXPECT_EQ(seen, c.forward);
        // "< Zpět" walks the same pages back.
        std::vector<int> backwards{wizard.page()};
        while (wizard.back() == BulkWizardBase::Step::Moved)
            backwards.push_back(wizard.page());
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(backwards, c.forward);
        // Only marked scopes show a scope tip.
        EXPECT_EQ(wizard.scopeTip().isEmpty(), c.scope == BulkScope::Chosen);

        // Bulk setting always has page 1, and page 2 only for the Chosen scope.
        BulkSetWizard bulk(session, services, scope);
        std::vector<int> bulkSeen{bulk.page()};
        while (bulk.page() != 3 && bulk.next(progress) == BulkWizardBase::Step::Moved)
            bulkSeen.push_back(bulk.page());
        EXPECT_EQ(bulkSeen, c.scope == BulkScope::Chosen ? (std::vector<int>{0, 1, 2, 3})
                                                         : (std::vector<int>{0, 1, 3}));
    }
    // Moving through the pages must show no message at all.
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(RepricingFixture, WizardChecksTheFilterAndTheIdentifiers) {
    BulkWizardServices services;
    SilentProgress progress;
    struct Case {
        bool all, bySheet, byGroup, byVat;
        qint64 sheet, group;
        // The bulk message differs from the repricing one only for a VAT filter alone, which bulk
        // setting rejects as incomplete.
        QString repricingMessage; // empty: on to the last page
        QString bulkMessage;
    } cases[] = {
        {true, false, false, false, 0, 0, {}, {}},
        {false, false, false, false, 0, 0, filterIncompleteText(), filterIncompleteText()},
        {false, false, false, true, 0, 0, {}, filterIncompleteText()},
        {false, true, false, false, 0, 0, chooseSheetText(), chooseSheetText()},
        {false, true, true, false, sheet1, 0, chooseGroupText(), chooseGroupText()},
        {false, false, true, false, 0, 0, filterIncompleteText(), filterIncompleteText()},
        {false, true, true, false, sheet1, groupA, {}, {}},
    };
    for (const Case& c : cases) {
        ScopeFilter f;
        f.allItems = c.all;
        f.bySheet = c.bySheet;
        f.byGroup = c.byGroup;
        f.byVat = c.byVat;
        f.sheetId = c.sheet;
        f.groupId = c.group;
        // Fresh wizards each time. Repricing reaches page 2 in one step because its settings page
        // is skipped with the box off; bulk setting needs two.
        RepricingWizard r(session, services, PassScope{});
        BulkSetWizard b(session, services, PassScope{});
        r.next(progress);
        b.next(progress);
        b.next(progress);
        ASSERT_EQ(r.page(), 2);
        ASSERT_EQ(b.page(), 2);
        r.filter = f;
        b.filter = f;
        port.clear();
        r.next(progress);
        // A rejected filter keeps the wizard on page 2 with exactly one warning. An accepted one
        // moves to 3 silently.
        EXPECT_EQ(r.page(), c.repricingMessage.isEmpty() ? 3 : 2);
        EXPECT_EQ(port.texts(Kind::Warning),
                  c.repricingMessage.isEmpty() ? QStringList{} : QStringList{c.repricingMessage});
        port.clear();
        b.next(progress);
        EXPECT_EQ(b.page(), c.bulkMessage.isEmpty() ? 3 : 2);
        EXPECT_EQ(port.texts(Kind::Warning),
                  c.bulkMessage.isEmpty() ? QStringList{} : QStringList{c.bulkMessage});
    }

    // Ticking the all-items box switches the filters off; a group needs a sheet first.
    RepricingWizard r(session, services, PassScope{});
    // Ticks all three filters first, so setAllItems(true) has something to switch off.
    r.filter.bySheet = r.filter.byGroup = r.filter.byVat = true;
    r.setAllItems(true);
    EXPECT_FALSE(r.filter.bySheet || r.filter.byGroup || r.filter.byVat);
    port.clear();
    // No sheet is selected, so choosing a group warns instead of opening a choice.
    r.chooseGroup();
    EXPECT_EQ(port.texts(Kind::Warning), QStringList{QStringLiteral("Nejprve vyberte list.")});

    // "Navýšit o" or "Vynásobit koef." of the basic price unticks the price type and group.
    r.settings.setBasicPrice = true;
    r.settings.setPriceType = r.settings.setPriceGroup = true;
    // Add (like Multiply) disables the price type and price group and also clears their ticks. Set
    // enables them again, although the ticks are not checked.
    r.setBasicPriceHow(RepriceHow::Add);
    EXPECT_FALSE(r.priceTypeEnabled() || r.priceGroupEnabled() || r.settings.setPriceType ||
                 r.settings.setPriceGroup);
    r.setBasicPriceHow(RepriceHow::Set);
    EXPECT_TRUE(r.priceTypeEnabled() && r.priceGroupEnabled());

    // Adding or removing identifiers needs at least one.
    BulkSetWizard b(session, services, PassScope{});
    b.next(progress);
    // identif is left unset, so Add and Remove must stop on page 1 with one warning.
    b.fields.setIdentif = true;
    for (IdentifierAction action : {IdentifierAction::Add, IdentifierAction::Remove, IdentifierAction::Set}) {
        b.fields.identifAction = action;
        port.clear();
        b.next(progress);
        // Set accepts no identifiers and moves to page 2.
        EXPECT_EQ(b.page(), action == IdentifierAction::Set ? 2 : 1);
        EXPECT_EQ(port.texts(Kind::Warning).size(), action == IdentifierAction::Set ? 0 : 1);
        // Set is the last action in the list, so the single back returns to page 1 for any action
        // added after it.
        if (b.page() == 2)
            b.back();
    }
}

} // namespace
} // namespace orv::test
