// orvelanctl backup, backups and restore, run as a nightly job or an
// administrator would run them.
#include "core/db/Connection.h"
#include "tests/support/OtherStation.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace orv;

namespace {

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

ToolRun ctl(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(ORVELANCTL_PATH), args);
    ToolRun r;
    if (!tool.waitForFinished(60000))
        return r;
    r.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    r.out = QString::fromUtf8(tool.readAllStandardOutput());
    r.err = QString::fromUtf8(tool.readAllStandardError());
    return r;
}

void setName(const QString& file, const QString& name) {
    db::Connection c;
    c.open(file);
    c.execute(QStringLiteral("DELETE FROM Nastaveni WHERE IDHodnoty = 1"));
    c.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (1, :H, 'x')"),
              {{QStringLiteral("H"), name}});
}

QString nameOf(const QString& file) {
    db::Connection c;
    c.open(file);
    return c.select(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1")).at(0, 0).toString();
}

class CtlBackup : public ::testing::Test {
protected:
    CtlBackup() {
        global = data.createShared();
        company = data.createCompany(QStringLiteral("Demo.mdb"));
        QDir().mkpath(data.file(QStringLiteral("LOCK")));
        QDir().mkpath(data.file(QStringLiteral("PRINT")));
        setName(company, QStringLiteral("Elektro Šťastný s.r.o."));
    }
    test::TempData data;
    test::TempData zalohy;
    QString global;
    QString company;
};

TEST_F(CtlBackup, ANightlyBackupRunsWhileOthersWorkAndRestoresLater) {
    // Another workstation keeps the company open with a write transaction.
    QString archive;
    {
        test::OtherStation station(test::OtherStation::Holds::WriteTransaction, company);
        ASSERT_TRUE(station.ready());
        const ToolRun r =
            ctl({"backup", "--data", data.path(), "--company", "DEMO", "--shared", "--to", zalohy.path()});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        archive = r.out.trimmed();
    }
    EXPECT_TRUE(QFileInfo(archive).fileName().endsWith(QStringLiteral("_DEMO_1.zbf")))
        << archive.toStdString();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);

    const ToolRun list = ctl({"backups", "--data", data.path(), "--from", zalohy.path()});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << list.out.toStdString();
    EXPECT_TRUE(lines[1].startsWith(archive + QStringLiteral("\tElektro Šťastný s.r.o.\t")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\tfirma, globální databáze, formuláře")))
        << lines[1].toStdString();

    setName(company, QStringLiteral("přepsáno"));
    const QStringList restore{"restore", archive, "--data", data.path(), "--company", "demo"};
    {
        test::OtherStation station(test::OtherStation::Holds::Database, global);
        ASSERT_TRUE(station.ready());
        const ToolRun refused = ctl(restore + QStringList{"--yes"});
        EXPECT_EQ(refused.status, 3) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("na některé další stanici")))
            << refused.err.toStdString();
        EXPECT_EQ(nameOf(company), QStringLiteral("přepsáno"));
    }
    const ToolRun unconfirmed = ctl(restore);
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_EQ(nameOf(company), QStringLiteral("přepsáno"));

    const ToolRun restored = ctl(restore + QStringList{"--shared", "--forms", "--yes"});
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    EXPECT_EQ(nameOf(company), QStringLiteral("Elektro Šťastný s.r.o."));
    EXPECT_TRUE(QFileInfo::exists(data.file(QStringLiteral("Demo.mdb"))))
        << "the file keeps its name on disk";
}

TEST_F(CtlBackup, FailuresExitNonZeroAndWriteNothing) {
    const ToolRun missing =
        ctl({"backup", "--data", data.path(), "--company", "NENI", "--to", zalohy.path()});
    EXPECT_EQ(missing.status, 1);
    const ToolRun noFolder = ctl(
        {"backup", "--data", data.path(), "--company", "DEMO", "--to", zalohy.file(QStringLiteral("neni"))});
    EXPECT_EQ(noFolder.status, 1);
    QFile damaged(company);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(0);
    damaged.write(QByteArray(100, 'x')); // the header: no database any more
    damaged.close();
    const ToolRun broken = ctl({"backup", "--data", data.path(), "--company", "DEMO", "--to", zalohy.path()});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.out.isEmpty());
    EXPECT_TRUE(
        QDir(zalohy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(CtlBackup, SharedPartsAreRestoredOnlyFromAnArchiveThatHasThem) {
    const ToolRun r = ctl({"backup", "--data", data.path(), "--company", "DEMO", "--to", zalohy.path()});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QByteArray before = test::fileBytes(global);
    const ToolRun restore =
        ctl({"restore", r.out.trimmed(), "--data", data.path(), "--company", "DEMO", "--shared", "--yes"});
    EXPECT_EQ(restore.status, 1);
    EXPECT_TRUE(restore.err.contains(QStringLiteral("neobsahuje společná data")))
        << restore.err.toStdString();
    EXPECT_EQ(test::fileBytes(global), before);
}

} // namespace
