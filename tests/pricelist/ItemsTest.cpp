#include "pricelist/Items.h"
#include "core/db/Statements.h"
#include "pricelist/Groups.h"
#include "tests/pricelist/FakeViews.h"
#include "tests/pricelist/Fixture.h"

using namespace orv;
using namespace orv::pricelist;
using test::ScriptedPort;

namespace {

class ItemsFixture : public test::PriceListFixture {};

TEST_F(ItemsFixture, NeighbourIsTheNextRowOrThePreviousOneAtTheEnd) {
    const qint64 a = addItem(basic1, QStringLiteral("A"));
    const qint64 b = addItem(basic1, QStringLiteral("B"));
    const qint64 c = addItem(basic1, QStringLiteral("C"));
    db::Query items(session.agenda, QStringLiteral("SELECT * FROM Zasoby ORDER BY Popis"));
    items.open();
    struct Case {
        qint64 current;
        qint64 neighbour;
    };
    for (const Case& k : {Case{a, b}, Case{b, c}, Case{c, b}}) {
        ASSERT_TRUE(items.locate(k.current));
        EXPECT_EQ(NeighbourId(items), k.neighbour);
    }
    items.setSql(QStringLiteral("SELECT * FROM Zasoby WHERE ID = ") + QString::number(a));
    items.open();
    EXPECT_EQ(NeighbourId(items), -1);
}

} // namespace

namespace {

// A move or deletion whose transaction another workstation refuses: the
// dialog must not stay open with hidden buttons, and no message may wait for
// the user while this workstation holds the write lock (the base fixture's
// port fails any such message, the engine's own state included).
class RefusedWriteFixture : public test::PriceListFixture {
protected:
    RefusedWriteFixture() {
        for (int i = 0; i < 12; ++i)
            ids.push_back(addItem(basic1, QStringLiteral("Položka %1").arg(i)));
        group = addGroup(sheet1, QStringLiteral("Cíl"));
        session.agenda.setBusyTimeout(50);
        other.open(session.companyDatabaseFile(session.companyName));
    }
    qint64 inGroup() {
        return count(QStringLiteral("Zasoby"), QStringLiteral("Skupina = ") + QString::number(group));
    }

    std::vector<qint64> ids;
    qint64 group = 0;
    db::Connection other;
    test::FakeViews fake;
};

TEST_F(RefusedWriteFixture, MoveDialogClosesWithAMessageWhenBeginOrCommitIsRefused) {
    struct Case {
        const char* what;
        const char* otherHolds; // the other workstation's open transaction
        bool readAfterMove;     // it starts reading only after the first batch
    };
    const Case cases[] = {
        {"BEGIN refused", "BEGIN IMMEDIATE", false},
        {"COMMIT refused", "BEGIN", true},
    };
    for (const Case& k : cases) {
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Skupina = :G"),
                               {{QStringLiteral("G"), basic1}});
        port.clear();
        MoveMarkedDialog dialog(session, fake.views(), MoveKind::ItemsToGroup, sheet1, ids);
        fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(group); };
        dialog.chooseGroup();
        dialog.setBatchMilliseconds(0);
        // The other workstation holds its transaction from the start; for a
        // refused COMMIT it also reads, which only blocks our COMMIT.
        other.execute(QString::fromUtf8(k.otherHolds));
        if (k.readAfterMove)
            other.select(QStringLiteral("SELECT count(*) FROM Zasoby"));
        const MoveMarkedDialog::Outcome outcome = dialog.accept(fake.moveDialog);
        other.execute(QStringLiteral("ROLLBACK"));

        EXPECT_EQ(outcome, MoveMarkedDialog::Outcome::Failed) << k.what;
        EXPECT_FALSE(dialog.running()) << k.what << ": the dialog's buttons come back";
        EXPECT_FALSE(abort_request::isSet()) << k.what;
        ASSERT_EQ(port.texts(ScriptedPort::Kind::Error).size(), 1) << k.what;
        EXPECT_TRUE(port.texts(ScriptedPort::Kind::Error)
                        .front()
                        .contains(QStringLiteral("Databázi právě používá jiná stanice")))
            << k.what << ": " << port.texts(ScriptedPort::Kind::Error).front().toStdString();
        EXPECT_EQ(inGroup(), 0) << k.what;
        EXPECT_EQ(session.agenda.transactionDepth(), 0) << k.what;

        // Once the other workstation has finished, the same dialog moves the rows.
        port.clear();
        EXPECT_EQ(dialog.accept(fake.moveDialog), MoveMarkedDialog::Outcome::Moved) << k.what;
        EXPECT_EQ(inGroup(), 12) << k.what;
        EXPECT_TRUE(port.shown().isEmpty()) << k.what;
    }
}

TEST_F(RefusedWriteFixture, FailureAfterSomeBatchesKeepsThemAndSaysHowManyMoved) {
    MoveMarkedDialog dialog(session, fake.views(), MoveKind::ItemsToGroup, sheet1, ids);
    fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(group); };
    dialog.chooseGroup();
    dialog.setBatchMilliseconds(0);
    // Item 7 vanishes: the batch of rows 6..10 fails as a whole.
    other.execute(QStringLiteral("DELETE FROM Zasoby WHERE ID = ") + QString::number(ids[7]));
    EXPECT_EQ(dialog.accept(fake.moveDialog), MoveMarkedDialog::Outcome::PartlyMoved);
    EXPECT_EQ(dialog.result(), MoveResult::PartlyMoved);
    EXPECT_EQ(dialog.movedCount(), 6);
    EXPECT_EQ(inGroup(), 6);
    EXPECT_EQ(
        port.shown(),
        QStringList({QStringLiteral("error: ") + db::writeFailedText(),
                     QStringLiteral("warning: Přesunuto bylo 6 z 12 označených řádků; ostatní zůstaly na "
                                    "svém místě.")}));
}

TEST_F(RefusedWriteFixture, DeletionRefusedByAnotherWorkstationShowsItsMessageAfterTheTransaction) {
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_EQ(DeleteItemRows(session, {ids[0], ids[1]}), Outcome::Refused);
    other.execute(QStringLiteral("ROLLBACK"));
    ASSERT_EQ(port.texts(ScriptedPort::Kind::Error).size(), 1);
    EXPECT_EQ(count(QStringLiteral("Zasoby")), 12);
    EXPECT_EQ(DeleteItemRows(session, {ids[0], ids[1]}), Outcome::Done);
    EXPECT_EQ(count(QStringLiteral("Zasoby")), 10);
}

} // namespace

namespace {

// Another workstation, a real second process, changes the move's target
// while the dialog is open.
TEST_F(RefusedWriteFixture, MoveFollowsOrRefusesATargetAnotherWorkstationChanged) {
    const QString file = session.companyDatabaseFile(session.companyName);
    const qint64 sheet2 = addSheet(QStringLiteral("List 2"));
    struct Case {
        const char* what;
        QStringList otherStation;
        bool moved;
    };
    const Case cases[] = {
        {"target group moved to another sheet",
         {QStringLiteral("UPDATE Skupiny SET Sklad = %1 WHERE ID = %2").arg(sheet2).arg(group)},
         true},
        {"target group deleted", {QStringLiteral("DELETE FROM Skupiny WHERE ID = %1").arg(group)}, false},
    };
    for (const Case& k : cases) {
        port.clear();
        MoveMarkedDialog dialog(session, fake.views(), MoveKind::ItemsToGroup, sheet1, ids);
        fake.groupPicker.script = [&](GroupPicker& p) { return p.groups().locate(group); };
        dialog.chooseGroup();
        ASSERT_EQ(dialog.groupId(), group) << k.what;
        ASSERT_TRUE(test::WriteOnOtherStation(file, k.otherStation)) << k.what;
        const MoveMarkedDialog::Outcome outcome = dialog.accept(fake.moveDialog);
        if (k.moved) {
            EXPECT_EQ(outcome, MoveMarkedDialog::Outcome::Moved) << k.what;
            EXPECT_EQ(count(QStringLiteral("Zasoby"), QStringLiteral("Sklad = ") + QString::number(sheet2)),
                      12)
                << k.what << ": the items are where their group is";
            EXPECT_TRUE(port.shown().isEmpty()) << k.what;
            // Back to the first sheet for the next case.
            session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Sklad = :S, Skupina = :G"),
                                   {{QStringLiteral("S"), sheet1}, {QStringLiteral("G"), basic1}});
            session.agenda.execute(QStringLiteral("UPDATE Skupiny SET Sklad = :S WHERE ID = :G"),
                                   {{QStringLiteral("S"), sheet1}, {QStringLiteral("G"), group}});
        } else {
            EXPECT_EQ(outcome, MoveMarkedDialog::Outcome::Failed) << k.what;
            EXPECT_EQ(count(QStringLiteral("Zasoby"), QStringLiteral("Skupina = ") + QString::number(basic1)),
                      12)
                << k.what << ": nothing moved into a group that no view shows";
            EXPECT_EQ(port.shown(),
                      QStringList{QStringLiteral("error: ") + db::writeFailedText() +
                                  QStringLiteral("\nSkupina, do které se přesouvá, byla mezitím "
                                                 "smazána jiným uživatelem.")})
                << k.what;
        }
        EXPECT_TRUE(invariantViolations().isEmpty())
            << k.what << invariantViolations().join('\n').toStdString();
    }
}

} // namespace
