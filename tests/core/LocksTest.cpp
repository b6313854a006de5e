#include "core/Locks.h"
#include "core/SafeFiles.h"
#include "core/Session.h"
#include "core/db/PresenceLock.h"
#include "core/db/Query.h"
#include "tests/support/FailingLocks.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using test::FailingLocks;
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

// Every way the lock primitive can fail on a share, against a file nobody
// holds: a test that took the failure for "free" would delete it.
TEST_F(LockFixture, LockThatCannotBeTestedIsNeverFreeAndItsFileStays) {
    struct Case {
        FailingLocks::Call call;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {FailingLocks::Call::Lock, EBADF, "soubor nelze otevřít pro zápis"},
        {FailingLocks::Call::Lock, ENOLCK,
         "souborový systém nedovoluje zamykání souborů, zkontrolujte připojení sdílené složky"},
        {FailingLocks::Call::Lock, EACCES, "přístup odepřen, zkontrolujte oprávnění ke čtení i zápisu"},
        {FailingLocks::Call::Open, EACCES, "přístup odepřen, zkontrolujte oprávnění ke čtení i zápisu"},
        {FailingLocks::Call::Open, EROFS, "složka je jen pro čtení"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        SCOPED_TRACE(c.call == FailingLocks::Call::Open ? "open" : "lock");
        const QString path = RecordLockPath(session, QStringLiteral("Nabidky"), 152, false);
        const QString userFile = data.path() + QStringLiteral("DEMO.ldb");
        for (const QString& file : {path, userFile}) {
            QFile leftover(file);
            ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        }
        const QString reason = QString::fromUtf8(c.reason);
        const QString unverifiable = QStringLiteral("warning: Zámek záznamu nelze ověřit (soubor ") + path +
                                     QStringLiteral("): ") + reason +
                                     QStringLiteral(". Záznam nyní nelze upravit ani smazat.");
        port.clear();
        FailingLocks failing(c.call, c.error);

        const db::LockResult test = TestRecordLock(path);
        EXPECT_EQ(test.status, db::LockStatus::CannotTest);
        EXPECT_EQ(test.error, c.error);
        EXPECT_TRUE(IsLockedByOther(path));

        RecordLock edit = LockRecordForEdit(path, port);
        EXPECT_EQ(edit.outcome, RecordLock::Outcome::CannotTest);
        EXPECT_FALSE(edit.handle.isHeld());
        EXPECT_FALSE(MayDeleteRecord(path, port));
        EXPECT_FALSE(CreateLockFile(path, port));
        EXPECT_EQ(port.shown(), QStringList({unverifiable, unverifiable,
                                             QStringLiteral("error: Nelze vytvořit pomocný soubor ") + path +
                                                 QStringLiteral(" (") + reason + QStringLiteral(").")}));

        LockHandle handle = HoldLock(path);
        EXPECT_FALSE(handle.isHeld());
        EXPECT_EQ(handle.failure().status, db::LockStatus::CannotTest);
        ReleaseLock(handle, path);

        const db::LockResult others = db::PresenceLock::othersHold(userFile);
        EXPECT_EQ(others.status, db::LockStatus::CannotTest);
        db::PresenceLock presence;
        QString error;
        EXPECT_FALSE(presence.acquire(userFile, &error));
        EXPECT_FALSE(presence.isHeld());
        EXPECT_EQ(error, QStringLiteral("Databázi nelze otevřít, protože nelze zamknout soubor ") + userFile +
                             QStringLiteral(" (") + reason +
                             QStringLiteral("). Ostatní stanice by nepoznaly, že databázi používáte."));

        EXPECT_TRUE(FailingLocks::removed().isEmpty()) << FailingLocks::removed().join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_TRUE(QFileInfo::exists(userFile));
    }
}

// A stale file that cannot be removed cannot be replaced by a live lock
// either, so it does not count as free.
TEST_F(LockFixture, StaleFileThatCannotBeRemovedIsNotFree) {
    const QString path = RecordLockPath(session, QStringLiteral("Sklady"), 4, false);
    QFile leftover(path);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    FailingLocks failing(FailingLocks::Call::Unlink, EACCES);

    const db::LockResult test = TestRecordLock(path);
    EXPECT_EQ(test.status, db::LockStatus::CannotTest);
    EXPECT_EQ(test.error, EACCES);
    EXPECT_FALSE(MayDeleteRecord(path, port));
    EXPECT_EQ(LockRecordForEdit(path, port).outcome, RecordLock::Outcome::CannotTest);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Warning).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// SMB answers a lock conflict with EACCES, which also means "access denied":
// only a lock somebody really holds makes it "held".
TEST_F(LockFixture, AccessDeniedIsHeldOnlyWhenSomebodyHoldsTheLock) {
    const QString held = RecordLockPath(session, QStringLiteral("Zasoby"), 1, false);
    LockHolder other(held);
    ASSERT_TRUE(other.ready());
    const QString stale = RecordLockPath(session, QStringLiteral("Zasoby"), 2, false);
    QFile leftover(stale);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    FailingLocks failing(FailingLocks::Call::ExclusiveLock, EACCES);
    EXPECT_EQ(TestRecordLock(held).status, db::LockStatus::HeldByOther);
    EXPECT_EQ(TestRecordLock(stale).status, db::LockStatus::CannotTest);
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QFileInfo::exists(stale));
}

// Locks belong to the open file, not to the process: a second connection of
// this process is another user of the database, as another station would be.
TEST_F(LockFixture, PresenceIsSeenAcrossProcessesAndConnections) {
    const QString file = data.createCompany();
    const QString userFile = db::PresenceLock::userFileFor(file);
    {
        test::OtherStation other(test::OtherStation::Holds::Database, file);
        ASSERT_TRUE(other.ready());
        EXPECT_EQ(db::PresenceLock::othersHold(userFile).status, db::LockStatus::HeldByOther);
    }
    EXPECT_EQ(db::PresenceLock::othersHold(userFile).status, db::LockStatus::Free);

    db::PresenceLock mine;
    db::PresenceLock second;
    QString error;
    ASSERT_TRUE(mine.acquire(userFile, &error));
    ASSERT_TRUE(second.acquire(userFile, &error)) << "shared locks do not exclude each other";
    EXPECT_EQ(db::PresenceLock::othersHold(userFile).status, db::LockStatus::HeldByOther);
    second.release();
    EXPECT_TRUE(QFileInfo::exists(userFile)) << "the last user, not the first, removes the file";
    mine.release();
    EXPECT_FALSE(QFileInfo::exists(userFile));
}

// What another machine on the share can plant under the name of a file the
// program keeps in the lock folder or beside a database.
enum class Plant { LinkToDocument, LinkToNowhere, SecondName, Pipe };

struct PlantedFile {
    PlantedFile(const QString& path, Plant plant) {
        document = outside.file(QStringLiteral("dokument.txt"));
        nowhere = outside.file(QStringLiteral("novy.txt"));
        QFile f(document);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("A user's document that must keep every byte.\n").repeated(20));
        f.close();
        before = checksum();
        switch (plant) {
        case Plant::LinkToDocument: EXPECT_TRUE(QFile::link(document, path)); break;
        case Plant::LinkToNowhere: EXPECT_TRUE(QFile::link(nowhere, path)); break;
        case Plant::SecondName:
            EXPECT_EQ(::link(QFile::encodeName(document).constData(), QFile::encodeName(path).constData()), 0);
            break;
        case Plant::Pipe: EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0666), 0); break;
        }
    }
    QByteArray checksum() const {
        return QCryptographicHash::hash(test::fileBytes(document), QCryptographicHash::Sha256);
    }
    // The document kept every byte and nothing was created beside it.
    bool untouched() const { return checksum() == before && !QFileInfo::exists(nowhere); }

    test::TempData outside;
    QString document;
    QString nowhere;
    QByteArray before;
};

const struct {
    const char* name;
    Plant plant;
} kPlants[] = {
    {"link to a document", Plant::LinkToDocument},
    {"link to nowhere", Plant::LinkToNowhere},
    {"second name of a document", Plant::SecondName},
    {"pipe", Plant::Pipe},
};

TEST_F(LockFixture, LockFilesThatAreNoPlainFilesAreRefusedNeverFollowed) {
    const QString path = RecordLockPath(session, QStringLiteral("Nabidky"), 152, false);
    for (const auto& c : kPlants) {
        PlantedFile planted(path, c.plant);
        port.clear();
        RecordLock edit = LockRecordForEdit(path, port);
        EXPECT_EQ(edit.outcome, RecordLock::Outcome::CannotTest) << c.name;
        EXPECT_FALSE(MayDeleteRecord(path, port)) << c.name;
        EXPECT_FALSE(CreateLockFile(path, port)) << c.name;
        LockHandle held = HoldLock(path);
        EXPECT_FALSE(held.isHeld()) << c.name;
        ReleaseLock(held, path);
        const QString refusal = NotPlainFileText(path);
        EXPECT_EQ(port.shown(),
                  QStringList({QStringLiteral("warning: ") + refusal +
                                   QStringLiteral(" Záznam nyní nelze upravit ani smazat."),
                               QStringLiteral("warning: ") + refusal +
                                   QStringLiteral(" Záznam nyní nelze upravit ani smazat."),
                               QStringLiteral("error: ") + refusal}))
            << c.name;
        EXPECT_TRUE(planted.untouched()) << c.name;
        QFile::remove(path);
    }
}

TEST_F(LockFixture, ThePresenceFileAndTheDatabaseAreNeverOpenedThroughALink) {
    const QString file = data.createCompany();
    const QString userFile = db::PresenceLock::userFileFor(file);
    for (const auto& c : kPlants) {
        PlantedFile planted(userFile, c.plant);
        db::Connection connection;
        try {
            connection.open(file);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(NotPlainFileText(userFile))) << c.name << ": " << e.text().toStdString();
        }
        db::PresenceLock sole;
        const db::LockResult r = sole.acquireSole(userFile);
        EXPECT_EQ(r.status, db::LockStatus::CannotTest) << c.name;
        EXPECT_TRUE(db::presenceUnverifiableText(userFile, r.error).startsWith(NotPlainFileText(userFile)));
        EXPECT_EQ(db::PresenceLock::othersHold(userFile).status, db::LockStatus::CannotTest) << c.name;
        EXPECT_TRUE(planted.untouched()) << c.name;
        QFile::remove(userFile);
    }

    // The database itself planted as a link to a database elsewhere.
    test::TempData outside;
    const QString elsewhere = outside.createCompany();
    const QByteArray before = test::fileBytes(elsewhere);
    const QString link = data.file(QStringLiteral("ODKAZ.MDB"));
    ASSERT_TRUE(QFile::link(elsewhere, link));
    db::Connection connection;
    try {
        connection.open(link);
        ADD_FAILURE() << "a database link was opened";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.text(), NotPlainFileText(link));
    }
    EXPECT_EQ(test::fileBytes(elsewhere), before);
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
    EXPECT_EQ(RefreshCurrentRecord(list, port), Outcome::Done);
    EXPECT_EQ(list.field(QStringLiteral("ID")).toInt(), id);
    EXPECT_EQ(list.field(QStringLiteral("Nazev")).toString(), QStringLiteral("Zeta"));
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_TRUE(port.shown().isEmpty());
}

TEST_F(RefreshFixture, VanishedRowGivesTheWarning) {
    theirs.execute(QStringLiteral("DELETE FROM Adresar WHERE ID = ") + QString::number(id));
    EXPECT_EQ(RefreshCurrentRecord(list, port), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("warning: Při obnově tabulky došlo k chybě, požadovaný "
                                         "záznam byl pravděpodobně smazán jiným uživatelem.")});
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(RefreshCurrentRecord(list), Outcome::Done) << "the list stays on a neighbour that still exists";
}

} // namespace
