#include "app/startup/StartUp.h"
#include "core/Companies.h"
#include "core/IniFile.h"
#include "core/Locks.h"
#include "core/MountCheck.h"
#include "core/TempFolder.h"
#include "core/db/Connection.h"
#include "core/schema/Schema.h"
#include "tests/support/FailingLocks.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <functional>

using namespace orv;
using namespace orv::app;
using test::ScriptedPort;

namespace {

// The data-folder window, answered from a script.
class ScriptedWindows : public StartUpWindows {
public:
    std::optional<DataFolderChoice> chooseDataFolder(const QString& localFolder) override {
        shownWith << localFolder;
        if (answers.empty())
            return std::nullopt;
        const std::optional<DataFolderChoice> a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::optional<DataFolderChoice>> answers;
    QStringList shownWith;
};

// The mount table start-up reads, so that the tests do not depend on where
// the machine keeps its temporary folders.
QString g_mountTable;
QString fakeMountTable() {
    return g_mountTable;
}
const QString kLocalDiskOnly = QStringLiteral("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n");

void writeFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A program folder as a build makes it: templates, built-in reports and notes.
class StartUpFixture : public ::testing::Test {
protected:
    StartUpFixture() : program(port) {
        programFolder = root.path() + QStringLiteral("Program Files/Orvelan/");
        QDir().mkpath(programFolder + QStringLiteral("Res/FRMRES"));
        schema::CreateEmptyDatabase(programFolder + QStringLiteral("Res/0001.res"),
                                    schema::DatabaseKind::Company);
        schema::CreateEmptyDatabase(programFolder + QStringLiteral("Res/0002.res"),
                                    schema::DatabaseKind::Shared);
        schema::CreateEmptyDatabase(programFolder + QStringLiteral("Res/0003.res"),
                                    schema::DatabaseKind::Company);
        db::Connection demo;
        demo.open(programFolder + QStringLiteral("Res/0003.res"));
        demo.execute(QStringLiteral(
            "INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) VALUES (1, 'Název', 'Vzorová firma')"));
        demo.close();
        QFile::remove(programFolder + QStringLiteral("Res/0003.ldb"));
        writeFile(programFolder + QStringLiteral("Res/FRMRES/Nabidka.frx"), "<report/>");
        writeFile(programFolder + QStringLiteral("Res/uvod.rpo"), "poznámka");
        program.session.programFolder = programFolder;
        g_mountTable = kLocalDiskOnly;
        setMountTableReader(fakeMountTable);
    }
    ~StartUpFixture() override { setMountTableReader(nullptr); }

    IniFile ini() const {
        IniFile f;
        f.load(programFolder + QStringLiteral("Vaspo.ini"));
        return f;
    }
    void writeIni(const QString& text) {
        writeFile(programFolder + QStringLiteral("Vaspo.ini"), text.toUtf8());
    }

    test::TempData root;
    QString programFolder;
    ScriptedPort port;
    ScriptedWindows windows;
    Program program;
};

TEST_F(StartUpFixture, FirstStartAsksForTheFolderInstallsAndOpensTheSampleCompany) {
    windows.answers.push_back(DataFolderChoice{true, {}});
    ASSERT_EQ(StartUp(program, windows), Outcome::Done) << port.shown().join('\n').toStdString();
    EXPECT_EQ(windows.shownWith, QStringList{programFolder + QStringLiteral("DATA/")});
    const QString data = programFolder + QStringLiteral("DATA/");
    EXPECT_EQ(program.session.dataFolder, data);
    for (const char* path : {"Global.MDB", "DEMO.MDB", "PRINT/Nabidka.frx", "uvod.rpo", "LOCK"})
        EXPECT_TRUE(QFileInfo::exists(data + QLatin1String(path))) << path;
    EXPECT_TRUE(QFileInfo(programFolder + QStringLiteral("ZALOHY")).isDir());
    EXPECT_TRUE(QFileInfo(program.tempFolder).isDir());
    EXPECT_EQ(program.tempFolder, PrivateTempFolder()) << "the process's own, not a fixed shared one";
    EXPECT_EQ(program.session.companyName, QStringLiteral("DEMO"));
    EXPECT_EQ(program.session.companyDisplayName, QStringLiteral("Vzorová firma"));
    EXPECT_TRUE(program.session.agenda.isOpen());
    EXPECT_FALSE(port.busyVisible());
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join('\n').toStdString();
    EXPECT_EQ(program.backupCounter, 1);

    // Nothing is written before the shut-down.
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("Vaspo.ini")));
    program.backupCounter = 5;
    ShutDown(program);
    const IniFile written = ini();
    EXPECT_EQ(written.value("PATH", "DataPath"), data);
    EXPECT_EQ(written.value("CONFIG", "LastDBName"), QStringLiteral("DEMO"));
    EXPECT_EQ(written.value("CONFIG", "RunPrgFirst"), QStringLiteral("0"));
    EXPECT_EQ(written.value("CONFIG", "RunPrgSetup"), QStringLiteral("0"));
    EXPECT_EQ(
        program.session.global.select(QStringLiteral("SELECT IDZalohy FROM KonfigTab")).at(0, 0).toInt(), 5);
    EXPECT_EQ(port.texts(ScriptedPort::Kind::Busy).last(),
              QStringLiteral("Uložení uživatelského profilu...\npočkejte prosím na dokončení"));
}

TEST_F(StartUpFixture, DataPathWithSpacesAndNoFinalSeparator) {
    const QString data = root.path() + QStringLiteral("sdílená data");
    QDir().mkpath(data);
    writeIni(QStringLiteral("[PATH]\nDataPath=   ") + data +
             QStringLiteral("   \n[CONFIG]\nBuilderMode=1\nRunPrgFirst=1\n"));
    ASSERT_EQ(StartUp(program, windows), Outcome::Done) << port.shown().join('\n').toStdString();
    EXPECT_TRUE(windows.shownWith.isEmpty());
    EXPECT_EQ(program.session.dataFolder, data + QLatin1Char('/'));
    EXPECT_EQ(program.session.printFolder(), data + QStringLiteral("/PRINT/"));
    EXPECT_TRUE(program.config.builderMode);
    ShutDown(program);
    // The key that is only read survives the write.
    EXPECT_EQ(ini().value("CONFIG", "BuilderMode"), QStringLiteral("1"));
    EXPECT_EQ(ini().value("PATH", "DataPath"), data + QLatin1Char('/'));
}

TEST_F(StartUpFixture, CancelledFolderWindowEndsTheProgram) {
    EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("information: Nebyla určena datová složka, program bude ukončen")});
}

TEST_F(StartUpFixture, MissingSharedTemplateAsksForReinstallation) {
    QFile::remove(programFolder + QStringLiteral("Res/0002.res"));
    windows.answers.push_back(DataFolderChoice{true, {}});
    EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("error: Nebyl nalezen zdrojový soubor ") + programFolder +
                          QStringLiteral("Res/0002.res Proveďte reinstalaci programu!")});
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("DATA/Global.MDB")));
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("Vaspo.ini")));
}

TEST_F(StartUpFixture, VanishedDataFolder) {
    const QString gone = root.path() + QStringLiteral("server/data/");
    const QString missingText =
        QStringLiteral("error: Chyba : složka ") + gone +
        QStringLiteral(" již neexistuje!\n\nPokud se jedná o síťovou složku, zkontrolujte její dostupnost.");
    {
        // Yes ends the program.
        writeIni(QStringLiteral("[PATH]\nDataPath=") + gone);
        port.answer(true);
        EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
        ASSERT_EQ(port.shown().size(), 2);
        EXPECT_EQ(port.shown()[0], missingText);
        EXPECT_TRUE(port.shown()[1].startsWith(QStringLiteral("question: Datová složka není dostupná.")));
        EXPECT_TRUE(windows.shownWith.isEmpty());
    }
    {
        // No returns to the data-folder window; a new network folder is used.
        const QString moved = root.path() + QStringLiteral("nová složka");
        QDir().mkpath(moved);
        ScriptedPort port2;
        Program second(port2);
        second.session.programFolder = programFolder;
        ScriptedWindows windows2;
        windows2.answers.push_back(DataFolderChoice{false, moved});
        port2.answer(false);
        ASSERT_EQ(StartUp(second, windows2), Outcome::Done) << port2.shown().join('\n').toStdString();
        EXPECT_EQ(windows2.shownWith.size(), 1);
        EXPECT_EQ(second.session.dataFolder, moved + QLatin1Char('/'));
        EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("/Global.MDB")));
    }
}

TEST_F(StartUpFixture, FailedNoteCopyKeepsRunPrgSetupForTheNextStart) {
    const QString data = root.path() + QStringLiteral("data/");
    QDir().mkpath(data + QStringLiteral("uvod.rpo/blocked")); // a folder where the note file should go
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data +
             QStringLiteral("\n[CONFIG]\nRunPrgSetup=1\nRunPrgFirst=0\n"));
    EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: Nastala chyba při kopírování soubororů v ") +
                                        programFolder + QStringLiteral("RES/*.rpo do ") + data});
    EXPECT_EQ(ini().value("CONFIG", "RunPrgSetup"), QStringLiteral("1"));
}

TEST_F(StartUpFixture, MissingCompanyWithoutCompanyListEndsTheProgram) {
    const QString data = root.path() + QStringLiteral("data/");
    QDir().mkpath(data);
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data +
             QStringLiteral("\n[CONFIG]\nLastDBName=Zrušená\nRunPrgFirst=0\n"));
    int listShown = 0;
    program.showCompanyList = [&] {
        ++listShown;
        return Outcome::Closed;
    };
    EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
    EXPECT_EQ(listShown, 1);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral("information: Nebyla vybrána žádná firma, program bude ukončen.")});
}

// The company list driven by a script: one command run in the window.
class ScriptedCompanyList : public CompanyListViews {
public:
    explicit ScriptedCompanyList(std::function<Outcome(CompanyList&)> command)
        : m_command(std::move(command)) {}
    Outcome exec(CompanyList& list) override {
        rows = list.rows().size();
        return m_command(list);
    }
    std::optional<QString> askText(const QString&, const QString&) override { return std::nullopt; }
    std::optional<DataFolderChoice> chooseDataFolder(const QString&) override { return folderChoice; }
    void showProgramSettings() override {}
    void shutDown() override { ++shutDowns; }

    std::optional<DataFolderChoice> folderChoice;
    size_t rows = 0;
    int shutDowns = 0;

private:
    std::function<Outcome(CompanyList&)> m_command;
};

TEST_F(StartUpFixture, AVanishedLastCompanyIsReplacedByTheOneChosenInTheList) {
    const QString data = root.path() + QStringLiteral("data/");
    QDir().mkpath(data);
    schema::CreateEmptyDatabase(data + QStringLiteral("Global.MDB"), schema::DatabaseKind::Shared);
    schema::CreateEmptyDatabase(data + QStringLiteral("Firma1.MDB"), schema::DatabaseKind::Company);
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data +
             QStringLiteral("\n[CONFIG]\nLastDBName=Zrušená\nRunPrgFirst=0\n"));
    ScriptedCompanyList views([](CompanyList& list) { return list.ok().value_or(Outcome::Closed); });
    program.showCompanyList = [&] { return ShowCompanyList(program.session, views); };

    ASSERT_EQ(StartUp(program, windows), Outcome::Done) << port.shown().join('\n').toStdString();
    EXPECT_EQ(views.rows, 1u);
    EXPECT_EQ(program.session.companyName, QStringLiteral("FIRMA1"));
    EXPECT_TRUE(program.session.agenda.isOpen());
    EXPECT_FALSE(port.busyVisible());
    ShutDown(program);
    EXPECT_EQ(ini().value("CONFIG", "LastDBName"), QStringLiteral("FIRMA1"));
}

TEST_F(StartUpFixture, ARedirectedDataFolderIsUsedFromTheNextStart) {
    windows.answers.push_back(DataFolderChoice{true, {}});
    ASSERT_EQ(StartUp(program, windows), Outcome::Done) << port.shown().join('\n').toStdString();
    const QString moved = root.path() + QStringLiteral("server/sdílená data");
    QDir().mkpath(moved);

    ScriptedCompanyList views(
        [](CompanyList& list) { return list.redirectDataFolder().value_or(Outcome::Closed); });
    views.folderChoice = DataFolderChoice{false, moved};
    port.answer(true);
    // The program then ends without its shut-down, which would write the old folder back.
    EXPECT_EQ(ShowCompanyList(program.session, views), Outcome::ProgramEnds);
    EXPECT_EQ(ini().value("PATH", "DataPath"), moved + QLatin1Char('/'));

    ScriptedPort port2;
    Program second(port2);
    second.session.programFolder = programFolder;
    ScriptedWindows windows2;
    second.showCompanyList = [] { return Outcome::Closed; };
    EXPECT_EQ(StartUp(second, windows2), Outcome::Done)
        << port2.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(second.session.companyName, QStringLiteral("DEMO")) << "the sample company is installed there";
    EXPECT_TRUE(windows2.shownWith.isEmpty()) << "the folder is not asked for again";
    EXPECT_EQ(second.session.dataFolder, moved + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("/Global.MDB")));
}

TEST_F(StartUpFixture, LiveProgramLockRefusesTheStart) {
    const QString data = root.path() + QStringLiteral("data/");
    QDir().mkpath(data + QStringLiteral("LOCK"));
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data);
    test::LockHolder other(data + QStringLiteral("LOCK/~program.lck"));
    ASSERT_TRUE(other.ready());

    EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral(
                  "warning: Na některé stanici v síti nyní probíhá operace, která vyžaduje jedinečný "
                  "přístup (např. zálohování). Počkejte na dokončení a zkuste program znovu spustit.")});

    // A lock left by a workstation that crashed does not stop anybody.
    other.kill();
    ScriptedPort port2;
    Program second(port2);
    second.session.programFolder = programFolder;
    EXPECT_EQ(StartUp(second, windows), Outcome::Done) << port2.shown().join('\n').toStdString();
}

TEST_F(StartUpFixture, TheDataFolderIsSettledBeforeAnyDatabaseOpens) {
    // An interrupted restore is undone there; no connection may see the
    // files before.
    const QString data = root.path() + QStringLiteral("data/");
    QDir().mkpath(data);
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data);
    int settled = 0;
    program.settleDataFolder = [&] {
        ++settled;
        EXPECT_EQ(program.session.dataFolder, data);
        EXPECT_FALSE(program.session.global.isOpen());
        EXPECT_FALSE(program.session.agenda.isOpen());
    };
    EXPECT_EQ(StartUp(program, windows), Outcome::Done) << port.shown().join('\n').toStdString();
    EXPECT_EQ(settled, 1);
}

TEST_F(StartUpFixture, DataFolderWhereLocksStayLocalIsReportedOnce) {
    const QString data = root.path() + QStringLiteral("data/");
    QDir().mkpath(data);
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data);
    QString mountPoint = QFileInfo(root.path()).canonicalFilePath();
    mountPoint.replace(QLatin1Char(' '), QStringLiteral("\\040"));
    g_mountTable = kLocalDiskOnly + QStringLiteral("50 22 0:60 / ") + mountPoint +
                   QStringLiteral(" rw,relatime - cifs //server/data rw,vers=3.0,nobrl,uid=0\n");

    ASSERT_EQ(StartUp(program, windows), Outcome::Done) << port.shown().join('\n').toStdString();
    EXPECT_EQ(
        port.shown(),
        QStringList{QStringLiteral("warning: Datová složka ") + data +
                    QStringLiteral(" leží na síťovém disku (cifs) připojeném s volbou nobrl, se kterou zámky "
                                   "záznamů platí jen na této stanici. Pokud s touto složkou pracuje více "
                                   "stanic, mohou dva uživatelé současně upravit tentýž záznam a změny "
                                   "jednoho z nich se ztratí. Připojte sdílenou složku bez volby nobrl.")});
    EXPECT_TRUE(program.session.agenda.isOpen());
}

TEST_F(StartUpFixture, ProgramLockThatCannotBeTestedRefusesTheStart) {
    const QString data = root.path() + QStringLiteral("data/");
    writeFile(data + QStringLiteral("LOCK/~program.lck"), {});
    writeIni(QStringLiteral("[PATH]\nDataPath=") + data);
    {
        test::FailingLocks failing(test::FailingLocks::Call::Lock, ENOLCK);
        EXPECT_EQ(StartUp(program, windows), Outcome::ProgramEnds);
    }
    EXPECT_EQ(
        port.shown(),
        QStringList{QStringLiteral("error: Nelze ověřit, zda na některé stanici v síti neprobíhá operace, "
                                   "která vyžaduje jedinečný přístup (soubor ") +
                    data +
                    QStringLiteral("LOCK/~program.lck): souborový systém nedovoluje zamykání souborů, "
                                   "zkontrolujte připojení sdílené složky. Program nyní nelze bezpečně "
                                   "spustit; zkontrolujte přístup k datové složce.")});
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("LOCK/~program.lck")));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Global.MDB")))
        << "nothing installed before the lock test";
}

// The lock folder is where stale locks are removed: one planted as a link
// (or something that is no folder) is refused before any lock is tested,
// and nothing behind it is touched.
TEST_F(StartUpFixture, LockFolderThatIsNoPlainFolderRefusesTheStart) {
    const QString data = root.path() + QStringLiteral("data/");
    const QString elsewhere = root.path() + QStringLiteral("doma/");
    const QString lock = data + QStringLiteral("LOCK");
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a link to a folder elsewhere", [&] { ASSERT_TRUE(QFile::link(elsewhere.chopped(1), lock)); }},
        {"a file", [&] { writeFile(lock, "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        // A file that looks like a stale program lock.
        writeFile(elsewhere + QStringLiteral("~program.lck"), "moje data");
        c.plant();
        writeIni(QStringLiteral("[PATH]\nDataPath=") + data);
        ScriptedPort port2;
        Program run(port2);
        run.session.programFolder = programFolder;
        EXPECT_EQ(StartUp(run, windows), Outcome::ProgramEnds);
        EXPECT_EQ(port2.shown(), QStringList{QStringLiteral("error: Složka ") + lock +
                                             QStringLiteral(" není obyčejná složka – data nelze bezpečně použít.")});
        QFile kept(elsewhere + QStringLiteral("~program.lck"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("moje data"));
        EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("Global.MDB"))) << "nothing installed";
    }
}

TEST(CopyFolderContent, CopiesMatchingFilesAndOverwrites) {
    test::TempData d;
    writeFile(d.file("src/a.rpo"), "new");
    writeFile(d.file("src/b.txt"), "b");
    writeFile(d.file("dst/a.rpo"), "old");
    EXPECT_TRUE(CopyFolderContent(d.file("src/*.rpo"), d.file("dst")));
    EXPECT_EQ(test::fileBytes(d.file("dst/a.rpo")), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(d.file("dst/b.txt")));
    EXPECT_TRUE(CopyFolderContent(d.file("src/*.*"), d.file("dst")));
    EXPECT_TRUE(QFileInfo::exists(d.file("dst/b.txt")));
    EXPECT_TRUE(CopyFolderContent(d.file("src/*.frx"), d.file("dst"))); // nothing to copy
    EXPECT_FALSE(CopyFolderContent(d.file("nenÍ/*.*"), d.file("dst")));
}

} // namespace
