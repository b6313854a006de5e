/*
 * Tests the schema upgrade of the shared database to version 4 and of a company database to
 * version 8, and OpenCompanyDatabase. That call upgrades, runs the session's companyOpened steps
 * and clears stale table stamps. Each test creates a database through TempData and, with exec on a
 * separate connection, turns it back into an older or damaged shape. It then opens the database on
 * session.global or session.agenda and checks the Outcome, the messages captured by ScriptedPort,
 * and the resulting VerID and columns. Other stations are simulated by test::OtherStation, which
 * holds the database from another process, and by FailingLocks, which makes the lock test fail.
 * Refused upgrades must leave the version, and where checked the file bytes, as they were.
 */
#include "core/schema/Upgrade.h"
#include "core/Session.h"
#include "core/db/PresenceLock.h"
#include "core/schema/CompanyDatabase.h"
#include "core/schema/Schema.h"
#include "tests/support/FailingLocks.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>

using namespace orv;
using namespace orv::db;
using test::ScriptedPort;

namespace {

// Uses its own Connection, so the setup statements run apart from the session's connections under
// test.
void exec(const QString& file, const QStringList& statements) {
    Connection c;
    c.open(file);
    for (const QString& s : statements)
        c.execute(s);
}

// Reads VerID from the first row of Verze, so the table must hold at least one row.
int version(Connection& c) {
    return static_cast<int>(c.select(QStringLiteral("SELECT VerID FROM Verze")).at(0, 0).toInt());
}

// Linear scan of the catalogue. QString == is case-sensitive, so names must match exactly.
bool columnExists(Connection& c, const QString& table, const QString& column) {
    for (const CatalogueEntry& e : c.columnCatalogue())
        if (e.table == table && e.column == column)
            return true;
    return false;
}

class UpgradeFixture : public ::testing::Test {
protected:
    // Members are built in declaration order, so port and data exist before session takes port and
    // its folders are set from data.path().
    UpgradeFixture() : session(port) {
        session.dataFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        session.programFolder = data.path();
    }
    ScriptedPort port;
    test::TempData data;
    Session session;
};

TEST_F(UpgradeFixture, CurrentSharedDatabaseIsOnlyRead) {
    const QString file = data.createShared();
    const QByteArray before = test::fileBytes(file);
    session.global.open(file);
    QStringList statements;
    // Records every statement sent on the shared connection. An up-to-date database must cause
    // only the one read of Verze.
    session.global.setStatementObserver([&](const QString& sql) { statements << sql; });
    EXPECT_EQ(UpgradeSharedDatabase(session), Outcome::Done);
    EXPECT_EQ(statements, QStringList{QStringLiteral("SELECT * FROM Verze")});
    EXPECT_TRUE(port.log().empty());
    session.global.close();
    // A byte-for-byte comparison after close shows that nothing was written, not even file
    // metadata kept inside the database.
    EXPECT_EQ(test::fileBytes(file), before);
}

TEST_F(UpgradeFixture, Version3SharedGetsOnlyTheMissingColumns) {
    // A version 3 file lacking some columns: the upgrade must add exactly the missing ones and
    // keep the rest with their values.
    const QString file = data.createShared();
    // An older file: some rights columns were there already, others not yet.
    exec(file, {QStringLiteral("ALTER TABLE Login DROP COLUMN Nabidky_AR"),
                QStringLiteral("ALTER TABLE Login DROP COLUMN Zamky_AR"),
                QStringLiteral("ALTER TABLE Login DROP COLUMN PrefiltrNabidkyVytvorID_AR"),
                QStringLiteral("ALTER TABLE Login DROP COLUMN Email"),
                QStringLiteral("ALTER TABLE Poznamky DROP COLUMN Vyrizeno"),
                QStringLiteral(
                    "INSERT INTO Login (UzivID, Jmeno, Cenik_AR, NakupniCeny_AR) VALUES (1, 'Jana', 2, 0)"),
                QStringLiteral("INSERT INTO Poznamky (Nazev) VALUES ('pozor')"),
                QStringLiteral("UPDATE Verze SET VerID = 3")});
    session.global.open(file);
    EXPECT_EQ(UpgradeSharedDatabase(session), Outcome::Done);
    // The busy text appears once and is hidden again by the end, as the next check shows.
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Busy),
              QStringList{QStringLiteral("Probíhá převod databáze\nprosím čekejte...")});
    EXPECT_FALSE(port.busyVisible());
    EXPECT_EQ(version(session.global), 4);
    const ResultSet user = session.global.select(QStringLiteral("SELECT * FROM Login"));
    EXPECT_EQ(user.at(0, user.indexOf("Nabidky_AR")).toInt(), 0);
    EXPECT_TRUE(user.at(0, user.indexOf("Zamky_AR")).toBool());
    // The added text column is filled with empty text, not NULL, on the row that already existed.
    EXPECT_FALSE(user.at(0, user.indexOf("Email")).isNull());
    EXPECT_EQ(user.at(0, user.indexOf("Email")).toString(), QString());
    EXPECT_EQ(user.at(0, user.indexOf("PrefiltrNabidkyVytvorID_AR")).toString(), QString());
    // Columns that were present keep their values.
    EXPECT_EQ(user.at(0, user.indexOf("Cenik_AR")).toInt(), 2);
    EXPECT_FALSE(user.at(0, user.indexOf("NakupniCeny_AR")).toBool());
    const ResultSet note = session.global.select(QStringLiteral("SELECT Vyrizeno FROM Poznamky"));
    EXPECT_FALSE(note.at(0, 0).isNull());
    EXPECT_FALSE(note.at(0, 0).toBool());
    // An added text column takes the empty text.
    session.global.execute(QStringLiteral("INSERT INTO Login (Jmeno, Email) VALUES (:Jmeno, :Email)"),
                           {{"Jmeno", "Petr"}, {"Email", QString()}});
    // Two rows match: Jana's, filled in by the upgrade, and Petr's, inserted with a null QString.
    // So a null QString bound to Email is expected to be stored as empty text.
    EXPECT_EQ(
        session.global.select(QStringLiteral("SELECT count(*) FROM Login WHERE Email = ''")).at(0, 0).toInt(),
        2);
}

TEST_F(UpgradeFixture, NewerSharedDatabaseEndsTheProgramUntouched) {
    const QString file = data.createShared();
    // 5 is above the version 4 this program writes, as the message's IDMAINDB 5 and IDPRG 4 show.
    exec(file, {QStringLiteral("UPDATE Verze SET VerID = 5")});
    const QByteArray before = test::fileBytes(file);
    session.downloadAddress = QStringLiteral("https://example.cz/stahnout");
    session.global.open(file);
    // Refused shows one warning that names both versions and the session's download address, and
    // leaves the file bytes unchanged.
    EXPECT_EQ(UpgradeSharedDatabase(session), Outcome::Refused);
    EXPECT_EQ(
        port.shown(),
        QStringList{QStringLiteral(
            "warning: Hlavní databáze je novější verze než spouštěný program (IDMAINDB 5, IDPRG 4). Nyní "
            "používáte verzi 2.04 - proveďte update programu (nejnovější verzi si můžete stáhnout na "
            "https://example.cz/stahnout)\n\nPokud používáte program v síti, na všech stanicích musí být "
            "stejná verze programu.")});
    session.global.close();
    EXPECT_EQ(test::fileBytes(file), before);
}

TEST_F(UpgradeFixture, NewerCompanyDatabaseIsNotOpened) {
    const QString file = data.createCompany();
    // 9 is above the program's company version 8, so the database is refused, not opened.
    exec(file, {QStringLiteral("UPDATE Verze SET VerID = 9")});
    EXPECT_EQ(OpenCompanyDatabase(session), Outcome::Refused);
    // Exactly one warning is expected. Only its start is compared.
    ASSERT_EQ(port.texts(ScriptedPort::Kind::Warning).size(), 1);
    EXPECT_TRUE(port.texts(ScriptedPort::Kind::Warning)
                    .first()
                    .startsWith(QStringLiteral("Databáze firmy [DEMO] je novější verze než spouštěný program "
                                               "(IDDB 9, IDPRG 8). Nyní používáte verzi 2.04")));
}

TEST_F(UpgradeFixture, CompanyWithoutAkceGetsTableIndexAndStartValues) {
    // A version 7 company with no Akce table and three columns missing. Two rows are inserted, so
    // the added columns' start values can be seen on existing data.
    const QString file = data.createCompany();
    exec(file,
         {QStringLiteral("DROP TABLE Akce"), QStringLiteral("ALTER TABLE NabSablony DROP COLUMN Nadpis"),
          QStringLiteral("ALTER TABLE Zasoby DROP COLUMN Obrazek"),
          QStringLiteral("ALTER TABLE NabPolozky DROP COLUMN Textova"),
          QStringLiteral("INSERT INTO NabSablony (Zkratka, Nazev) VALUES ('STD', 'Standard')"),
          QStringLiteral("INSERT INTO NabPolozky (CisloNab, Popis) VALUES (1, 'x')"),
          QStringLiteral("UPDATE Verze SET VerID = 7")});
    session.agenda.open(file);
    EXPECT_EQ(UpgradeCompanyDatabase(session), Outcome::Done);
    EXPECT_EQ(version(session.agenda), 8);
    EXPECT_TRUE(session.agenda.hasTable("Akce"));
    EXPECT_TRUE(columnExists(session.agenda, "Akce", "ActionData2"));
    // sqlite_master is the SQLite catalogue; the upgrade must have created the named index.
    EXPECT_EQ(session.agenda
                  .select(QStringLiteral(
                      "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'ObjectTypeAndID'"))
                  .at(0, 0)
                  .toInt(),
              1);
    // The existing template row receives the start value of the newly added Nadpis column.
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Nadpis FROM NabSablony")).at(0, 0).toString(),
              QStringLiteral("Nabídka"));
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Textova FROM NabPolozky")).at(0, 0).toInt(), 0);
    session.agenda.execute(QStringLiteral("INSERT INTO Zasoby (Popis, Obrazek) VALUES (:Popis, :Obrazek)"),
                           {{"Popis", "a"}, {"Obrazek", QString()}});
    const ResultSet pic = session.agenda.select(QStringLiteral("SELECT Obrazek FROM Zasoby"));
    // An empty QString inserted into the added Obrazek column is stored as a value, not NULL.
    EXPECT_FALSE(pic.at(0, 0).isNull());
    session.agenda.execute(QStringLiteral("INSERT INTO Akce (UserName, Description) VALUES (:U, :D)"),
                           {{"U", QString()}, {"D", QString()}});

    // Repeating the upgrade skips what exists and does not rewrite start values.
    session.agenda.execute(QStringLiteral("UPDATE NabSablony SET Nadpis = 'Cenová nabídka'"));
    // Setting VerID back to 7 forces the upgrade steps to run again over a database that already
    // has everything, and the edited Nadpis must survive that.
    session.agenda.execute(QStringLiteral("UPDATE Verze SET VerID = 7"));
    EXPECT_EQ(UpgradeCompanyDatabase(session), Outcome::Done);
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Nadpis FROM NabSablony")).at(0, 0).toString(),
              QStringLiteral("Cenová nabídka"));
    EXPECT_EQ(version(session.agenda), 8);
}

TEST_F(UpgradeFixture, MissingTableStopsTheUpgradeWithNothingChanged) {
    // A version 6 database without SezIdentif. The step that adds NabPolozky.Identif comes before
    // the step that needs the missing table.
    const QString file = data.createCompany();
    exec(file, {QStringLiteral("DROP TABLE SezIdentif"),
                QStringLiteral("ALTER TABLE NabPolozky DROP COLUMN Identif"),
                QStringLiteral("UPDATE Verze SET VerID = 6")});
    session.agenda.open(file);
    try {
        UpgradeCompanyDatabase(session);
        // Reaching this line means the upgrade returned normally; a DbError is expected instead.
        FAIL() << "upgrade of a database without SezIdentif succeeded";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("chybí tabulka SezIdentif"))) << e.text().toStdString();
    }
    // A fresh connection reads what is actually in the file after the failed upgrade.
    Connection check;
    check.open(file);
    EXPECT_EQ(version(check), 6);
    // Identif is absent again, so the step that had already run was undone along with the failing
    // one.
    EXPECT_FALSE(columnExists(check, "NabPolozky", "Identif")); // the earlier step was rolled back
}

TEST_F(UpgradeFixture, TruncatedDatabaseIsRefused) {
    const QString file = data.createCompany();
    {
        Connection c;
        c.open(file);
        Transaction tx(c);
        // 3000 rows with 200-character notes add at least 600000 bytes, so cutting the file in
        // half surely removes real data, not just free space.
        for (int i = 0; i < 3000; ++i)
            c.execute(QStringLiteral("INSERT INTO Zasoby (Popis, Poznamka) VALUES (:P, :N)"),
                      {{"P", QStringLiteral("Položka %1").arg(i)}, {"N", QString(200, QLatin1Char('x'))}});
        c.execute(QStringLiteral("UPDATE Verze SET VerID = 7"));
        tx.commit();
    }
    QFile f(file);
    const qint64 size = f.size();
    ASSERT_TRUE(f.resize(size / 2));
    bool refused = false;
    try {
        session.agenda.open(file);
        // Either opening throws or the upgrade reports something other than Done; both count as
        // refusal.
        refused = UpgradeCompanyDatabase(session) != Outcome::Done;
    } catch (const DbError&) {
        refused = true;
    }
    EXPECT_TRUE(refused);
}

TEST_F(UpgradeFixture, AnotherStationBlocksTheUpgradeUntilItDies) {
    const QString file = data.createShared();
    exec(file, {QStringLiteral("ALTER TABLE Login DROP COLUMN Email"),
                QStringLiteral("UPDATE Verze SET VerID = 3")});
    // Another process holds the database open; ready() confirms it holds it before the check.
    test::OtherStation other(test::OtherStation::Holds::Database, file);
    ASSERT_TRUE(other.ready());

    session.global.open(file);
    EXPECT_TRUE(OtherStationsConnected(session.global));
    EXPECT_TRUE(session.global.isOpen());
    // Refused with the warning below, and VerID stays 3 when read through a separate connection.
    EXPECT_EQ(UpgradeSharedDatabase(session), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral(
                  "warning: Program nyní potřebuje upravit strukturu databáze na novější verzi, na "
                  "některé stanici v síti je však program stále spuštěný. Ukončete na všech "
                  "stanicích tento program a zkuste to znovu.")});
    {
        Connection check;
        check.open(file);
        EXPECT_EQ(version(check), 3);
    }

    // A station that crashed holds nothing.
    other.kill();
    // Clearing the port means the final check sees only messages from the second attempt.
    port.clear();
    session.global.open(file);
    EXPECT_FALSE(OtherStationsConnected(session.global));
    EXPECT_EQ(UpgradeSharedDatabase(session), Outcome::Done);
    EXPECT_EQ(version(session.global), 4);
    EXPECT_TRUE(port.shown().isEmpty());
}

// A user file whose lock cannot be tested may hide a station that has the
// database open: the upgrade waits rather than run under it.
TEST_F(UpgradeFixture, UserFileThatCannotBeTestedStopsTheUpgrade) {
    const QString file = data.createShared();
    exec(file, {QStringLiteral("ALTER TABLE Login DROP COLUMN Email"),
                QStringLiteral("UPDATE Verze SET VerID = 3")});
    session.global.open(file);
    {
        // Inside this scope the exclusive lock call fails with ENOLCK. Presence that cannot be
        // tested counts as connected, so the upgrade is refused.
        test::FailingLocks failing(test::FailingLocks::Call::ExclusiveLock, ENOLCK);
        EXPECT_TRUE(OtherStationsConnected(session.global));
        EXPECT_EQ(UpgradeSharedDatabase(session), Outcome::Refused);
    }
    // The warning names the user file that PresenceLock derives from the database path.
    EXPECT_EQ(port.shown(),
              QStringList{
                  QStringLiteral("warning: Nelze ověřit, zda databázi nemá otevřenou jiná stanice (soubor ") +
                  PresenceLock::userFileFor(file) +
                  QStringLiteral("): souborový systém nedovoluje zamykání souborů, zkontrolujte připojení "
                                 "sdílené složky. Operaci nyní nelze provést. Převod databáze na novější "
                                 "verzi vyžaduje, aby ji neměla otevřenou žádná jiná stanice.")});
    EXPECT_EQ(version(session.global), 3);
}

TEST_F(UpgradeFixture, OpeningCompanyRunsTheSubsystemsStepsAfterTheUpgrade) {
    data.createCompany();
    QStringList steps;
    session.companyOpened.push_back([&] {
        // Recording the version read inside the step shows that the steps run after the upgrade
        // has finished.
        steps << QStringLiteral("first, version %1").arg(version(session.agenda));
        return Outcome::Done;
    });
    session.companyOpened.push_back([&] {
        steps << QStringLiteral("second");
        return Outcome::Done;
    });
    EXPECT_EQ(OpenCompanyDatabase(session), Outcome::Done);
    EXPECT_EQ(steps, QStringList({QStringLiteral("first, version %1").arg(version(session.agenda)),
                                  QStringLiteral("second")}));
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Busy).first(),
              QStringLiteral("Inicializace databáze\nprosím čekejte..."));

    // A step that fails ends the opening; the later ones do not run.
    steps.clear();
    // The refusing step goes first; Refused from a step ends the opening, so the second step never
    // runs.
    session.companyOpened.insert(session.companyOpened.begin(), [&] {
        steps << QStringLiteral("failing");
        return Outcome::Refused;
    });
    EXPECT_EQ(OpenCompanyDatabase(session), Outcome::Refused);
    EXPECT_EQ(steps, QStringList{QStringLiteral("failing")});
}

TEST_F(UpgradeFixture, StaleStampsAreClearedOnlyWhenNobodyHasTheCompanyOpen) {
    const QString file = data.createCompany();
    int cleared = 0;
    // Counts calls through the session hook instead of deleting real stamp files.
    session.clearTableStamps = [&] { ++cleared; };
    EXPECT_EQ(OpenCompanyDatabase(session), Outcome::Done);
    EXPECT_EQ(cleared, 1);
    session.agenda.close();

    test::OtherStation other(test::OtherStation::Holds::Database, file);
    ASSERT_TRUE(other.ready());
    // While another station holds the company open, clearing is skipped and the count stays 1.
    EXPECT_EQ(OpenCompanyDatabase(session), Outcome::Done);
    EXPECT_EQ(cleared, 1);
}

} // namespace

TEST_F(UpgradeFixture, OpeningCompanyAddsTheMissingChildIndexesWithoutChangingTheVersion) {
    const QString file = data.createCompany();
    // Only the indexes are dropped and VerID is left at the current version, so no version step
    // can be what restores them.
    exec(file, {QStringLiteral("DROP INDEX NabPolozkyCisloNab"), QStringLiteral("DROP INDEX KontaktyCisloAdr")});
    ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done);
    EXPECT_EQ(version(session.agenda), schema::kCompanyVersion);
    // The owner's rows are found through the index, not by reading every row.
    const struct {
        const char* sql;
        const char* index;
    } lookups[] = {
        {"SELECT * FROM NabPolozky WHERE CisloNab = 1", "NabPolozkyCisloNab"},
        {"SELECT * FROM DokumentyNab WHERE CisloNab = 1", "DokumentyNabCisloNab"},
        {"SELECT * FROM Kontakty WHERE CisloAdr = 1", "KontaktyCisloAdr"},
        {"SELECT * FROM Dokumenty WHERE CisloAdr = 1", "DokumentyCisloAdr"},
        {"SELECT * FROM CenSkupPol WHERE IDCenSkup = 1", "CenSkupPolIDCenSkup"},
    };
    for (const auto& l : lookups) {
        // The first row of the plan's detail names the index used. All five lookups are checked,
        // including ones whose index was never dropped.
        const ResultSet plan = session.agenda.select(QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(l.sql));
        EXPECT_TRUE(plan.at(0, plan.indexOf(QStringLiteral("detail"))).toString().contains(QLatin1String(l.index)))
            << l.sql;
    }
}
