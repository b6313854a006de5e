#include "core/Locks.h"
#include "core/Session.h"
#include "core/db/Query.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace orv;
using test::LockHolder;
using test::ScriptedPort;

namespace {

class LockFixture : public ::testing::Test {
protected:
    LockFixture() : session(port) {
        session.dataFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        QDir().mkpath(session.lockFolder());
    }
    ScriptedPort port;
    test::TempData data;
    Session session;
};

TEST_F(LockFixture, LockFileNames) {
    struct Case {
        const char* company;
        const char* table;
        qint64 id;
        bool shared;
        const char* name;
    };
    const Case cases[] = {
        {"DEMO", "Nabidky", 152, false, "~DEMO~Nabidky~152.lck"},
        {"Firma 2", "Zasoby", 7, false, "~Firma 2~Zasoby~7.lck"},
        {"DEMO", "Mista", 31, true, "~Global~Mista~31.lck"},
        {"DEMO", "Import", 1000000, true, "~Global~Import~1000000.lck"},
        {"DEMO", "Poznamky", 3, true, "~Global~Poznamky~3.lck"},
    };
    for (const Case& c : cases) {
        session.companyName = QString::fromUtf8(c.company);
        EXPECT_EQ(RecordLockPath(session, QString::fromUtf8(c.table), c.id, c.shared),
                  data.path() + QStringLiteral("LOCK/") + QString::fromUtf8(c.name));
    }
    EXPECT_EQ(ProgramLockPath(session), data.path() + QStringLiteral("LOCK/~program.lck"));
}

TEST_F(LockFixture, LiveLockOfAnotherProcessBlocksEditAndDeleteUntilItDies) {
    const QString path = RecordLockPath(session, QStringLiteral("Nabidky"), 152, false);
    LockHolder other(path);
    ASSERT_TRUE(other.ready());

    EXPECT_TRUE(IsLockedByOther(path));
    EXPECT_TRUE(QFileInfo::exists(path));

    RecordLock edit = LockRecordForEdit(path, port);
    EXPECT_EQ(edit.outcome, RecordLock::Outcome::HeldByOther);
    EXPECT_FALSE(edit.handle.isHeld());
    EXPECT_FALSE(MayDeleteRecord(path, port));
    EXPECT_FALSE(CreateLockFile(path, port));
    EXPECT_EQ(port.shown(),
              QStringList(
                  {QStringLiteral("information: Záznam je právě používán jiným uživatelem. Případné změny "
                                  "nebude možné uložit!"),
                   QStringLiteral("warning: Záznam není možné smazat - je právě používán jiným uživatelem."),
                   QStringLiteral("error: Nelze vytvořit pomocný soubor ") + path}));
    EXPECT_TRUE(QFileInfo::exists(path)) << "a live lock must survive every test of it";

    // The workstation ends without cleaning up: its file is stale.
    other.kill();
    port.clear();
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(IsLockedByOther(path));
    EXPECT_FALSE(QFileInfo::exists(path));

    edit = LockRecordForEdit(path, port);
    EXPECT_EQ(edit.outcome, RecordLock::Outcome::Taken);
    EXPECT_TRUE(edit.handle.isHeld());
    EXPECT_TRUE(port.shown().isEmpty());
    ReleaseLock(edit.handle, path);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(LockFixture, OwnLockBlocksAnotherProcess) {
    const QString path = ProgramLockPath(session);
    ASSERT_TRUE(CreateLockFile(path, port));
    LockHandle handle = HoldLock(path);
    ASSERT_TRUE(handle.isHeld());

    // The other process cannot create the lock, so it does not become ready.
    LockHolder other(path);
    EXPECT_FALSE(other.ready());
    EXPECT_TRUE(QFileInfo::exists(path));

    ReleaseLock(handle, path);
    EXPECT_FALSE(handle.isHeld());
    EXPECT_FALSE(QFileInfo::exists(path));
    LockHolder next(path);
    EXPECT_TRUE(next.ready());
}

TEST_F(LockFixture, LeftoverFileIsNoLock) {
    const QString path = RecordLockPath(session, QStringLiteral("Mista"), 31, true);
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    EXPECT_TRUE(MayDeleteRecord(path, port));
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    RecordLock edit = LockRecordForEdit(path, port);
    EXPECT_EQ(edit.outcome, RecordLock::Outcome::Taken);
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(LockFixture, HoldLockSurvivesItsFileBeingRemovedAsStale) {
    // Another workstation may test the fresh, not yet held file and remove it
    // as stale; holding it must still leave a live lock under the name.
    const QString path = RecordLockPath(session, QStringLiteral("Zasoby"), 5, false);
    ASSERT_TRUE(CreateLockFile(path, port));
    ASSERT_FALSE(IsLockedByOther(path));
    ASSERT_FALSE(QFileInfo::exists(path));

    LockHandle handle = HoldLock(path);
    ASSERT_TRUE(handle.isHeld());
    LockHolder other(path);
    EXPECT_FALSE(other.ready());
    EXPECT_TRUE(IsLockedByOther(path));
}

TEST_F(LockFixture, ReleasedHandleLeavesAnotherOwnersFileAlone) {
    const QString path = RecordLockPath(session, QStringLiteral("Adresar"), 9, false);
    ASSERT_TRUE(CreateLockFile(path, port));
    LockHandle mine = HoldLock(path);
    ASSERT_TRUE(mine.isHeld());
    // The file is replaced behind this handle's back (an administrator
    // cleaning the folder, then another workstation locking the record).
    ASSERT_TRUE(QFile::remove(path));
    LockHolder other(path);
    ASSERT_TRUE(other.ready());

    ReleaseLock(mine, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(IsLockedByOther(path));
}

TEST_F(LockFixture, LockFileThatCannotBeCreated) {
    const QString path = data.path() + QStringLiteral("missing/~DEMO~Nabidky~1.lck");
    RecordLock edit = LockRecordForEdit(path, port);
    EXPECT_EQ(edit.outcome, RecordLock::Outcome::Failed);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: Nelze vytvořit pomocný soubor ") + path});
}

class RefreshFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const QString file = data.createCompany();
        mine.open(file);
        theirs.open(file);
        for (const char* name : {"Alfa", "Beta", "Gama"})
            mine.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES (:Nazev)"),
                         {{QStringLiteral("Nazev"), QString::fromUtf8(name)}});
        list.setSql(QStringLiteral("SELECT * FROM Adresar ORDER BY Nazev"));
        list.open();
        ASSERT_TRUE(list.locate(QStringLiteral("Nazev"), QStringLiteral("Beta")));
        id = list.field(QStringLiteral("ID")).toInt();
    }
    ScriptedPort port;
    test::TempData data;
    db::Connection mine;
    db::Connection theirs;
    db::Query list{mine};
    qint64 id = 0;
};

TEST_F(RefreshFixture, FindsTheChangedRowAgain) {
    theirs.execute(QStringLiteral("UPDATE Adresar SET Nazev = 'Zeta' WHERE ID = ") + QString::number(id));
    theirs.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES ('Aaa')"));
    EXPECT_EQ(RefreshCurrentRecord(list, port), 0);
    EXPECT_EQ(list.field(QStringLiteral("ID")).toInt(), id);
    EXPECT_EQ(list.field(QStringLiteral("Nazev")).toString(), QStringLiteral("Zeta"));
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(RefreshFixture, VanishedRowGivesTheWarning) {
    theirs.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + QString::number(id));
    EXPECT_EQ(RefreshCurrentRecord(list, port), -1);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Při obnově tabulky došlo k chybě, požadovaný "
                                         "záznam byl pravděpodobně smazán jiným uživatelem.")});
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(RefreshCurrentRecord(list), 0) << "the list stays on a neighbour that still exists";
}

} // namespace
