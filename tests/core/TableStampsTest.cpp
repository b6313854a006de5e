#include "core/TableStamps.h"
#include "core/SafeFiles.h"
#include "core/Session.h"
#include "core/db/OleDate.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;
using test::ScriptedPort;

namespace {

void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

double nowOle() {
    return db::toOleDate(QDateTime::currentDateTime());
}

// One second of OLE day count, for "the current time" checks.
constexpr double kSecond = 1.0 / 86400;

class StampFixture : public ::testing::Test {
protected:
    StampFixture() : session(port) {
        session.dataFolder = data.path();
        session.programFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        QDir().mkpath(session.lockFolder());
        stamps = InstallTableStamps(session);
        otherStation.session.dataFolder = session.dataFolder;
        otherStation.session.companyName = session.companyName;
    }
    void openCompany() {
        data.createCompany();
        session.agenda.open(session.companyDatabaseFile(session.companyName));
    }
    QString stampFile(const char* name) const { return session.lockFolder() + QLatin1String(name); }

    ScriptedPort port;
    test::TempData data;
    Session session;
    std::shared_ptr<TableStamps> stamps;

    // Another workstation on the same folder, with its own session and stamps.
    struct OtherStation {
        OtherStation() : session(port), stamps(session) {}
        ScriptedPort port;
        Session session;
        TableStamps stamps;
    } otherStation;
};

TEST(StatementTable, TakesTheWordAfterTheKeywords) {
    struct Case {
        const char* sql;
        const char* table;
    };
    const Case cases[] = {
        {"UPDATE Zasoby SET Popis = :Popis WHERE ID = 1", "Zasoby"},
        {"update zasoby set Popis = 'a'", "zasoby"},
        {"INSERT INTO Adresar (Nazev) VALUES (:Nazev)", "Adresar"},
        {"Insert Into Skupiny (Sklad) VALUES (1)", "Skupiny"},
        {"DELETE FROM Skupiny WHERE ID = 3", "Skupiny"},
        {"UPDATE Nabidky SET Zamek = True", "Nabidky"},
        {"DELETE FROM Zasoby", ""}, // nothing after the name
        {"SELECT * FROM Zasoby WHERE ID = 1", ""},
        {"UPDATE", ""},
        {"", ""},
        {"INSERT INTO Zasoby\n(Popis) VALUES (:Popis)", "Zasoby"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableStamps::statementTable(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

TEST_F(StampFixture, StatementsOnTheCompanyConnectionTouchTheirTable) {
    openCompany();
    // A second company database on the shared connection: same tables, but
    // that connection is not watched.
    session.global.open(data.createCompany(QStringLiteral("Jina.MDB")));

    struct Case {
        db::Connection* connection;
        const char* sql;
        const char* touched; // stamp file that must appear, or nullptr for none
        const char* table;
    };
    const Case cases[] = {
        {&session.agenda, "UPDATE Nabidky SET Popis = 'x'", nullptr, nullptr},
        {&session.agenda, "INSERT INTO Kontakty (Prijmeni) VALUES ('Novák')", nullptr, nullptr},
        {&session.agenda, "SELECT * FROM Zasoby", nullptr, nullptr},
        {&session.global, "UPDATE Zasoby SET Popis = 'x'", nullptr, nullptr},
        {&session.global, "INSERT INTO Adresar (Nazev) VALUES ('a')", nullptr, nullptr},
        {&session.agenda, "UPDATE Zasoby SET Popis = 'x'", "02DEMO.tsf", "Zasoby"},
        {&session.agenda, "INSERT INTO Adresar (Nazev) VALUES ('a')", "01DEMO.tsf", "Adresar"},
        {&session.agenda, "DELETE FROM Skupiny WHERE ID = 12345", "03DEMO.tsf", "Skupiny"},
    };
    for (const Case& c : cases) {
        const double before = nowOle();
        c.connection->execute(QString::fromUtf8(c.sql));
        QStringList files = QDir(session.lockFolder()).entryList(QDir::Files);
        if (!c.touched) {
            EXPECT_TRUE(files.isEmpty()) << c.sql << ": " << files.join(QLatin1Char(' ')).toStdString();
            continue;
        }
        EXPECT_EQ(files, QStringList{QString::fromUtf8(c.touched)}) << c.sql;
        const QByteArray bytes = test::fileBytes(stampFile(c.touched));
        ASSERT_EQ(bytes.size(), 8) << c.sql;
        const double stamp = stamps->ReadTableStamp(QLatin1String(c.table));
        EXPECT_EQ(stamps->lastSeenStamp(QLatin1String(c.table)), stamp) << c.sql;
        EXPECT_GE(stamp, before - kSecond) << c.sql;
        EXPECT_LE(stamp, nowOle() + kSecond) << c.sql;
        QFile::remove(stampFile(c.touched));
    }
}

TEST_F(StampFixture, StampFileIsEightBytesLittleEndian) {
    // 2000-01-01 06:00 is the OLE date 36526.25.
    const QByteArray stored = QByteArray::fromHex("00000000c8d5e140");
    writeBytes(stampFile("02DEMO.tsf"), stored);
    EXPECT_EQ(stamps->ReadTableStamp(QStringLiteral("Zasoby")), 36526.25);
    EXPECT_EQ(stamps->ReadTableStamp(QStringLiteral("ZASOBY")), 36526.25);
    stamps->rememberTableStamp(QStringLiteral("Zasoby")); // the list was loaded

    const double before = nowOle();
    stamps->TouchTableStamp(QStringLiteral("zasoby"));
    const QByteArray bytes = test::fileBytes(stampFile("02DEMO.tsf"));
    ASSERT_EQ(bytes.size(), 8);
    // Assembled byte by byte, least significant first.
    double written = 0;
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    std::memcpy(&written, &bits, 8);
    EXPECT_GE(written, before - kSecond);
    EXPECT_LE(written, nowOle() + kSecond);
    EXPECT_EQ(stamps->ReadTableStamp(QStringLiteral("Zasoby")), written);
    // The own change is no news to this workstation.
    EXPECT_EQ(stamps->lastSeenStamp(QStringLiteral("ZASOBY")), written);
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Zasoby")));
}

TEST_F(StampFixture, UnreadableOrMissingStampReadsAsNow) {
    struct Case {
        const char* what;
        QByteArray content;
    };
    const Case cases[] = {
        {"short", QByteArray::fromHex("00000000c8d5e1")},
        {"long", QByteArray::fromHex("00000000c8d5e14000")},
        {"empty", QByteArray()},
        {"not a number", QByteArray::fromHex("000000000000f87f")},
    };
    for (const Case& c : cases) {
        writeBytes(stampFile("01DEMO.tsf"), c.content);
        const double before = nowOle();
        const double stamp = stamps->ReadTableStamp(QStringLiteral("Adresar"));
        EXPECT_GE(stamp, before - kSecond) << c.what;
        EXPECT_LE(stamp, nowOle() + kSecond) << c.what;
    }

    QFile::remove(stampFile("03DEMO.tsf"));
    const double created = stamps->ReadTableStamp(QStringLiteral("Skupiny"));
    EXPECT_EQ(test::fileBytes(stampFile("03DEMO.tsf")).size(), 8);
    EXPECT_EQ(stamps->ReadTableStamp(QStringLiteral("Skupiny")), created);

    // Tables without a stamp have no file.
    stamps->TouchTableStamp(QStringLiteral("Nabidky"));
    stamps->ReadTableStamp(QStringLiteral("Nabidky"));
    EXPECT_EQ(QDir(session.lockFolder()).entryList(QDir::Files),
              QStringList({QStringLiteral("01DEMO.tsf"), QStringLiteral("03DEMO.tsf")}));
}

TEST_F(StampFixture, AStampThatIsNoPlainFileIsNeverFollowedNorCut) {
    test::TempData outside;
    const QString document = outside.file(QStringLiteral("dokument.txt"));
    const QString nowhere = outside.file(QStringLiteral("novy.txt"));
    const QByteArray text = QByteArray("A user's document that must keep every byte.\n").repeated(20);
    const QString stamp = stampFile("01DEMO.tsf");
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"link to a document", [&] { ASSERT_TRUE(QFile::link(document, stamp)); }},
        {"link to nowhere", [&] { ASSERT_TRUE(QFile::link(nowhere, stamp)); }},
        {"second name of a document",
         [&] { ASSERT_EQ(::link(QFile::encodeName(document).constData(), QFile::encodeName(stamp).constData()), 0); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(stamp).constData(), 0666), 0); }},
    };
    for (const auto& c : cases) {
        writeBytes(document, text);
        const QByteArray before = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
        c.plant();
        port.clear();
        stamps->TouchTableStamp(QStringLiteral("Adresar"));
        stamps->TouchTableStamp(QStringLiteral("Adresar"));
        const double beforeRead = nowOle();
        const double read = stamps->ReadTableStamp(QStringLiteral("Adresar"));
        EXPECT_GE(read, beforeRead - kSecond) << c.name << ": reads as changed just now";
        EXPECT_EQ(QCryptographicHash::hash(test::fileBytes(document), QCryptographicHash::Sha256), before)
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(nowhere)) << c.name;
        EXPECT_EQ(port.shown(), QStringList{QStringLiteral("warning: ") + NotPlainFileText(stamp)})
            << c.name << ": said once";
        QFile::remove(stamp);
        stamps = InstallTableStamps(session); // a new session says it again
    }

    // A plain file longer than a stamp is not ours: it is never cut.
    const QByteArray foreign(20, 'x');
    writeBytes(stamp, foreign);
    stamps->TouchTableStamp(QStringLiteral("Adresar"));
    EXPECT_EQ(test::fileBytes(stamp), foreign);
}

TEST_F(StampFixture, SuspendedStampsAreNotTouchedUntilOpeningTheCompany) {
    openCompany();
    stamps->setStampsSuspended(true);
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Popis = 'x'"));
    stamps->TouchTableStamp(QStringLiteral("Zasoby"));
    EXPECT_FALSE(QFileInfo::exists(stampFile("02DEMO.tsf")));

    // Opening a company ends a suspension left over by an aborted bulk run.
    ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done);
    EXPECT_FALSE(stamps->stampsSuspended());
    session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Popis = 'x'"));
    EXPECT_TRUE(QFileInfo::exists(stampFile("02DEMO.tsf")));
}

TEST_F(StampFixture, ClearingRemovesOnlyTheCompanysStamps) {
    for (const char* name : {"01DEMO.tsf", "02DEMO.tsf", "03DEMO.tsf", "02JINA.tsf", "~DEMO~Zasoby~1.lck"})
        writeBytes(stampFile(name), QByteArray(8, '\0'));
    stamps->ClearTableStamps();
    EXPECT_EQ(QDir(session.lockFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("02JINA.tsf"), QStringLiteral("~DEMO~Zasoby~1.lck")}));

    // Opening the company clears its stale stamps through the session.
    writeBytes(stampFile("01DEMO.tsf"), QByteArray(8, '\0'));
    data.createCompany();
    ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done);
    EXPECT_FALSE(QFileInfo::exists(stampFile("01DEMO.tsf")));
}

TEST_F(StampFixture, ChangeOfAnotherWorkstationIsTakenOnce) {
    TableStamps& theirs = otherStation.stamps;

    writeBytes(stampFile("02DEMO.tsf"), QByteArray::fromHex("0000000010f9e540")); // 45000.5
    stamps->rememberTableStamp(QStringLiteral("Zasoby"));
    EXPECT_EQ(stamps->lastSeenStamp(QStringLiteral("Zasoby")), 45000.5);
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Zasoby")));

    theirs.TouchTableStamp(QStringLiteral("Zasoby"));
    EXPECT_TRUE(stamps->takeTableChange(QStringLiteral("Zasoby")));
    EXPECT_EQ(stamps->lastSeenStamp(QStringLiteral("Zasoby")),
              theirs.ReadTableStamp(QStringLiteral("Zasoby")));
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Zasoby")));

    // A workstation whose clock runs behind writes an older time; that is a
    // change all the same.
    writeBytes(stampFile("02DEMO.tsf"), QByteArray::fromHex("00000000c8d5e140")); // 36526.25
    EXPECT_TRUE(stamps->takeTableChange(QStringLiteral("Zasoby")));
    EXPECT_EQ(stamps->lastSeenStamp(QStringLiteral("Zasoby")), 36526.25);

    // Other tables keep their own last seen stamps.
    EXPECT_TRUE(stamps->takeTableChange(QStringLiteral("Adresar")));
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Adresar")));
}

} // namespace

namespace {

TEST_F(StampFixture, StampsFollowTheCommitNeverPrecedeIt) {
    openCompany();
    // Another workstation's connection to the same company.
    db::Connection theirs;
    theirs.open(session.companyDatabaseFile(session.companyName));
    const auto addresses = [&theirs] {
        return theirs.select(QStringLiteral("SELECT COUNT(*) FROM Adresar")).at(0, 0).toInt();
    };
    const qint64 before = addresses();

    {
        db::Transaction tx(session.agenda);
        session.agenda.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES ('Zrušená')"));
        EXPECT_FALSE(QFileInfo::exists(stampFile("01DEMO.tsf")));
    } // rolled back: nothing changed, nothing to tell
    EXPECT_FALSE(QFileInfo::exists(stampFile("01DEMO.tsf")));

    {
        db::Transaction tx(session.agenda);
        for (int i = 0; i < 3; ++i)
            session.agenda.execute(QStringLiteral("INSERT INTO Adresar (Nazev) VALUES ('Nová')"));
        session.agenda.execute(QStringLiteral("UPDATE Zasoby SET Popis = 'x'"));
        {
            db::Transaction nested(session.agenda);
            session.agenda.execute(QStringLiteral("DELETE FROM Skupiny WHERE ID = 12345"));
            nested.commit();
        }
        // Inside the transaction another workstation would re-read the old rows.
        EXPECT_TRUE(QDir(session.lockFolder()).entryList(QDir::Files).isEmpty());
        tx.commit();
    }
    EXPECT_EQ(QDir(session.lockFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("01DEMO.tsf"), QStringLiteral("02DEMO.tsf"),
                           QStringLiteral("03DEMO.tsf")}));
    EXPECT_EQ(addresses(), before + 3);
    // The own change is no news to this workstation.
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Adresar")));
}

} // namespace

namespace {

// The own stamp follows the commit, so another workstation may commit and
// stamp in between; its change must stay news here, or the next card would
// open on the old row and save over it.
TEST_F(StampFixture, AnotherStationsStampBetweenOurCommitAndOurTouchStaysNews) {
    TableStamps& theirs = otherStation.stamps;

    // Stamps are clock readings; each step below waits for the clock to move
    // so that no two stamps are equal by chance.
    const auto nextTick = [] { QThread::msleep(3); };
    writeBytes(stampFile("02DEMO.tsf"), QByteArray::fromHex("0000000010f9e540")); // 45000.5
    stamps->rememberTableStamp(QStringLiteral("Zasoby"));                         // the lists are loaded
    theirs.rememberTableStamp(QStringLiteral("Zasoby"));
    theirs.TouchTableStamp(QStringLiteral("Zasoby")); // their commit landed first
    nextTick();
    stamps->TouchTableStamp(QStringLiteral("Zasoby")); // then ours is stamped
    EXPECT_TRUE(stamps->takeTableChange(QStringLiteral("Zasoby"))) << "their change is re-read";
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Zasoby")));

    // Without a change in between the own stamp is no news.
    nextTick();
    stamps->TouchTableStamp(QStringLiteral("Zasoby"));
    EXPECT_FALSE(stamps->takeTableChange(QStringLiteral("Zasoby")));
    // And the other workstation learns of ours.
    EXPECT_TRUE(theirs.takeTableChange(QStringLiteral("Zasoby")));
}

} // namespace

namespace {

// The same with another workstation as a real process: its commit and stamp
// land between this station's commit and its stamp.
TEST_F(StampFixture, AnotherProcessCommittingBetweenOurCommitAndOurStampIsSeen) {
    openCompany();
    const QString file = session.companyDatabaseFile(session.companyName);
    session.agenda.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('Jistič')"));
    stamps->rememberTableStamp(QStringLiteral("Zasoby")); // the list is loaded
    QThread::msleep(3);
    {
        db::Transaction tx(session.agenda);
        // Registered before the statement, so it runs after the commit and
        // before this station's stamp.
        session.agenda.afterCommit(QStringLiteral("other station"), [&] {
            EXPECT_TRUE(
                test::WriteOnOtherStation(file, {QStringLiteral("UPDATE Zasoby SET Popis = 'Jistič 16 A'")}));
            QThread::msleep(3);
        });
        session.agenda.execute(QStringLiteral("INSERT INTO Zasoby (Popis) VALUES ('Spínač')"));
        tx.commit();
    }
    EXPECT_TRUE(stamps->takeTableChange(QStringLiteral("Zasoby"))) << "the other process's change is re-read";
}

} // namespace
