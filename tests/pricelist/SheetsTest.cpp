/*
 * Tests sheet handling in the price list: creating, editing, moving and deleting sheets, the sheet
 * list's rights and buttons, and the first sheet made when a company is opened. The fixture
 * supplies a database session, a scripted port and fake card views. The port records every text
 * shown and replays queued yes/no answers. The fake card records each showing and consumes
 * scripted name answers in order. Each test builds sheets, groups and items with fixture helpers
 * and drives the code under test. It then checks the Sklady, Skupiny and Zasoby rows, the port's
 * texts and the record lock files. Contention comes from LockHolder, which holds a record's lock
 * file from elsewhere. FailingLocks makes the lock call fail with a chosen errno for as long as it
 * is in scope.
 */
#include "pricelist/Sheets.h"
#include "pricelist/PriceListBrowser.h"
#include "tests/pricelist/FakeViews.h"
#include "tests/pricelist/Fixture.h"
#include "tests/support/FailingLocks.h"

#include <QFile>

#include <cerrno>

using namespace orv;
using namespace orv::pricelist;
using test::ScriptedPort;

namespace {

// Adds helpers that set rights, reposition the shared sheet query and read the stored sheet order,
// plus the fake views passed to the code under test.
class SheetsFixture : public test::PriceListFixture {
protected:
    // Only the price-list module's slot is written, so the user's levels in other modules stay as
    // the fixture left them; tests call this mid-test to repeat an operation under narrower
    // rights.
    void setLevel(AccessLevel level) {
        session.currentUser.levels[static_cast<int>(Module::PriceList)] = level;
    }
    // Reassigns the SQL, reopens the query and moves it to the given ID, so later field reads and
    // card operations act on that sheet; a failed locate is a fatal failure that returns from this
    // helper.
    void openSheets(qint64 current) {
        SheetsQuery(session).setSql(sheetsSql());
        SheetsQuery(session).open();
        ASSERT_TRUE(SheetsQuery(session).locate(current));
    }
    // Reads the IDs straight from the table in Poradi order, so the stored order is checked
    // independently of where the query cursor stands.
    std::vector<qint64> sheetIds() {
        std::vector<qint64> out;
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT ID FROM Sklady ORDER BY Poradi"));
        for (int r = 0; r < rs.rowCount; ++r)
            out.push_back(rs.at(r, 0).toInt());
        return out;
    }
    test::FakeViews fake;
};

// The first answer is an empty name, which must give exactly one warning and show the card again.
// The second answer saves, and the change callback fires once even though the card was shown
// twice. The new sheet gets Poradi 3, after sheet1 and "List 2", and a basic group that is its
// only group row.
TEST_F(SheetsFixture, NewSheetNeedsANameAndComesWithItsBasicGroupAtTheEnd) {
    addSheet(QStringLiteral("List 2"));
    openSheets(sheet1);
    // Answers are consumed one per showing of the card: first the empty QString, then the valid
    // name.
    fake.sheetCard.answers = {QString(), QStringLiteral("Kabely")};
    int changed = 0;
    EXPECT_EQ(OpenSheetCard(session, fake.sheetCard, true, [&](bool) { ++changed; }), Outcome::Saved);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: Musíte zadat název listu.")});
    const qint64 id = SheetsQuery(session).field("ID").toInt();
    EXPECT_EQ(SheetsQuery(session).field("Nazev").toString(), QStringLiteral("Kabely"));
    EXPECT_EQ(SheetsQuery(session).field("Poradi").toInt(), 3);
    EXPECT_EQ(BasicGroupOf(session, id),
              scalar(QStringLiteral("SELECT ID FROM Skupiny WHERE Sklad = ") + QString::number(id)));
    EXPECT_GT(BasicGroupOf(session, id), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
}

// Three phases share one sheet. A full-rights rename saves and releases the lock. A ReadOnly user
// gets a read-only card for editing and a refusal for a new sheet. A lock held elsewhere also
// forces a read-only card. The stored name must still be the first rename.
TEST_F(SheetsFixture, EditRenamesAndReadOnlyOrLockedCardsSaveNothing) {
    openSheets(sheet1);
    fake.sheetCard.answers = {QStringLiteral("Hlavní")};
    EXPECT_EQ(OpenSheetCard(session, fake.sheetCard, false), Outcome::Saved);
    // The card is shown with the current name before the scripted answer replaces it.
    EXPECT_EQ(fake.sheetCard.shown.back().nazev, QStringLiteral("List 1"));
    EXPECT_EQ(SheetsQuery(session).field("Nazev").toString(), QStringLiteral("Hlavní"));
    EXPECT_FALSE(QFile::exists(lockPath("Sklady", sheet1))) << "the card's lock is released";

    // With ReadOnly the edit card still opens, read-only, with an information text, and its answer
    // is never saved, so the outcome is Cancelled.
    setLevel(AccessLevel::ReadOnly);
    fake.sheetCard.answers = {QStringLiteral("Jiný")};
    EXPECT_EQ(OpenSheetCard(session, fake.sheetCard, false), Outcome::Cancelled);
    EXPECT_TRUE(fake.sheetCard.readOnly.back());
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information), QStringList{readOnlyText()});
    // Passing true asks for a new sheet, which ReadOnly refuses outright without showing the card.
    EXPECT_EQ(OpenSheetCard(session, fake.sheetCard, true), Outcome::Refused);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information).last(), denyAccessText());

    setLevel(AccessLevel::FullAccess);
    // Cleared so that shown() below holds only the record-in-use message and not the earlier
    // ReadOnly texts.
    port.clear();
    // Holds the sheet's lock file the way another workstation would; ready() must confirm it is
    // held before the card is opened, or the test would not exercise the locked path.
    test::LockHolder other(lockPath("Sklady", sheet1));
    ASSERT_TRUE(other.ready());
    fake.sheetCard.answers = {QStringLiteral("Jiný")};
    EXPECT_EQ(OpenSheetCard(session, fake.sheetCard, false), Outcome::Cancelled);
    EXPECT_TRUE(fake.sheetCard.readOnly.back());
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: ") + recordInUseText()});
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Nazev FROM Sklady")).at(0, 0).toString(),
              QStringLiteral("Hlavní"));
}

// Poradi is reset to the gapped values 1, 5, 9 before each case, so every case starts from the
// same state. A move past either end changes nothing, not even the gaps. Any real move swaps
// neighbours and renumbers all sheets 1, 2, 3. For example, b with delta +1 swaps with c, giving
// order a, c, b.
TEST_F(SheetsFixture, MoveSheetSwapsNeighboursAndRenumbersWithoutGaps) {
    const qint64 a = sheet1;
    const qint64 b = addSheet(QStringLiteral("B"));
    const qint64 c = addSheet(QStringLiteral("C"));
    struct Case {
        qint64 current;
        int delta;
        std::vector<qint64> order;
        std::vector<qint64> poradi;
    };
    // Gaps in Poradi: 1, 5, 9.
    const std::vector<qint64> gaps{1, 5, 9};
    // A delta of -1 moves toward the front of the order, +1 toward the back.
    const Case cases[] = {
        {a, -1, {a, b, c}, gaps}, // the first cannot go forward: nothing at all happens
        {c, +1, {a, b, c}, gaps}, // the last cannot go backward
        {a, +1, {b, a, c}, {1, 2, 3}}, {c, -1, {a, c, b}, {1, 2, 3}}, {b, +1, {a, c, b}, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        // Written directly through SQL rather than through the code under test, so the gaps exist
        // before each MoveSheet.
        session.agenda.execute(QStringLiteral("UPDATE Sklady SET Poradi = 1 WHERE ID = ") +
                               QString::number(a));
        session.agenda.execute(QStringLiteral("UPDATE Sklady SET Poradi = 5 WHERE ID = ") +
                               QString::number(b));
        session.agenda.execute(QStringLiteral("UPDATE Sklady SET Poradi = 9 WHERE ID = ") +
                               QString::number(c));
        openSheets(k.current);
        MoveSheet(session, k.delta);
        EXPECT_EQ(sheetIds(), k.order) << "sheet " << k.current << " delta " << k.delta;
        EXPECT_EQ(sheetOrder(), k.poradi);
        // After the move the query is relocated to the moved sheet, not left on the neighbour it
        // swapped with.
        EXPECT_EQ(SheetsQuery(session).field("ID").toInt(), k.current) << "the list stays on the moved sheet";
    }
    // No case shows any message, including the two refused moves at the ends.
    EXPECT_TRUE(port.shown().isEmpty());
}

// The second sheet has an item in its own group and one in its basic group; both go with it. The
// item in sheet1's basic group must be the only one left. The busy text is shown once and is
// hidden again by the end.
TEST_F(SheetsFixture, DeletingASheetTakesItsGroupsAndItems) {
    const qint64 second = addSheet(QStringLiteral("List 2"));
    const qint64 g = addGroup(second, QStringLiteral("Kabely"));
    addItem(g, QStringLiteral("CYKY 3x2,5"));
    addItem(BasicGroupOf(session, second), QStringLiteral("Jistič"));
    const qint64 kept = addItem(basic1, QStringLiteral("Zásuvka"));
    // DeleteSheet takes the ID directly and asks nothing; the confirmation question belongs to the
    // sheet list's remove.
    EXPECT_EQ(DeleteSheet(session, second), DeletionResult::Deleted);
    EXPECT_EQ(count("Sklady"), 1);
    EXPECT_EQ(count("Skupiny", QStringLiteral("Sklad = ") + QString::number(second)), 0);
    EXPECT_EQ(count("Zasoby"), 1);
    EXPECT_EQ(scalar("SELECT ID FROM Zasoby"), kept);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Busy),
              QStringList{QStringLiteral("Mazání listu\nprosím čekejte...")});
    EXPECT_FALSE(port.busyVisible());
    EXPECT_TRUE(invariantViolations().isEmpty()) << invariantViolations().join('\n').toStdString();
}

// A lock on any item or group of the sheet gives Locked with the sheet-locked warning. A lock on
// the sheet row itself gives Failed with a different warning. In every case nothing is deleted:
// both sheets, the second sheet's two groups and both items remain.
TEST_F(SheetsFixture, ALockAnywhereInTheSheetKeepsAllOfIt) {
    const qint64 second = addSheet(QStringLiteral("List 2"));
    const qint64 g = addGroup(second, QStringLiteral("Kabely"));
    const qint64 item = addItem(g, QStringLiteral("CYKY 3x2,5"));
    addItem(BasicGroupOf(session, second), QStringLiteral("Jistič"));
    struct Case {
        const char* table;
        qint64 id;
        DeletionResult result;
        QString message;
    };
    const Case cases[] = {
        {"Zasoby", item, DeletionResult::Locked, sheetLockedText()},
        {"Skupiny", g, DeletionResult::Locked, sheetLockedText()},
        {"Sklady", second, DeletionResult::Failed, recordInUseNoDeleteText()},
    };
    for (const Case& k : cases) {
        port.clear();
        // Declared inside the loop body, so each case's lock is released before the next case
        // takes its own.
        test::LockHolder other(lockPath(k.table, k.id));
        ASSERT_TRUE(other.ready());
        EXPECT_EQ(DeleteSheet(session, second), k.result) << k.table;
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + k.message}) << k.table;
        EXPECT_FALSE(port.busyVisible());
        EXPECT_EQ(count("Sklady"), 2) << k.table;
        // Two groups: the explicit "Kabely" group plus the sheet's basic group.
        EXPECT_EQ(count("Skupiny", QStringLiteral("Sklad = ") + QString::number(second)), 2) << k.table;
        EXPECT_EQ(count("Zasoby"), 2) << k.table;
    }
}

// A lock file already exists and the lock call then fails with ENOLCK. The card must still be
// shown, but read-only, with a warning naming the file and the errno's reason. The name stays
// unchanged and the file stays in place.
TEST_F(SheetsFixture, SheetCardOpensReadOnlyWhenItsLockCannotBeTested) {
    openSheets(sheet1);
    const QString path = lockPath("Sklady", sheet1);
    // Creates an empty lock file, so the code finds one that it has to test rather than a free
    // record.
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    fake.sheetCard.answers = {QStringLiteral("Jiný")};
    {
        // The braces limit the failing lock call to this one OpenSheetCard.
        test::FailingLocks failing(test::FailingLocks::Call::Lock, ENOLCK);
        EXPECT_EQ(OpenSheetCard(session, fake.sheetCard, false), Outcome::Cancelled);
    }
    ASSERT_EQ(fake.sheetCard.readOnly.size(), 1u) << "the card is shown";
    EXPECT_TRUE(fake.sheetCard.readOnly.back());
    // The reason part of the text depends on the errno; the next test's EBADF gives a different
    // reason in the same frame.
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Zámek záznamu nelze ověřit (soubor ") + path +
                          QStringLiteral("): souborový systém nedovoluje zamykání souborů, "
                                         "zkontrolujte připojení sdílené složky. Záznam nyní nelze "
                                         "upravit ani smazat.")});
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Nazev FROM Sklady")).at(0, 0).toString(),
              QStringLiteral("List 1"));
    // A lock file that could not be tested is left on disk rather than removed.
    EXPECT_TRUE(QFileInfo::exists(path));
}

// An untestable lock on an item inside the sheet counts as Locked. The deletion is stopped before
// anything is removed, and the busy indicator is not left showing.
TEST_F(SheetsFixture, LockThatCannotBeTestedKeepsTheSheet) {
    const qint64 second = addSheet(QStringLiteral("List 2"));
    const qint64 g = addGroup(second, QStringLiteral("Kabely"));
    const qint64 item = addItem(g, QStringLiteral("CYKY 3x2,5"));
    const QString path = lockPath("Zasoby", item);
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    {
        test::FailingLocks failing(test::FailingLocks::Call::Lock, EBADF);
        EXPECT_EQ(DeleteSheet(session, second), DeletionResult::Locked);
    }
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Zámek záznamu nelze ověřit (soubor ") + path +
                          QStringLiteral("): soubor nelze otevřít pro zápis. Záznam nyní nelze "
                                         "upravit ani smazat.")});
    EXPECT_FALSE(port.busyVisible());
    EXPECT_EQ(count("Sklady"), 2);
    EXPECT_EQ(count("Zasoby", QStringLiteral("ID = ") + QString::number(item)), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// With one sheet left, remove is refused with a warning even though a Yes answer is queued. After
// two more sheets are added, No keeps the current sheet. Yes deletes it, and since C was the last
// row the query moves to the previous one, B.
TEST_F(SheetsFixture, SheetListDeletionAsksRefusesTheLastSheetAndFollowsTheNeighbour) {
    openSheets(sheet1);
    int deletedCalls = 0;
    // The callback adds the bool, so deletedCalls counts only calls that report a deletion.
    SheetList list(session, &fake.sheetCard, SheetListMode::Choose, true,
                   [&](bool deleted) { deletedCalls += deleted; });

    // A Yes is queued to show that the refusal for the last sheet does not depend on the answer.
    port.answer(true);
    list.remove();
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning), QStringList{lastSheetText()});
    EXPECT_EQ(count("Sklady"), 1);

    const qint64 b = addSheet(QStringLiteral("B"));
    const qint64 c = addSheet(QStringLiteral("C"));
    openSheets(c);
    port.clear();
    port.answer(false);
    list.remove();
    EXPECT_EQ(count("Sklady"), 3) << "No keeps the sheet";
    port.answer(true);
    list.remove();
    EXPECT_EQ(count("Sklady"), 2);
    EXPECT_EQ(SheetsQuery(session).field("ID").toInt(), b) << "the last row deleted: the previous one";
    EXPECT_EQ(
        port.texts(ScriptedPort::Kind::Question).first(),
        QStringLiteral("Varování: mazání CELÉHO LISTU!\n\nVyjmutí listu je nevratná operace, opravdu chcete "
                       "pokračovat ? Budou smazány všechny položky a skupiny v listu!"));
    EXPECT_GE(deletedCalls, 1);
    EXPECT_TRUE(invariantViolations().isEmpty());
}

// For each level a list built with the fourth argument true is checked. The order buttons show
// unless the level is ReadOnly. The delete button is visible at every level, and the right is
// checked only when remove runs, which shows the deny text. A list built with false hides both
// buttons, and NoAccess refuses the whole list.
TEST_F(SheetsFixture, SheetListRightsAndButtons) {
    openSheets(sheet1);
    struct Case {
        AccessLevel level;
        bool orderVisible;
        bool mayDelete;
    };
    for (const Case& k : {Case{AccessLevel::FullAccess, true, true}, Case{AccessLevel::NoDelete, true, false},
                          Case{AccessLevel::ReadOnly, false, false}}) {
        setLevel(k.level);
        SheetList managed(session, &fake.sheetCard, SheetListMode::Choose, true, {});
        EXPECT_EQ(managed.buttons().orderVisible, k.orderVisible);
        EXPECT_TRUE(managed.buttons().deleteVisible);
        port.clear();
        // A fresh sheet per case, so a deletion allowed in one case does not leave the next case
        // with fewer sheets.
        const qint64 x = addSheet(QStringLiteral("X"));
        openSheets(x);
        port.answer(true);
        managed.remove();
        // At FullAccess the sheet is gone; at NoDelete and ReadOnly it is still there.
        EXPECT_EQ(count("Sklady", QStringLiteral("ID = ") + QString::number(x)), k.mayDelete ? 0 : 1);
        if (k.mayDelete)
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Information), QStringList{});
        else
            EXPECT_EQ(port.texts(ScriptedPort::Kind::Information), QStringList{denyAccessText()});
    }
    SheetList chooser(session, &fake.sheetCard, SheetListMode::Choose, false, {});
    EXPECT_FALSE(chooser.buttons().deleteVisible);
    EXPECT_FALSE(chooser.buttons().orderVisible);

    setLevel(AccessLevel::NoAccess);
    port.clear();
    EXPECT_EQ(ShowSheetList(session, fake.views(), SheetListMode::Choose, true, sheet1), Outcome::Refused);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Information), QStringList{denyAccessText()});
}

} // namespace

namespace {

// The fixture's new company already has one sheet, "List 1", with Poradi 1 and one basic group
// flagged Zakladni and linked to it. A second session then opens the same company over the same
// folder. It must find that sheet and create nothing, and its own query sees one row.
TEST_F(SheetsFixture, OpeningCompanyWithoutSheetsCreatesTheFirstOne) {
    // The fixture opened a new company: it has "List 1" with its basic group.
    const db::ResultSet sheets = session.agenda.select(QStringLiteral("SELECT * FROM Sklady"));
    ASSERT_EQ(sheets.rowCount, 1);
    EXPECT_EQ(sheets.at(0, sheets.indexOf(QStringLiteral("Nazev"))).toString(), QStringLiteral("List 1"));
    EXPECT_EQ(sheets.at(0, sheets.indexOf(QStringLiteral("Poradi"))).toInt(), 1);
    const db::ResultSet groups = session.agenda.select(QStringLiteral("SELECT * FROM Skupiny"));
    ASSERT_EQ(groups.rowCount, 1);
    EXPECT_EQ(groups.at(0, groups.indexOf(QStringLiteral("Nazev"))).toString(), basicGroupName());
    EXPECT_TRUE(groups.at(0, groups.indexOf(QStringLiteral("Zakladni"))).toBool());
    EXPECT_EQ(groups.at(0, groups.indexOf(QStringLiteral("Sklad"))).toInt(),
              sheets.at(0, sheets.indexOf(QStringLiteral("ID"))).toInt());
    EXPECT_EQ(SheetsQuery(session).field(QStringLiteral("Nazev")).toString(), QStringLiteral("List 1"));

    // Another workstation's opening finds the sheet and adds nothing.
    ScriptedPort otherPort;
    // A separate session with its own port stands for another workstation; it shares only the data
    // folder and company name.
    Session other(otherPort);
    other.dataFolder = session.dataFolder;
    other.companyName = session.companyName;
    InstallPriceList(other);
    ASSERT_EQ(OpenCompanyDatabase(other), Outcome::Done);
    // count() goes through the fixture's session, so it checks the shared database after the
    // second session has opened it.
    EXPECT_EQ(count(QStringLiteral("Sklady")), 1);
    EXPECT_EQ(count(QStringLiteral("Skupiny")), 1);
    EXPECT_EQ(SheetsQuery(other).rowCount(), 1);
}

} // namespace
