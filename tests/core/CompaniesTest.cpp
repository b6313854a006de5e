/*
 * Tests company management on real files: listing company databases, adding one from a template,
 * adding the sample company, deleting, redirecting the data folder, switching companies and
 * maintaining the data folder. CompanyFixture builds a temporary data folder with its shared
 * database, a program folder with templates, and a session wired to user and program settings.
 * Each list test passes ShowCompanyList a command lambda that runs once inside the window, and
 * ScriptedCompanyViews answers its dialogs. ScriptedPort records every message, and any yes/no
 * answer must be queued with port.answer before the command that asks the question. The
 * file-creation and maintenance tests call CreateCompanyFile and MaintainDataFolder directly,
 * without a session.
 */
#include "core/Companies.h"
#include "core/IniFile.h"
#include "core/ProgramSettings.h"
#include "core/UserSettings.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/OtherStation.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <functional>

using namespace orv;
using test::ScriptedPort;
using Kind = ScriptedPort::Kind;

namespace {

// The confirmation phrase the delete dialog expects back. The "phrase in small letters" case shows
// the comparison ignores letter case, and the recorded prompt must end with this exact phrase.
const QString kPhrase = QStringLiteral("CHCI NENÁVRATNĚ SMAZAT FIRMU");

// The list window and its dialogs driven by a script.
class ScriptedCompanyViews : public CompanyListViews {
public:
    // Takes a snapshot of the rows, the current row and the demo button before the command runs,
    // so tests see the list as first shown, not as the command leaves it. With no command set,
    // this behaves as if the user closed the window.
    Outcome exec(CompanyList& list) override {
        shownRows = list.rows();
        shownCurrent = list.currentRow();
        demoVisible = list.demoVisible();
        return onShow ? onShow(list) : Outcome::Closed;
    }
    // Records every title and prompt joined by '|' so a test can compare the exact prompt. It
    // returns the same `typed` value on every call, and nullopt behaves like a cancelled dialog.
    std::optional<QString> askText(const QString& title, const QString& prompt) override {
        asked << title + QLatin1Char('|') + prompt;
        return typed;
    }
    // Ignores its argument and returns `folderChoice`; an empty optional behaves like a cancelled
    // data-folder window.
    std::optional<DataFolderChoice> chooseDataFolder(const QString&) override { return folderChoice; }
    // Counts how often the settings window opens; the tests expect this only after a new company
    // is added.
    void showProgramSettings() override { ++settingsShown; }
    // Counts shutdowns, so the maintenance test can check the shutdown happened before the
    // databases were closed.
    void shutDown() override { ++shutDowns; }

    std::function<Outcome(CompanyList&)> onShow;
    std::optional<QString> typed;
    std::optional<DataFolderChoice> folderChoice;
    std::vector<CompanyRow> shownRows;
    // Stays -1 until exec has run at least once.
    int shownCurrent = -1;
    bool demoVisible = true;
    QStringList asked;
    int settingsShown = 0;
    int shutDowns = 0;
};

// A data folder with its shared database, a program folder with both
// company templates, and a session on them.
class CompanyFixture : public ::testing::Test {
protected:
    // Members are built in declaration order, so `port` already exists when `session(port)` runs.
    // The folders are set before the lock folder is created. The shared database is opened, then
    // user and program settings are installed, and the host becomes the session's program
    // settings.
    CompanyFixture() : session(port) {
        // The Res folder must exist before the templates can be created inside it.
        QDir().mkpath(program.path() + QStringLiteral("Res"));
        program.createCompany(QStringLiteral("Res/0001.res"));
        program.createCompany(QStringLiteral("Res/0003.res"));
        session.programFolder = program.path();
        session.dataFolder = data.path();
        QDir().mkpath(session.lockFolder());
        session.global.open(data.createShared());
        userSettings = InstallUserSettings(session);
        host = InstallProgramSettings(session, userSettings);
        session.programSettings = host;
        // Captures each title label, so tests can check which display name reached the window.
        host->setCompanyLabel = [this](const QString& name) { label = name; };
    }

    // A company file with its display name (none: no Nastaveni row).
    QString addCompany(const QString& file, const std::optional<QString>& name) {
        const QString path = data.createCompany(file);
        // With a name, writes a Nastaveni row under key 1; the listing test reads it back as the
        // row's display name.
        if (name) {
            db::Connection c;
            c.open(path);
            c.execute(QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (1, :H, 'x')"),
                      {{QStringLiteral("H"), *name}});
        }
        return path;
    }

    // `company` is the upper-case base name, for example FIRMA1 for Firma1.MDB. An ASSERT inside a
    // helper returns only from the helper, so a failed open prints every message shown, but the
    // test keeps running.
    void open(const QString& company) {
        session.companyName = company;
        ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done)
            << port.shown().join(QLatin1Char('\n')).toStdString();
        // Hides the busy indicator left by opening, so later busyVisible checks reflect only the
        // command under test.
        port.hideBusy();
    }

    // The list built and shown once, with `command` run in the window.
    Outcome runList(std::function<Outcome(CompanyList&)> command) {
        // Replaces the previous command on every call, so no earlier lambda and its captures run
        // again.
        views.onShow = std::move(command);
        return ShowCompanyList(session, views);
    }

    // Used to show that a refused add left only the existing company file.
    QStringList filesInData() const { return CompanyFilesIn(data.path()); }

    ScriptedPort port;
    test::TempData data;
    test::TempData program;
    Session session;
    std::shared_ptr<UserSettings> userSettings;
    std::shared_ptr<ProgramSettingsHost> host;
    ScriptedCompanyViews views;
    // The last display name passed to setCompanyLabel.
    QString label;
};

// Rows are expected sorted by display name, with the empty name first. File names are shown
// upper-cased. The open company shows session.companyDisplayName instead of its stored name, and
// files that are not company databases are left out.
TEST_F(CompanyFixture, ListsCompaniesByDisplayNameAndLeavesOutWhatIsNoCompany) {
    addCompany(QStringLiteral("DEMO.MDB"), QStringLiteral("DEMO - fiktivní firma"));
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("Alfa s.r.o."));
    addCompany(QStringLiteral("zeta.mdb"), std::nullopt); // no name row: listed with an empty name
    // Not company databases: garbage, and a database of another program.
    QFile garbage(data.file(QStringLiteral("Pokus.MDB")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' is not a SQLite file at all.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    {
        db::Connection other;
        // A valid SQLite database, but without the company tables, so it must not be listed
        // either.
        other.open(data.file(QStringLiteral("Cizi.MDB")), db::Connection::OpenMode::Create);
        other.execute(QStringLiteral("CREATE TABLE Neco (ID INTEGER)"));
    }
    open(QStringLiteral("FIRMA1"));
    session.companyDisplayName = QStringLiteral("Alfa s.r.o. (v titulku)");

    // With no command the window just closes. Only the snapshot taken in exec is checked.
    EXPECT_EQ(runList({}), Outcome::Closed);
    std::vector<std::pair<QString, QString>> rows;
    for (const CompanyRow& r : views.shownRows) {
        rows.emplace_back(r.nazev, r.soubor);
        EXPECT_FALSE(r.nova);
    }
    const std::vector<std::pair<QString, QString>> expected = {
        {QString(), QStringLiteral("ZETA.MDB")},
        {QStringLiteral("Alfa s.r.o. (v titulku)"), QStringLiteral("FIRMA1.MDB")},
        {QStringLiteral("DEMO - fiktivní firma"), QStringLiteral("DEMO.MDB")},
    };
    EXPECT_EQ(rows, expected);
    // In the sorted order ZETA, FIRMA1, DEMO, the open FIRMA1 sits at index 1.
    EXPECT_EQ(views.shownCurrent, 1) << "positioned on the open company";
    // The demo button is hidden while DEMO.MDB exists.
    EXPECT_FALSE(views.demoVisible);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(port.busyVisible());
    // Reading the display names must not leave the session's import connection open.
    EXPECT_FALSE(session.import.isOpen());

    // Without a DEMO.MDB the button is there.
    QFile::remove(data.file(QStringLiteral("DEMO.MDB")));
    runList({});
    EXPECT_TRUE(views.demoVisible);
}

// Firma1, firma2 and Firma4 are taken, and firma2 counts despite its letter case. The first free
// number is therefore 3, and the new file is named Firma3.MDB while the session name is FIRMA3.
// The queued Yes answers the single confirmation question.
TEST_F(CompanyFixture, ANewCompanyTakesTheFirstFreeNumberAndOpensWithItsOfferSeries) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("Jedna"));
    addCompany(QStringLiteral("firma2.mdb"), QStringLiteral("Dvě")); // taken in any letter case
    addCompany(QStringLiteral("Firma4.MDB"), QStringLiteral("Čtyři"));
    open(QStringLiteral("FIRMA1"));
    port.answer(true);

    // add() returns nullopt when it is refused (see the refusal test), so value_or maps that case
    // to Closed.
    EXPECT_EQ(runList([](CompanyList& list) { return list.add().value_or(Outcome::Closed); }),
              Outcome::Chosen);
    EXPECT_EQ(session.companyName, QStringLiteral("FIRMA3"));
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("Firma3.MDB"))));
    EXPECT_TRUE(session.agenda.isOpen());
    EXPECT_EQ(QFileInfo(session.agenda.file()).fileName(), QStringLiteral("Firma3.MDB"));
    const db::ResultSet series =
        session.agenda.select(QStringLiteral("SELECT PrefixOzn, Cislo, PocetMist, ModulOzn FROM CisRady"));
    // A new company starts with exactly one offer series: prefix NB, number 1, five places.
    ASSERT_EQ(series.rowCount, 1);
    EXPECT_EQ(series.at(0, 0).toString(), QStringLiteral("NB"));
    EXPECT_EQ(series.at(0, 1).toInt(), 1);
    EXPECT_EQ(series.at(0, 2).toInt(), 5);
    EXPECT_EQ(series.at(0, 3).toString(), QStringLiteral("NB"));
    EXPECT_EQ(ReadOfferSeries(session.agenda).places, 5);
    // A new company gets the placeholder display name, which also reaches the title label. Its
    // settings window opens once.
    EXPECT_EQ(ReadCompanyDisplayName(session.agenda), QStringLiteral("<bez názvu>"));
    EXPECT_EQ(label, QStringLiteral("<bez názvu>"));
    EXPECT_EQ(views.settingsShown, 1);
    EXPECT_EQ(port.texts(Kind::Question),
              QStringList{QStringLiteral("Tato funkce přidá novou firmu. Chcete pokračovat ?")});
    EXPECT_FALSE(port.busyVisible());

    // The VAT rates in force are stored with the company, so its settings show them.
    const db::ResultSet rates = session.agenda.select(QStringLiteral(
        "SELECT IDHodnoty, Popis, Hodnota FROM Nastaveni WHERE IDHodnoty IN (13, 14) ORDER BY IDHodnoty"));
    ASSERT_EQ(rates.rowCount, 2);
    EXPECT_EQ(rates.at(0, 1).toString(), QStringLiteral("Základní sazba DPH"));
    EXPECT_EQ(rates.at(0, 2).toString(), QStringLiteral("21"));
    EXPECT_EQ(rates.at(1, 1).toString(), QStringLiteral("Snížená sazba DPH"));
    EXPECT_EQ(rates.at(1, 2).toString(), QStringLiteral("12"));
    // Loading the program settings reads keys 13 and 14 back as 21 and 12.
    ASSERT_EQ(LoadProgramSettings(*host), Outcome::Done);
    EXPECT_EQ(host->values().basicVatRate, 21.0);
    EXPECT_EQ(host->values().reducedVatRate, 12.0);

    // Initialising again (a template that already has them) adds nothing.
    InitialiseNewCompany(session.agenda);
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT ID FROM CisRady")).rowCount, 1);
    for (int key : {1, 13, 14})
        EXPECT_EQ(
            session.agenda
                .select(QStringLiteral("SELECT ID FROM Nastaveni WHERE IDHodnoty = ") + QString::number(key))
                .rowCount,
            1)
            << key;
}

// Each case adds another company and opens it from the list. A stored reduced rate is kept, a
// missing one falls back to 15, and the basic rate is always 21.
TEST_F(CompanyFixture, ExistingCompaniesKeepTheirVatRates) {
    struct Case {
        const char* file;
        const char* reduced; // stored key 14; nullptr: none stored
        double expected;
    };
    // A company that never stored its rates goes on with the defaults it always had.
    const Case cases[] = {{"Stara.MDB", "15", 15.0}, {"Bez.MDB", nullptr, 15.0}, {"Jina.MDB", "10", 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = addCompany(QLatin1String(c.file), QStringLiteral("Firma"));
        if (c.reduced) {
            db::Connection write;
            write.open(path);
            write.execute(
                QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (14, :H, 'x')"),
                {{QStringLiteral("H"), QLatin1String(c.reduced)}});
        }
        // For example, "Stara.MDB" loses ".MDB" to give "Stara", and then "STARA", which is the
        // session name the list opens.
        const QString name = QString::fromLatin1(c.file).chopped(4).toUpper();
        // Scans every row because the list grows with each case, and selects the row whose
        // upper-case file name matches; ok() then opens it.
        EXPECT_EQ(runList([&name](CompanyList& list) {
                      for (int r = 0; r < static_cast<int>(list.rows().size()); ++r)
                          if (list.rows()[static_cast<std::size_t>(r)].soubor ==
                              name + QStringLiteral(".MDB"))
                              list.setCurrentRow(r);
                      return list.ok().value_or(Outcome::Closed);
                  }),
                  Outcome::Chosen);
        ASSERT_EQ(session.companyName, name);
        EXPECT_EQ(host->values().reducedVatRate, c.expected);
        EXPECT_EQ(host->values().basicVatRate, 21.0);
        // The count of rows for keys 13 and 14 stays at what the case wrote (1 or 0), proving that
        // opening writes no rates.
        EXPECT_EQ(
            session.agenda.select(QStringLiteral("SELECT ID FROM Nastaveni WHERE IDHodnoty IN (13, 14)"))
                .rowCount,
            c.reduced ? 1 : 0)
            << "nothing is written into an existing company";
        // An existing company never opens the settings window.
        EXPECT_EQ(views.settingsShown, 0);
    }
}

TEST_F(CompanyFixture, AddingIsRefusedWithoutRightsAnswerOrTemplate) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("Jedna"));
    open(QStringLiteral("FIRMA1"));
    struct Case {
        const char* name;
        AccessLevel level;
        bool answer;
        bool removeTemplate;
        QStringList messages;
    } cases[] = {
        {"read only",
         AccessLevel::ReadOnly,
         true,
         false,
         {QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.")}},
        {"answered No",
         AccessLevel::FullAccess,
         false,
         false,
         {QStringLiteral("question: Tato funkce přidá novou firmu. Chcete pokračovat ?")}},
        {"no template",
         AccessLevel::FullAccess,
         true,
         true,
         {QStringLiteral("question: Tato funkce přidá novou firmu. Chcete pokračovat ?"),
          QStringLiteral("error: Nebyl nalezen zdrojový soubor ") + program.path() +
              QStringLiteral("Res/0001.res Proveďte reinstalaci programu!")}},
    };
    // The cases run in order, and the removed template stays removed, so "no template" must remain
    // the last case.
    for (const Case& c : cases) {
        port.clear();
        // The user's access levels are indexed by module. The level for the company list decides
        // whether the command is refused.
        session.currentUser.levels[static_cast<int>(Module::CompanyList)] = c.level;
        if (c.removeTemplate)
            QFile::remove(program.file(QStringLiteral("Res/0001.res")));
        // A read-only user is refused before any question, so an answer is queued only for full
        // access.
        if (c.level == AccessLevel::FullAccess)
            port.answer(c.answer);
        // Starts as a non-null value, so the nullopt check proves add() really returned nullopt.
        std::optional<Outcome> added = Outcome::Refused;
        EXPECT_EQ(runList([&](CompanyList& list) {
                      added = list.add();
                      return Outcome::Closed;
                  }),
                  Outcome::Closed);
        EXPECT_EQ(added, std::nullopt) << c.name;
        EXPECT_EQ(filesInData(), QStringList{QStringLiteral("Firma1.MDB")}) << c.name;
        QStringList shown = port.shown();
        // The messages must match exactly, with their kind prefix, and in order; a missing
        // template is reported only after the question is answered Yes.
        EXPECT_EQ(shown, c.messages) << c.name;
        EXPECT_FALSE(port.busyVisible()) << c.name;
    }
}

// addDemo creates DEMO.MDB without any message. Later, an unreadable demo.mdb is not listed, so
// the button shows, but the file must not be replaced.
TEST_F(CompanyFixture, TheSampleCompanyIsAddedOnceAndNeverOverwritesAFile) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("Jedna"));
    open(QStringLiteral("FIRMA1"));
    runList([](CompanyList& list) {
        list.addDemo();
        return Outcome::Closed;
    });
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("DEMO.MDB"))));
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();

    // A demo.mdb that is not listed (not readable) stays as it is.
    QFile::remove(data.file(QStringLiteral("DEMO.MDB")));
    QFile bad(data.file(QStringLiteral("demo.mdb")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    bool visible = false;
    runList([&](CompanyList& list) {
        visible = list.demoVisible();
        list.addDemo();
        return Outcome::Closed;
    });
    EXPECT_TRUE(visible);
    EXPECT_EQ(test::fileBytes(data.file(QStringLiteral("demo.mdb"))), QByteArray("not a database"));
    // Refusing to overwrite the file reports exactly one error.
    EXPECT_EQ(port.texts(Kind::Error).size(), 1);
}

TEST_F(CompanyFixture, DeletingAsksForThePhraseAndSparesTheOpenCompany) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("A otevřená"));
    addCompany(QStringLiteral("Firma2.MDB"), QStringLiteral("B mazaná"));
    open(QStringLiteral("FIRMA1"));
    const QString question = QStringLiteral(
        "question: Tato funkce nenávratně smaže vybranou firmu z disku! Před smazáním proto doporučujeme "
        "zálohu "
        "dat: stiskněte NE, otevřete firmu (kterou chcete smazat) a zvolte Ostatní/Zálohování/Vytvoření "
        "zálohy.\n\nOpravdu chcete pokračovat ?");
    // Only the last case deletes Firma2, so it must stay last. The open company, Firma1, must
    // survive every case.
    struct Case {
        const char* name;
        int row; // 0 the open company, 1 the other one
        AccessLevel level;
        bool answer;
        std::optional<QString> typed;
        bool deleted;
        QStringList messages;
    } cases[] = {
        {"no full access",
         1,
         AccessLevel::NoDelete,
         true,
         kPhrase,
         false,
         {QStringLiteral("information: Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.")}},
        {"open company",
         0,
         AccessLevel::FullAccess,
         true,
         kPhrase,
         false,
         {QStringLiteral("information: Aktivní firmu nelze mazat.")}},
        {"answered No", 1, AccessLevel::FullAccess, false, kPhrase, false, {question}},
        {"cancelled", 1, AccessLevel::FullAccess, true, std::nullopt, false, {question}},
        {"empty", 1, AccessLevel::FullAccess, true, QString(), false, {question}},
        {"wrong phrase",
         1,
         AccessLevel::FullAccess,
         true,
         QStringLiteral("CHCI SMAZAT FIRMU"),
         false,
         {question, QStringLiteral("warning: Kontrolní řetězec nebyl správně zadán, firma nebude smazána.")}},
        {"phrase in small letters",
         1,
         AccessLevel::FullAccess,
         true,
         QStringLiteral("chci nenávratně smazat firmu"),
         true,
         {question}},
    };
    for (const Case& c : cases) {
        port.clear();
        views.asked.clear();
        session.currentUser.levels[static_cast<int>(Module::CompanyList)] = c.level;
        // The question is asked only with full access and a company other than the open one; the
        // other cases are refused before asking.
        if (c.level == AccessLevel::FullAccess && c.row == 1)
            port.answer(c.answer);
        // nullopt behaves like a cancelled phrase dialog, and an empty string like a confirmed but
        // blank entry; neither deletes.
        views.typed = c.typed;
        std::vector<CompanyRow> after;
        runList([&](CompanyList& list) {
            list.setCurrentRow(c.row);
            list.remove();
            after = list.rows();
            return Outcome::Closed;
        });
        EXPECT_EQ(port.shown(), c.messages) << c.name;
        EXPECT_EQ(QFile::exists(data.file(QStringLiteral("Firma2.MDB"))), !c.deleted) << c.name;
        // The rows read after remove() show whether the list was refreshed: one row after a
        // deletion, two otherwise.
        EXPECT_EQ(after.size(), c.deleted ? 1u : 2u) << c.name;
        EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("Firma1.MDB")))) << c.name;
        // The phrase prompt is checked only in cases that reached it with a value typed.
        if (c.typed && c.answer && c.row == 1 && c.level == AccessLevel::FullAccess) {
            EXPECT_EQ(views.asked,
                      QStringList{QStringLiteral("Potvrzení|Pokud chcete opravdu smazat vybranou "
                                                 "firmu, napište do políčka tento kontrolní "
                                                 "řetězec:\n\n") +
                                  kPhrase})
                << c.name;
        }
    }
}

// A second process holds Firma2.MDB open. Deleting it must fail with one error and leave its bytes
// unchanged, then succeed once that process is killed.
TEST_F(CompanyFixture, ACompanyOpenOnAnotherStationIsNotDeleted) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("A"));
    const QString other = addCompany(QStringLiteral("Firma2.MDB"), QStringLiteral("B"));
    open(QStringLiteral("FIRMA1"));
    test::OtherStation station(test::OtherStation::Holds::Database, other);
    ASSERT_TRUE(station.ready());
    const QByteArray before = test::fileBytes(other);
    // The same correct phrase is typed for both attempts; each attempt needs its own queued Yes.
    views.typed = kPhrase;

    // Selects row 1, Firma2, because Firma1 is open and would be refused.
    const auto removeSecond = [](CompanyList& list) {
        list.setCurrentRow(1);
        list.remove();
        return Outcome::Closed;
    };
    port.answer(true);
    runList(removeSecond);
    EXPECT_EQ(port.texts(Kind::Error),
              QStringList{QStringLiteral(
                  "Firmu se nepodařilo smazat, je pravděpodobně používána jiným uživatelem.")});
    EXPECT_EQ(test::fileBytes(other), before);

    // Once that station has ended, the company goes.
    station.kill();
    port.clear();
    port.answer(true);
    runList(removeSecond);
    EXPECT_TRUE(port.texts(Kind::Error).isEmpty());
    EXPECT_FALSE(QFile::exists(other));
}

// The new data folder is written to Vaspo.ini in the program folder, and the program is expected
// to end instead of reopening anything.
TEST_F(CompanyFixture, RedirectingWritesTheNewFolderAndEndsTheProgram) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("A"));
    open(QStringLiteral("FIRMA1"));
    test::TempData elsewhere;
    const QString ini = program.file(QStringLiteral("Vaspo.ini"));
    // The window stays open (2 when the user then closes it) unless the command ends it.
    const auto redirect = [](CompanyList& list) {
        return list.redirectDataFolder().value_or(Outcome::Closed);
    };

    // Answered No, or the data-folder window cancelled: nothing changes.
    for (bool answer : {false, true}) {
        port.answer(answer);
        views.folderChoice.reset();
        EXPECT_EQ(runList(redirect), Outcome::Closed);
        EXPECT_FALSE(QFile::exists(ini));
    }

    port.clear();
    port.answer(true);
    // The path has leading spaces and no trailing slash, yet the stored DataPath must equal
    // elsewhere.path(). So the value is trimmed and the trailing separator restored.
    views.folderChoice = DataFolderChoice{false, QStringLiteral("  ") + elsewhere.path().chopped(1)};
    EXPECT_EQ(runList(redirect), Outcome::ProgramEnds);
    IniFile written;
    ASSERT_TRUE(written.load(ini));
    EXPECT_EQ(written.value(QStringLiteral("PATH"), QStringLiteral("DataPath")), elsewhere.path());
    EXPECT_EQ(
        port.texts(Kind::Information),
        QStringList{QStringLiteral(
            "Datová složka bude přesměrována až po opětovném spuštění.\n\nProgram se proto nyní ukončí.")});
    EXPECT_EQ(session.companyName, QStringLiteral("FIRMA1")) << "nothing else opened";

    // The local folder that cannot be created.
    QFile blocker(program.file(QStringLiteral("DATA")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    port.clear();
    port.answer(true);
    // `true` selects the local folder under the program folder, so no path is given.
    views.folderChoice = DataFolderChoice{true, {}};
    EXPECT_EQ(runList(redirect), Outcome::Closed);
    EXPECT_EQ(port.texts(Kind::Error), QStringList{QStringLiteral("Chyba : nelze vytvořit adresář ") +
                                                   program.path() + QStringLiteral("DATA/")});
    // After the failure the ini still holds the previous redirection.
    ASSERT_TRUE(written.load(ini));
    EXPECT_EQ(written.value(QStringLiteral("PATH"), QStringLiteral("DataPath")), elsewhere.path());
}

// Without access the window is never shown, and the command never runs.
TEST_F(CompanyFixture, TheListIsRefusedWithoutAccess) {
    session.currentUser.levels[static_cast<int>(Module::CompanyList)] = AccessLevel::NoAccess;
    bool shown = false;
    EXPECT_EQ(runList([&](CompanyList&) {
                  shown = true;
                  return Outcome::Chosen;
              }),
              Outcome::Refused);
    EXPECT_FALSE(shown);
}

// What a company switch leaves of the old company: nothing that a subsystem
// registered to drop, and the profile's settings where they belong.
struct RowsOfTheCompany {
    // Keeps a reference to the session.
    explicit RowsOfTheCompany(Session& s) : session(s) {}
    // The switch test sets rows to 12 and expects this hook to have set it to -1.
    void companyClosing() { rows = -1; }
    Session& session;
    int rows = 0;
};

// Switching to Firma2 must run the registered hooks while Firma1 is still the open agenda. The
// title must show the new company's name, and no settings window opens.
TEST_F(CompanyFixture, SwitchingCompaniesLetsTheSubsystemsDropTheOldOne) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("A"));
    addCompany(QStringLiteral("Firma2.MDB"), QStringLiteral("B"));
    open(QStringLiteral("FIRMA1"));
    // subsystemState returns the session's own instance of the type, so the value set here is the
    // one checked after the switch.
    session.subsystemState<RowsOfTheCompany>().rows = 12;
    QString closedWhileOpen;
    session.companyClosing.push_back(
        [this, &closedWhileOpen] { closedWhileOpen = QFileInfo(session.agenda.file()).fileName(); });

    EXPECT_EQ(runList([](CompanyList& list) {
                  list.setCurrentRow(1);
                  return list.ok().value_or(Outcome::Closed);
              }),
              Outcome::Chosen);
    EXPECT_EQ(session.companyName, QStringLiteral("FIRMA2"));
    EXPECT_EQ(session.subsystemState<RowsOfTheCompany>().rows, -1);
    EXPECT_EQ(closedWhileOpen, QStringLiteral("Firma1.MDB")) << "the old company is still open for its hooks";
    EXPECT_EQ(label, QStringLiteral("B"));
    EXPECT_EQ(views.settingsShown, 0);
}

// If the chosen company cannot be opened, the result is ProgramEnds. The last error names the
// failure, and the busy indicator is hidden again.
TEST_F(CompanyFixture, AFailedOpeningEndsTheProgram) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("A"));
    addCompany(QStringLiteral("Firma2.MDB"), QStringLiteral("B"));
    open(QStringLiteral("FIRMA1"));
    // A company of a newer program version cannot be opened by this one.
    {
        db::Connection c;
        c.open(data.file(QStringLiteral("Firma2.MDB")));
        // Per the comment above, a Verze row with VerID 99 marks a company of a newer program
        // version.
        c.execute(QStringLiteral("UPDATE Verze SET VerID = 99"));
    }
    EXPECT_EQ(runList([](CompanyList& list) {
                  list.setCurrentRow(1);
                  return list.ok().value_or(Outcome::Closed);
              }),
              Outcome::ProgramEnds);
    ASSERT_FALSE(port.texts(Kind::Error).isEmpty());
    EXPECT_EQ(port.texts(Kind::Error).last(),
              QStringLiteral("Při otevření firmy došlo k chybě, program bude ukončen."));
    EXPECT_FALSE(port.busyVisible());
}

// Read-only is refused with one information message and no question. No leaves everything open.
// Yes shuts down once, closes both databases, and shows a report that lists Firma1.MDB.
TEST_F(CompanyFixture, MaintenanceFromTheListShutsDownFirstAndEndsTheProgram) {
    addCompany(QStringLiteral("Firma1.MDB"), QStringLiteral("A"));
    open(QStringLiteral("FIRMA1"));
    const auto maintain = [](CompanyList& list) { return list.maintain().value_or(Outcome::Closed); };

    session.currentUser.levels[static_cast<int>(Module::CompanyList)] = AccessLevel::ReadOnly;
    EXPECT_EQ(runList(maintain), Outcome::Closed);
    EXPECT_TRUE(port.texts(Kind::Question).isEmpty()) << "refused before asking";
    EXPECT_EQ(port.texts(Kind::Information).size(), 1);
    session.currentUser.levels[static_cast<int>(Module::CompanyList)] = AccessLevel::FullAccess;

    port.clear();
    port.answer(false);
    EXPECT_EQ(runList(maintain), Outcome::Closed);
    EXPECT_EQ(views.shutDowns, 0);
    EXPECT_TRUE(session.agenda.isOpen());

    port.clear();
    port.answer(true);
    EXPECT_EQ(runList(maintain), Outcome::ProgramEnds);
    EXPECT_EQ(views.shutDowns, 1) << "the profile is saved before the databases are taken";
    EXPECT_FALSE(session.agenda.isOpen());
    EXPECT_FALSE(session.global.isOpen());
    ASSERT_EQ(port.texts(Kind::InformationWindow).size(), 1);
    EXPECT_TRUE(port.texts(Kind::InformationWindow)[0].contains(QStringLiteral("Firma1.MDB: v pořádku")))
        << port.texts(Kind::InformationWindow)[0].toStdString();
    EXPECT_FALSE(port.busyVisible());
}

// --- creating files --------------------------------------------------------

TEST(CompanyFiles, TwoStationsAddingAtOnceNeverShareOrOverwriteAFile) {
    test::TempData data;
    test::TempData program;
    const QString source = program.createCompany(QStringLiteral("0001.res"));
    const QByteArray templateBytes = test::fileBytes(source);
    constexpr int kEach = 15;

    QProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--add-companies"), data.path(), source, QString::number(kEach)});
    // The wait times are in milliseconds; a start that takes longer than ten seconds fails the
    // test.
    ASSERT_TRUE(other.waitForStarted(10000));
    QStringList mine;
    for (int i = 0; i < kEach; ++i) {
        const std::optional<QString> created = CreateCompanyFile(data.path(), source);
        ASSERT_TRUE(created);
        mine << QFileInfo(*created).fileName();
    }
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    const QStringList theirs =
        QString::fromUtf8(other.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(theirs.size(), kEach);

    // Building a set from this process's names proves they were distinct among themselves; the
    // intersection check then covers the names shared with the other process.
    const QSet<QString> a(mine.begin(), mine.end()), b(theirs.begin(), theirs.end());
    EXPECT_EQ(a.size(), kEach);
    EXPECT_FALSE(a.intersects(b)) << "both stations claim one file";
    const QStringList onDisk = CompanyFilesIn(data.path());
    EXPECT_EQ(onDisk.size(), 2 * kEach);
    for (const QString& name : onDisk)
        EXPECT_EQ(test::fileBytes(data.file(name)), templateBytes) << name.toStdString();
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).isEmpty());
}

// With FIRMA1 to FIRMA10000 all present, the test expects that no number is free.
TEST(CompanyFiles, AllNumbersTakenCreatesNothing) {
    test::TempData data;
    test::TempData program;
    const QString source = program.createCompany(QStringLiteral("0001.res"));
    for (int n = 1; n <= 10000; ++n) {
        QFile f(data.file(QStringLiteral("FIRMA%1.mdb").arg(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Starts as true, so the later check proves the call set it to false. That false reports no
    // free number rather than a failed copy.
    bool copyFailed = true;
    EXPECT_FALSE(CreateCompanyFile(data.path(), source, &copyFailed));
    EXPECT_FALSE(copyFailed);
    // The existing FIRMA1.mdb stays empty, so nothing was written over it.
    EXPECT_EQ(test::fileBytes(data.file(QStringLiteral("FIRMA1.mdb"))), QByteArray());
}

// --- maintenance -------------------------------------------------------------

class MaintenanceFixture : public ::testing::Test {
protected:
    // Inserts 3000 rows, each with a 200-character note, in one transaction with a single commit.
    // It then keeps only IDs up to 100, leaving mostly free pages, so compacting should shrink the
    // file to less than half.
    MaintenanceFixture() {
        QDir().mkpath(data.path() + QStringLiteral("LOCK"));
        data.createShared();
        firma = data.createCompany(QStringLiteral("Firma1.MDB"));
        db::Connection c;
        c.open(firma);
        db::Transaction tx(c);
        for (int i = 0; i < 3000; ++i)
            c.execute(QStringLiteral("INSERT INTO Adresar (Nazev, Poznamka) VALUES (:N, :P)"),
                      {{QStringLiteral("N"), QStringLiteral("Firma %1").arg(i)},
                       {QStringLiteral("P"), QString(200, QLatin1Char('x'))}});
        tx.commit();
        c.execute(QStringLiteral("DELETE FROM Adresar WHERE ID > 100"));
    }

    // An index whose order no longer matches its rows: re-indexing would
    // hide that the file was damaged.
    QString damagedCompany() {
        const QString file = data.createCompany(QStringLiteral("Poskozena.MDB"));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        // The index is built in ascending order, then its stored definition is rewritten to DESC
        // through writable_schema. The stored order no longer matches the definition, which an
        // integrity check reports. This is done through the SQLite C API directly.
        const char* sql = "CREATE TABLE Pokus (a TEXT); CREATE INDEX PokusA ON Pokus (a);"
                          "INSERT INTO Pokus VALUES ('b'), ('a'), ('c'), ('d');"
                          "PRAGMA writable_schema = ON;"
                          "UPDATE sqlite_master SET sql = 'CREATE INDEX PokusA ON Pokus (a DESC)' "
                          "WHERE name = 'PokusA';";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return file;
    }

    test::TempData data;
    QString firma;
};

// The progress callback receives a zero-based index, the file count and the file path. The shared
// Global.MDB is processed first, then Firma1.MDB, with one report line each.
TEST_F(MaintenanceFixture, SoundFilesAreCompactedAndKeepTheirRows) {
    const qint64 before = QFileInfo(firma).size();
    QStringList progress;
    const MaintenanceReport report = MaintainDataFolder(data.path(), [&](int i, int n, const QString& file) {
        progress << QStringLiteral("%1/%2 %3").arg(i + 1).arg(n).arg(QFileInfo(file).fileName());
    });
    EXPECT_EQ(report.status, MaintenanceReport::Status::Sound)
        << report.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(progress, (QStringList{QStringLiteral("1/2 Global.MDB"), QStringLiteral("2/2 Firma1.MDB")}));
    ASSERT_EQ(report.lines.size(), 2);
    EXPECT_TRUE(
        report.lines[1].startsWith(QStringLiteral("Firma1.MDB: v pořádku, přeindexováno a zhuštěno (")));
    // Compacting reclaims the pages freed by the fixture's delete, while the 100 remaining rows
    // survive.
    EXPECT_LT(QFileInfo(firma).size(), before / 2);
    db::Connection c;
    c.open(firma);
    EXPECT_EQ(c.select(QStringLiteral("SELECT COUNT(*) FROM Adresar")).at(0, 0).toInt(), 100);
    EXPECT_TRUE(c.integrityProblem().isEmpty());
    // The program lock file must be gone once maintenance has finished.
    EXPECT_FALSE(QFile::exists(data.file(QStringLiteral("LOCK/~program.lck"))));
}

// Both the damaged database and the non-database file must keep their exact bytes and be named in
// a failing line. The sound Firma1.MDB is still compacted.
TEST_F(MaintenanceFixture, AFileThatFailsTheCheckIsNamedAndLeftUntouched) {
    const QString damaged = damagedCompany();
    const QString notADatabase = data.file(QStringLiteral("Smeti.MDB"));
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    const QByteArray damagedBytes = test::fileBytes(damaged), garbageBytes = test::fileBytes(notADatabase);
    const qint64 firmaBefore = QFileInfo(firma).size();

    const MaintenanceReport report = MaintainDataFolder(data.path());
    EXPECT_EQ(report.status, MaintenanceReport::Status::Problems);
    EXPECT_EQ(test::fileBytes(damaged), damagedBytes);
    EXPECT_EQ(test::fileBytes(notADatabase), garbageBytes);
    QStringList failing;
    // A failing line starts with the file name before the first ':'. The names are sorted because
    // their order is not asserted.
    for (const QString& line : report.lines)
        if (line.contains(QStringLiteral("neprošla kontrolou celistvosti")))
            failing << line.section(QLatin1Char(':'), 0, 0);
    failing.sort();
    EXPECT_EQ(failing, (QStringList{QStringLiteral("Poskozena.MDB"), QStringLiteral("Smeti.MDB")}));
    EXPECT_LT(QFileInfo(firma).size(), firmaBefore) << "the sound files are still maintained";
}

// Another process holds the company, the shared database or the program lock. Each time,
// maintenance must stop with one line naming what is held and leave Firma1.MDB byte-for-byte
// unchanged.
TEST_F(MaintenanceFixture, RefusedWhileAnotherStationUsesTheDataFolder) {
    struct Case {
        const char* name;
        test::OtherStation::Holds holds;
        QString file;
        QString named;
    } cases[] = {
        {"company open", test::OtherStation::Holds::Database, firma, QStringLiteral("Firma1.MDB")},
        {"shared database open", test::OtherStation::Holds::Database, data.file(QStringLiteral("Global.MDB")),
         QStringLiteral("Global.MDB")},
        {"program lock held", test::OtherStation::Holds::Lock, data.file(QStringLiteral("LOCK/~program.lck")),
         QStringLiteral("jedinečný přístup")},
    };
    for (const Case& c : cases) {
        const QByteArray before = test::fileBytes(firma);
        test::OtherStation station(c.holds, c.file);
        ASSERT_TRUE(station.ready()) << c.name;
        const MaintenanceReport report = MaintainDataFolder(data.path());
        EXPECT_EQ(report.status, MaintenanceReport::Status::Refused) << c.name;
        ASSERT_EQ(report.lines.size(), 1) << c.name;
        EXPECT_TRUE(report.lines[0].contains(c.named)) << c.name << ": " << report.lines[0].toStdString();
        EXPECT_EQ(test::fileBytes(firma), before) << c.name;
    }
}

} // namespace
