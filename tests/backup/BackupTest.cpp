// Backup archives and the all-or-nothing restore on real data folders.
#include "backup/Archive.h"
#include "tests/backup/BackupFixture.h"
#include "core/SafeFiles.h"
#include "tests/support/OtherStation.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QFileInfo>

namespace orv::test {
namespace {

using backup::BackupOutcome;

TEST(ArchiveName, NumbersFollowTheFilesOfTheDay) {
    TempData folder;
    const QDate day(2026, 3, 5);
    const QString first = folder.path() + QStringLiteral("05-03-2026_DEMO_1.zbf");
    EXPECT_EQ(backup::ChooseArchiveName(folder.path(), day, QStringLiteral("DEMO")).path, first);
    QFile(first).open(QIODevice::WriteOnly);
    const backup::ArchiveName second = backup::ChooseArchiveName(folder.path(), day, QStringLiteral("DEMO"));
    EXPECT_EQ(second.number, 2);
    EXPECT_FALSE(second.taken);
    // Another day and another company start again at 1.
    EXPECT_EQ(backup::ChooseArchiveName(folder.path(), day.addDays(1), QStringLiteral("DEMO")).number, 1);
    EXPECT_EQ(backup::ChooseArchiveName(folder.path(), day, QStringLiteral("FIRMA1")).number, 1);
    QFile(second.path).open(QIODevice::WriteOnly);
    QFile::remove(first);
    EXPECT_EQ(backup::ChooseArchiveName(folder.path(), day, QStringLiteral("DEMO")).number, 1);

    for (int n = 1; n <= 999; ++n)
        QFile(folder.path() + QStringLiteral("05-03-2026_DEMO_%1.zbf").arg(n)).open(QIODevice::WriteOnly);
    const backup::ArchiveName last = backup::ChooseArchiveName(folder.path(), day, QStringLiteral("DEMO"));
    EXPECT_EQ(last.number, 999);
    EXPECT_TRUE(last.taken);
    EXPECT_TRUE(last.path.endsWith(QStringLiteral("_DEMO_999.zbf")));
}

TEST(EntryNames, OnlyBareFileNamesAreSafe) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"DEMO.MDB", true}, {"Nabídka č. 1.frx", true}, {"../x.frx", false}, {"..", false},
        {"/etc/x", false},  {"C:x.frx", false},         {"a\\b.frx", false}, {"PRINT/x.frx", false},
        {"", false},        {"x\n.frx", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backup::IsSafeEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST_F(BackupFixture, TheArchiveHoldsTheDescriptionAndTheChosenFiles) {
    const QString companyOnly = writeBackup(false, 41);
    EXPECT_EQ(entryNames(companyOnly), (QStringList{QStringLiteral("DEMO.MDB"), QStringLiteral("info.ini")}));

    const QString withShared = writeBackup(true, 42);
    EXPECT_EQ(
        entryNames(withShared),
        (QStringList{QStringLiteral("Cenik.XLS"), QStringLiteral("DEMO.MDB"), QStringLiteral("Global.MDB"),
                     QStringLiteral("Nabidka.frx"), QStringLiteral("info.ini")}))
        << "built-in reports (\"_*\") never enter an archive";
    EXPECT_TRUE(withShared.endsWith(QStringLiteral("_DEMO_2.zbf")));
    // Password hashes and purchase prices are inside: the owner alone reads it.
    for (const QString& archive : {companyOnly, withShared})
        EXPECT_EQ(QFileInfo(archive).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner)
            << archive.toStdString();

    const QStringList info =
        QString::fromUtf8(unzip({QStringLiteral("-p"), withShared, QStringLiteral("info.ini")}).second)
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(info.size(), 11) << info.join(QLatin1Char('|')).toStdString();
    QStringList keys;
    for (const QString& line : info.mid(1))
        keys << line.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(info[0], QStringLiteral("[MAIN]"));
    EXPECT_EQ(keys, (QStringList{"Program", "FullPath", "AgendaFile", "Global", "FRM", "Name", "Creator",
                                 "DateTime", "Version", "ID"}));
    EXPECT_EQ(info[1], QStringLiteral("Program=QZ"));
    EXPECT_EQ(info[2], QStringLiteral("FullPath=") + withShared);
    EXPECT_EQ(info[3], QStringLiteral("AgendaFile=DEMO.MDB"));
    EXPECT_EQ(info[4], QStringLiteral("Global=1"));
    EXPECT_EQ(info[5], QStringLiteral("FRM=1"));
    EXPECT_EQ(info[6], QStringLiteral("Name=Stavebniny Novák s.r.o."));
    EXPECT_EQ(info[7], QStringLiteral("Creator=Jana Dvořáková"));
    EXPECT_EQ(info[9], QStringLiteral("Version=2.04"));
    EXPECT_EQ(info[10], QStringLiteral("ID=42"));

    // The database entry is the company file as it was, readable by anybody.
    TempData out;
    ASSERT_EQ(unzip({QStringLiteral("-q"), withShared, QStringLiteral("DEMO.MDB"), QStringLiteral("-d"),
                     out.path()})
                  .first,
              0);
    EXPECT_EQ(marker(out.file(QStringLiteral("DEMO.MDB"))), QStringLiteral("původní"));
}

TEST_F(BackupFixture, ABackupIsTakenWhileAnotherStationHasTheCompanyOpen) {
    OtherStation station(OtherStation::Holds::WriteTransaction, company);
    ASSERT_TRUE(station.ready());
    const QString archive = writeBackup(false);
    TempData out;
    ASSERT_EQ(
        unzip({QStringLiteral("-q"), archive, QStringLiteral("DEMO.MDB"), QStringLiteral("-d"), out.path()})
            .first,
        0);
    EXPECT_EQ(marker(out.file(QStringLiteral("DEMO.MDB"))), QStringLiteral("původní"))
        << "the other station's open transaction does not keep the backup out";
}

TEST_F(BackupFixture, AStoppedOrFailedBackupLeavesNoArchive) {
    for (int stopAt : {0, 5, 50, 95}) {
        backup::BackupRequest r = request(true);
        const BackupOutcome out = backup::WriteBackup(r, [stopAt](int percent) { return percent < stopAt; });
        EXPECT_EQ(out.status, BackupOutcome::Status::Stopped) << stopAt;
        EXPECT_TRUE(
            QDir(zalohy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << "stopped at " << stopAt << "%: "
            << QDir(zalohy.path())
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                   .join(' ')
                   .toStdString();
    }
    // A company file that is no database is no backup either.
    writeFile(company, QByteArray(8192, 'x'));
    const BackupOutcome out = backup::WriteBackup(request(false));
    EXPECT_EQ(out.status, BackupOutcome::Status::Failed);
    EXPECT_TRUE(
        QDir(zalohy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST_F(BackupFixture, TheListShowsOurArchivesHighestNumberFirst) {
    const QString a = writeBackup(false, 5);
    const QString b = writeBackup(true, 12);
    const QString c = writeBackup(false, 9);
    // Named so that the file names sort the other way round; in lower case on disk.
    const QString lower = zalohy.file(QStringLiteral("zz-moje.zbf"));
    QFile::rename(b, lower);
    rawArchive(zalohy.file(QStringLiteral("bez-info.zbf")), {{"DEMO.MDB", "x"}});
    rawArchive(
        zalohy.file(QStringLiteral("cizi.zbf")),
        {{"info.ini", "[MAIN]\r\nProgram=JINY\r\nAgendaFile=DEMO.MDB\r\nID=99\r\n"}, {"DEMO.MDB", "x"}});
    rawArchive(zalohy.file(QStringLiteral("bez-firmy.zbf")),
               {{"info.ini", "[MAIN]\r\nProgram=qz\r\nAgendaFile=\r\nID=98\r\n"}});
    rawArchive(zalohy.file(QStringLiteral("mala-pismena.zbf")),
               {{"info.ini", "[MAIN]\r\nProgram=qz\r\nAgendaFile=X.MDB\r\nID=1\r\n"}});
    writeFile(zalohy.file(QStringLiteral("smeti.zbf")), "no zip at all");

    const std::optional<std::vector<backup::BackupRow>> rows = backup::ListBackupFolder(zalohy.path());
    ASSERT_TRUE(rows);
    QStringList order;
    for (const backup::BackupRow& r : *rows)
        order << r.soubor;
    EXPECT_EQ(order, (QStringList{QStringLiteral("ZZ-MOJE.ZBF"), QFileInfo(c).fileName().toUpper(),
                                  QFileInfo(a).fileName().toUpper(), QStringLiteral("MALA-PISMENA.ZBF")}));
    const backup::BackupRow& first = rows->front();
    EXPECT_EQ(first.souborPlny, lower) << "the path keeps the name as found on disk";
    EXPECT_EQ(first.agendaName, QStringLiteral("Stavebniny Novák s.r.o."));
    EXPECT_EQ(first.vytvoril, QStringLiteral("Jana Dvořáková"));
    EXPECT_EQ(first.agendaFile, QStringLiteral("DEMO.MDB"));
    EXPECT_TRUE(first.global);
    EXPECT_TRUE(first.frm);
    EXPECT_EQ(first.verze, QStringLiteral("2.04"));
    EXPECT_EQ(first.idZal, 12);
    EXPECT_FALSE(rows->at(1).global);

    EXPECT_FALSE(backup::ListBackupFolder(zalohy.file(QStringLiteral("neni"))));
}

TEST_F(BackupFixture, EachPartAndAllThreeAreRestored) {
    const QString archive = writeBackup(true);
    const QString global = data.file(QStringLiteral("Global.MDB"));
    const QString form = data.file(QStringLiteral("PRINT/Nabidka.frx"));
    const struct {
        const char* name;
        bool company, global, forms;
    } cases[] = {
        {"company", true, false, false},
        {"shared database", false, true, false},
        {"reports", false, false, true},
        {"all three", true, true, true},
    };
    for (const auto& c : cases) {
        setMarker(company, QStringLiteral("změněno"));
        setMarker(global, QStringLiteral("změněno"));
        writeFile(form, "<report>changed</report>");
        port.clear();
        ASSERT_TRUE(backup::RestoreArchive(restoreRequest(archive, c.company, c.global, c.forms), port))
            << c.name << ": " << port.shown().join('\n').toStdString();
        EXPECT_TRUE(port.shown().isEmpty()) << c.name;
        EXPECT_EQ(marker(company), c.company ? QStringLiteral("původní") : QStringLiteral("změněno"))
            << c.name;
        EXPECT_EQ(marker(global), c.global ? QStringLiteral("původní") : QStringLiteral("změněno")) << c.name;
        EXPECT_EQ(fileBytes(form),
                  c.forms ? QByteArray("<report>user</report>") : QByteArray("<report>changed</report>"))
            << c.name;
        EXPECT_FALSE(QFileInfo::exists(backup::StagingFolder(data.path()))) << c.name;
    }
}

TEST_F(BackupFixture, AnArchiveOfAnotherCompanyReplacesTheOpenOne) {
    const QString other = data.createCompany(QStringLiteral("Firma1.MDB"));
    setMarker(other, QStringLiteral("firma B"));
    const QString archive = writeBackup(false); // of DEMO
    backup::RestoreRequest r = restoreRequest(archive, true, false, false);
    r.companyName = QStringLiteral("FIRMA1"); // open now, found on disk as Firma1.MDB
    ASSERT_TRUE(backup::RestoreArchive(r, port)) << port.shown().join('\n').toStdString();
    EXPECT_EQ(marker(other), QStringLiteral("původní"));
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("FIRMA1.MDB"))));
}

TEST_F(BackupFixture, ADamagedOrForeignArchiveRestoresNothing) {
    const QString good = writeBackup(true);
    TempData unpacked;
    ASSERT_EQ(unzip({QStringLiteral("-q"), good, QStringLiteral("-d"), unpacked.path()}).first, 0);
    const QByteArray db = fileBytes(unpacked.file(QStringLiteral("DEMO.MDB")));
    const QByteArray global = fileBytes(unpacked.file(QStringLiteral("Global.MDB")));
    const QByteArray info = fileBytes(unpacked.file(QStringLiteral("info.ini")));
    TempData newer;
    {
        const QString f = newer.createCompany(QStringLiteral("DEMO.MDB"));
        db::Connection c;
        c.open(f);
        c.execute(QStringLiteral("UPDATE Verze SET VerID = 999"));
    }
    const QByteArray newerDb = fileBytes(newer.file(QStringLiteral("DEMO.MDB")));

    const struct {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        bool global, forms;
        const char* message;
    } cases[] = {
        {"truncated database",
         {{"info.ini", info}, {"DEMO.MDB", db.left(db.size() / 2)}},
         false,
         false,
         "poškozená"},
        {"not a database",
         {{"info.ini", info}, {"DEMO.MDB", QByteArray(db.size(), 'x')}},
         false,
         false,
         "poškozená"},
        {"shared database where the company belongs",
         {{"info.ini", info}, {"DEMO.MDB", global}},
         false,
         false,
         "není to databáze firmy"},
        {"newer version", {{"info.ini", info}, {"DEMO.MDB", newerDb}}, false, false, "novější"},
        {"sound company, damaged shared database",
         {{"info.ini", info}, {"DEMO.MDB", db}, {"Global.MDB", global.left(4096)}},
         true,
         false,
         "poškozená"},
        {"company entry missing",
         {{"info.ini", info}, {"Global.MDB", global}},
         true,
         false,
         "chybí soubor DEMO.MDB"},
        {"report outside the print folder",
         {{"info.ini", info}, {"DEMO.MDB", db}, {"../x.frx", "evil"}},
         false,
         true,
         "nepřípustným názvem \"../x.frx\""},
        {"absolute path",
         {{"info.ini", info}, {"DEMO.MDB", db}, {"/etc/x", "evil"}},
         false,
         true,
         "nepřípustným názvem \"/etc/x\""},
        {"folder part",
         {{"info.ini", info}, {"DEMO.MDB", db}, {"PRINT/x.frx", "evil"}},
         false,
         true,
         "nepřípustným názvem"},
        {"drive letter",
         {{"info.ini", info}, {"DEMO.MDB", db}, {"C:x.frx", "evil"}},
         false,
         true,
         "nepřípustným názvem"},
        {"not a zip", {}, false, false, "nelze přečíst"},
    };
    setMarker(company, QStringLiteral("změněno"));
    const QMap<QString, QByteArray> before = tree(data.path());
    for (const auto& c : cases) {
        const QString archive = zalohy.file(QStringLiteral("zlý.zbf"));
        if (c.entries.empty())
            writeFile(archive, "PK no zip");
        else
            rawArchive(archive, c.entries);
        port.clear();
        EXPECT_FALSE(backup::RestoreArchive(restoreRequest(archive, true, c.global, c.forms), port))
            << c.name;
        const QStringList errors = port.texts(ScriptedPort::Kind::Error);
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.message)))
            << c.name << ": " << errors[0].toStdString();
        EXPECT_FALSE(port.busyVisible()) << c.name;
        EXPECT_EQ(tree(data.path()), before)
            << c.name << ": the current files are byte for byte as they were";
        EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(data.file(QStringLiteral("../x.frx"))))) << c.name;
        QFile::remove(archive);
    }
}

TEST_F(BackupFixture, AnEntryDeclaringMoreThanTheDiskHoldsIsRefusedBeforeExtracting) {
    // A forged size in the central directory: libzip reads what the archive declares.
    const QString archive = writeBackup(false);
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Central directory entry of DEMO.MDB: uncompressed size at offset 24.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4), bytes.indexOf("DEMO.MDB"));
    ASSERT_GT(central, 0);
    const quint32 huge = 0xFFFFFFF0u;
    memcpy(bytes.data() + central + 24, &huge, 4);
    f.seek(0);
    f.write(bytes);
    f.close();
    setMarker(company, QStringLiteral("změněno"));
    const QMap<QString, QByteArray> before = tree(data.path());
    EXPECT_FALSE(backup::RestoreArchive(restoreRequest(archive, true, false, false), port));
    EXPECT_EQ(tree(data.path()), before);
}

TEST_F(BackupFixture, AnArchiveWithMoreEntriesThanAnyBackupIsRefused) {
    const QString good = writeBackup(true);
    TempData unpacked;
    ASSERT_EQ(unzip({QStringLiteral("-q"), good, QStringLiteral("-d"), unpacked.path()}).first, 0);
    std::vector<std::pair<QByteArray, QByteArray>> entries{
        {"info.ini", fileBytes(unpacked.file(QStringLiteral("info.ini")))},
        {"DEMO.MDB", fileBytes(unpacked.file(QStringLiteral("DEMO.MDB")))}};
    for (int i = 0; i < 60000; ++i)
        entries.push_back({QByteArray("Sestava") + QByteArray::number(i) + ".frx", "<report/>"});
    const QString archive = zalohy.file(QStringLiteral("mnoho.zbf"));
    rawArchive(archive, entries);
    setMarker(company, QStringLiteral("změněno"));
    const QMap<QString, QByteArray> before = tree(data.path());

    EXPECT_FALSE(backup::RestoreArchive(restoreRequest(archive, true, false, true), port));
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("Záložní soubor ") + archive +
                             QStringLiteral(" obsahuje 60002 souborů, záloha jich může mít nejvýše 5000 - z "
                                            "tohoto záložního souboru nebude nic obnoveno."));
    EXPECT_EQ(tree(data.path()), before);

    // Nor is such an archive made: a print folder with more reports than that fails the backup.
    for (int i = 0; i < 5000; ++i)
        writeFile(data.file(QStringLiteral("PRINT/Sestava%1.frx").arg(i)), "<report/>");
    const backup::BackupOutcome out = backup::WriteBackup(request(true, 8));
    EXPECT_EQ(out.status, backup::BackupOutcome::Status::Failed);
    EXPECT_TRUE(out.error.contains(QStringLiteral("nejvýše"))) << out.error.toStdString();
}

TEST_F(BackupFixture, AnInterruptedReplacementIsUndoneAtTheNextStart) {
    // The state a restore leaves when it is killed after the company file
    // was replaced and before the shared one was: the journal names both.
    const QString staging = backup::StagingFolder(data.path());
    QDir().mkpath(staging + QStringLiteral("new"));
    QDir().mkpath(staging + QStringLiteral("old"));
    const QString global = data.file(QStringLiteral("Global.MDB"));
    const QByteArray oldCompany = fileBytes(company);
    const QByteArray oldGlobal = fileBytes(global);
    ASSERT_TRUE(QFile::copy(company, staging + QStringLiteral("old/0")));
    ASSERT_TRUE(QFile::copy(global, staging + QStringLiteral("old/1")));
    ASSERT_TRUE(QFile::copy(global, staging + QStringLiteral("new/1")));
    writeFile(company, "the new company file");
    writeFile(data.file(QStringLiteral("PRINT/Novy.frx")), "new report");
    writeFile(staging + QStringLiteral("journal"),
              "0\t1\tDEMO.MDB\n1\t1\tGlobal.MDB\n2\t0\tPRINT/Novy.frx\n");

    EXPECT_TRUE(backup::RecoverInterruptedRestore(data.path(), port));
    EXPECT_EQ(fileBytes(company), oldCompany);
    EXPECT_EQ(fileBytes(global), oldGlobal);
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("PRINT/Novy.frx")))) << "it had no predecessor";
    EXPECT_FALSE(QFileInfo::exists(staging));

    // Without a journal nothing was replaced yet (or everything was): leftovers go, files stay.
    QDir().mkpath(staging + QStringLiteral("new"));
    writeFile(staging + QStringLiteral("new/0"), "half extracted");
    EXPECT_FALSE(backup::RecoverInterruptedRestore(data.path(), port));
    EXPECT_EQ(fileBytes(company), oldCompany);
    EXPECT_FALSE(QFileInfo::exists(staging));
}

// A folder of the workstation outside the data folder, with what a staging
// folder holds, so that a restore entering it would find work to do.
struct OutsideFolder {
    OutsideFolder() {
        QDir().mkpath(dir.file(QStringLiteral("new")));
        QDir().mkpath(dir.file(QStringLiteral("old")));
        put(QStringLiteral("journal"), "0\t1\tDEMO.MDB\n");
        put(QStringLiteral("new/0"), "a user's file");
        put(QStringLiteral("old/0"), "another user's file");
        put(QStringLiteral("report.txt"), "the user's report");
        put(QStringLiteral("report.frx"), "the user's own report");
    }
    void put(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every name and every byte below the folder.
    QByteArray checksum() const {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QStringList names;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << it.next();
        names.sort();
        for (const QString& name : names)
            hash.addData(name.toUtf8() + '\0' + fileBytes(name) + '\0');
        return hash.result();
    }
    TempData dir;
};

bool isLink(const QString& path) {
    return QFileInfo(path).isSymLink();
}
bool nameExists(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

TEST_F(BackupFixture, AStagingFolderThatIsNoRealFolderIsPutAsideNeverEntered) {
    const QString archive = writeBackup(true);
    const QString staging = data.file(QStringLiteral("~obnova"));
    const QString aside = data.file(QStringLiteral("~obnova.odlozeno.1"));
    const struct {
        const char* name;
        bool restore; // the restore itself, or the start of the program
        const char* plant;
    } cases[] = {
        {"link to a folder, at the start", false, "link"},
        {"link to a folder, by a restore", true, "link"},
        {"link to nowhere, by a restore", true, "dangling"},
        {"a file, at the start", false, "file"},
    };
    for (const auto& c : cases) {
        OutsideFolder outside;
        const QByteArray before = outside.checksum();
        const QString plant = QString::fromUtf8(c.plant);
        if (plant == QLatin1String("link"))
            ASSERT_TRUE(QFile::link(outside.dir.path(), staging));
        else if (plant == QLatin1String("dangling"))
            ASSERT_TRUE(QFile::link(outside.dir.file(QStringLiteral("gone")), staging));
        else
            writeFile(staging, "not a folder");
        setMarker(company, QStringLiteral("změněno"));
        port.clear();
        if (c.restore)
            EXPECT_TRUE(backup::RestoreArchive(restoreRequest(archive, true, true, true), port))
                << c.name << ": " << port.shown().join('\n').toStdString();
        else
            EXPECT_FALSE(backup::RecoverInterruptedRestore(data.path(), port)) << c.name;

        EXPECT_EQ(outside.checksum(), before) << c.name << ": the outside folder is untouched";
        const QStringList warnings = port.texts(ScriptedPort::Kind::Warning);
        ASSERT_EQ(warnings.size(), 1) << c.name;
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("přejmenována na ") + aside)) << warnings[0].toStdString();
        EXPECT_FALSE(nameExists(staging)) << c.name;
        EXPECT_EQ(isLink(aside), plant != QLatin1String("file")) << c.name << ": put aside as it was";
        EXPECT_EQ(marker(company), c.restore ? QStringLiteral("původní") : QStringLiteral("změněno")) << c.name;
        QFile::remove(aside);
    }
}

TEST_F(BackupFixture, AJournalNamesOnlyWhatARestoreWritesInRealFolders) {
    const QString staging = backup::StagingFolder(data.path());
    const QString print = data.file(QStringLiteral("PRINT"));
    const QByteArray demo = fileBytes(company);
    const struct {
        const char* name;
        const char* journal;
        bool printIsLink;   // PRINT itself leads outside
        bool oldIsLink;     // old/0 leads to the outside report
    } cases[] = {
        {"a link in the data folder, new file", "0\t0\tlnk/report.txt\n", false, false},
        {"a link in the data folder, previous file", "0\t1\tlnk/report.txt\n", false, false},
        {"a report under a print folder that is a link", "0\t0\tPRINT/report.frx\n", true, false},
        {"a previous report under a print folder that is a link", "0\t1\tPRINT/report.frx\n", true, false},
        {"climbing out", "0\t0\tPRINT/../lnk/report.txt\n", false, false},
        {"an absolute path", "0\t0\t%1\n", false, false},
        {"a previous file that is a link outside", "0\t1\tDEMO.MDB\n", false, true},
    };
    for (const auto& c : cases) {
        OutsideFolder outside;
        const QByteArray before = outside.checksum();
        ASSERT_TRUE(QFile::link(outside.dir.path(), data.file(QStringLiteral("lnk"))));
        if (c.printIsLink) {
            ASSERT_TRUE(QFile::rename(print, data.file(QStringLiteral("PRINT.real"))));
            ASSERT_TRUE(QFile::link(outside.dir.path(), print));
        }
        QDir().mkpath(staging + QStringLiteral("new"));
        QDir().mkpath(staging + QStringLiteral("old"));
        if (c.oldIsLink)
            ASSERT_TRUE(QFile::link(outside.dir.file(QStringLiteral("report.txt")), staging + QStringLiteral("old/0")));
        else
            writeFile(staging + QStringLiteral("old/0"), "planted");
        writeFile(staging + QStringLiteral("journal"),
                  QString::fromUtf8(c.journal).arg(outside.dir.file(QStringLiteral("report.txt"))).toUtf8());

        backup::RecoverInterruptedRestore(data.path(), port);
        EXPECT_EQ(outside.checksum(), before) << c.name << ": the outside folder is untouched";
        EXPECT_FALSE(nameExists(staging)) << c.name;
        EXPECT_FALSE(isLink(company)) << c.name;
        EXPECT_EQ(fileBytes(company), demo) << c.name;

        QFile::remove(data.file(QStringLiteral("lnk")));
        if (c.printIsLink) {
            QFile::remove(print);
            ASSERT_TRUE(QFile::rename(data.file(QStringLiteral("PRINT.real")), print));
        }
    }
}

TEST_F(BackupFixture, ABackupPacksNoFileOfTheWorkstationThroughALink) {
    OutsideFolder outside;
    const QString print = data.file(QStringLiteral("PRINT"));
    ASSERT_TRUE(QFile::link(outside.dir.file(QStringLiteral("report.frx")), print + QStringLiteral("/Odkaz.frx")));
    const QString archive = writeBackup(true);
    EXPECT_FALSE(entryNames(archive).contains(QStringLiteral("Odkaz.frx")));
    EXPECT_TRUE(entryNames(archive).contains(QStringLiteral("Nabidka.frx")));

    // The print folder itself leads outside: no backup of the shared data.
    QFile::remove(archive);
    ASSERT_TRUE(QFile::rename(print, data.file(QStringLiteral("PRINT.real"))));
    ASSERT_TRUE(QFile::link(outside.dir.path(), print));
    const backup::BackupOutcome out = backup::WriteBackup(request(true));
    EXPECT_EQ(out.status, backup::BackupOutcome::Status::Failed);
    EXPECT_TRUE(out.error.contains(QStringLiteral("není skutečná složka"))) << out.error.toStdString();
    EXPECT_TRUE(
        QDir(zalohy.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QFile::remove(print);
}

TEST_F(BackupFixture, SoleUseIsRefusedWhileAnotherStationHasTheDataFolderOpen) {
    const struct {
        const char* name;
        OtherStation::Holds holds;
        QString file;
    } cases[] = {
        {"shared database open", OtherStation::Holds::Database, data.file(QStringLiteral("Global.MDB"))},
        {"company open", OtherStation::Holds::Database, company},
        {"program lock held", OtherStation::Holds::Lock, data.file(QStringLiteral("LOCK/~program.lck"))},
    };
    for (const auto& c : cases) {
        OtherStation station(c.holds, c.file);
        ASSERT_TRUE(station.ready()) << c.name;
        port.clear();
        backup::SoleUse sole;
        EXPECT_NE(sole.acquire(data.path(), QStringLiteral("DEMO"), port), backup::SoleUse::Result::Held)
            << c.name;
    }
    backup::SoleUse sole;
    ASSERT_EQ(sole.acquire(data.path(), QStringLiteral("DEMO"), port), backup::SoleUse::Result::Held);
    // Held: nobody can open the databases meanwhile.
    db::Connection c;
    EXPECT_THROW(c.open(company), db::DbError);
}

// Sole use removes a stale program lock: a lock folder planted as a link
// would make that a file elsewhere, so it is refused and nothing is touched.
TEST_F(BackupFixture, SoleUseRefusesALockFolderThatIsALink) {
    TempData elsewhere;
    QFile stale(elsewhere.file(QStringLiteral("~program.lck")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("moje data");
    stale.close();
    QDir(data.file(QStringLiteral("LOCK"))).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere.path().chopped(1), data.file(QStringLiteral("LOCK"))));
    port.clear();
    backup::SoleUse sole;
    EXPECT_EQ(sole.acquire(data.path(), QStringLiteral("DEMO"), port), backup::SoleUse::Result::LockFailed);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: ") + NotPlainFolderText(data.file(QStringLiteral("LOCK")))});
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    EXPECT_EQ(stale.readAll(), QByteArray("moje data"));
    // The databases are free again for whoever comes next.
    db::Connection c;
    EXPECT_NO_THROW(c.open(company));
}

} // namespace
} // namespace orv::test
