#include "app/ctl/Commands.h"
#include "app/ctl/ConsolePort.h"
#include "core/MountCheck.h"
#include "core/Passwords.h"
#include "core/db/Connection.h"
#include "tests/support/OtherStation.h"
#include "tests/support/RegisterServer.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace orv;

namespace {

void exec(const QString& file, const QString& sql) {
    db::Connection c;
    c.open(file);
    c.execute(sql);
}

QString captured(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    return QString::fromUtf8(bytes);
}

TEST(Ctl, InfoListsDatabasesVersionsAndCompanyNames) {
    test::TempData data;
    data.createShared();
    const QString demo = data.createCompany(QStringLiteral("DEMO.MDB"));
    data.createCompany(QStringLiteral("Stara.mdb"));
    exec(demo, QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) VALUES (1, 'Název firmy', "
                              "'Elektro Šťastný s.r.o.')"));
    exec(data.file("Stara.mdb"), QStringLiteral("UPDATE Verze SET VerID = 7"));

    std::FILE* out = std::tmpfile();
    test::ScriptedPort port;
    EXPECT_EQ(ctl::runInfo(data.path(), out, port), 0);
    const QString text = captured(out);
    std::fclose(out);
    EXPECT_TRUE(text.contains(QStringLiteral("Hlavní databáze: Global.MDB, verze 4 (aktuální)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DEMO: Elektro Šťastný s.r.o., verze 8 (aktuální)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stara: (bez názvu), verze 7 (bude převedena na 8)")))
        << text.toStdString();
    EXPECT_TRUE(port.shown().isEmpty());
}

QString g_mountTable;
QString fakeMountTable() {
    return g_mountTable;
}

TEST(Ctl, InfoWarnsWhereLocksDoNotReachOtherWorkstations) {
    test::TempData data;
    data.createShared();
    QString mountPoint = QFileInfo(data.path()).canonicalFilePath();
    mountPoint.replace(QLatin1Char(' '), QStringLiteral("\\040"));
    struct Case {
        const char* what;
        QString table;
        bool warned;
    };
    const Case cases[] = {
        {"local disk", QStringLiteral("22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"), false},
        {"NFS without local locks",
         QStringLiteral("50 22 0:60 / ") + mountPoint +
             QStringLiteral(" rw - nfs4 server:/data rw,vers=4.2\n"),
         false},
        {"NFS with nolock",
         QStringLiteral("50 22 0:60 / ") + mountPoint +
             QStringLiteral(" rw - nfs server:/data rw,vers=3,nolock\n"),
         true},
    };
    setMountTableReader(fakeMountTable);
    for (const Case& k : cases) {
        g_mountTable = k.table;
        std::FILE* out = std::tmpfile();
        test::ScriptedPort port;
        EXPECT_EQ(ctl::runInfo(data.path(), out, port), 0) << k.what;
        std::fclose(out);
        EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning).size(), k.warned ? 1u : 0u) << k.what;
        if (k.warned) {
            EXPECT_TRUE(
                port.texts(test::ScriptedPort::Kind::Warning).front().contains(QStringLiteral("nolock")))
                << k.what;
        }
    }
    setMountTableReader(nullptr);
}

TEST(Ctl, UpgradeReportsWhatCannotBeUsed) {
    struct Case {
        const char* what;
        std::function<void(test::TempData&)> prepare;
        QString company;
        int status;
        QString message; // part of the first problem reported, empty when none
    };
    const QList<Case> cases = {
        {"older databases are upgraded",
         [](test::TempData& d) {
             exec(d.createShared(), QStringLiteral("UPDATE Verze SET VerID = 3"));
             exec(d.createCompany(), QStringLiteral("UPDATE Verze SET VerID = 7"));
         },
         QString(), 0, QString()},
        {"newer company",
         [](test::TempData& d) {
             d.createShared();
             exec(d.createCompany(), QStringLiteral("UPDATE Verze SET VerID = 9"));
         },
         QStringLiteral("demo"), 1, QStringLiteral("Databáze firmy [DEMO] je novější verze")},
        {"unknown company", [](test::TempData& d) { d.createShared(); }, QStringLiteral("NENI"), 1,
         QStringLiteral("Firma NENI nebyla v datové složce nalezena.")},
        {"shared file that is not a database",
         [](test::TempData& d) {
             QFile f(d.file("Global.MDB"));
             f.open(QIODevice::WriteOnly);
             f.write("nothing useful here, just text");
         },
         QString(), 1, QStringLiteral("není platná databáze")},
        {"no shared database", [](test::TempData&) {}, QString(), 1,
         QStringLiteral("není hlavní databáze Global.MDB")},
    };
    for (const Case& c : cases) {
        test::TempData data;
        c.prepare(data);
        test::ScriptedPort port;
        EXPECT_EQ(ctl::runUpgrade(data.path(), c.company, port), c.status) << c.what;
        const QStringList problems =
            port.texts(test::ScriptedPort::Kind::Warning) + port.texts(test::ScriptedPort::Kind::Error);
        if (c.message.isEmpty())
            EXPECT_TRUE(problems.isEmpty()) << c.what << ": " << problems.join('\n').toStdString();
        else
            EXPECT_TRUE(!problems.isEmpty() && problems.first().contains(c.message))
                << c.what << ": " << problems.join('\n').toStdString();
    }
}

TEST(Ctl, ConsoleNeverAnswersYesUnlessTold) {
    std::FILE* out = std::tmpfile();
    ctl::ConsolePort refusing(false, out);
    EXPECT_FALSE(refusing.question(QStringLiteral("Chcete pokračovat?")));
    EXPECT_EQ(refusing.problems(), 1);
    ctl::ConsolePort agreeing(true, out);
    EXPECT_TRUE(agreeing.question(QStringLiteral("Chcete pokračovat?")));
    EXPECT_EQ(agreeing.problems(), 0);
    std::fclose(out);
}

} // namespace

namespace {

TEST(Ctl, UsersListsRightsAndPasswdSetsAUniquePassword) {
    using namespace orv;
    SetPasswordHashCost(HashCost::Minimum);
    test::TempData data;
    const QString shared = data.createShared();
    {
        db::Connection c;
        c.open(shared);
        c.execute(QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Konfigurace, Pwd, Administrator_AR, "
                                 "Cenik_AR, NakupniCeny_AR, "
                                 "VsechnyNabidky_AR, PrefiltrNabidkyVytvorID_AR) VALUES (1, 'Jana', "
                                 "'OBCHOD', :P, 1, 2, 1, 0, '1;3')"),
                  {{"P", QString::fromLatin1(HashPassword(QStringLiteral("stare")))}});
        c.execute(QStringLiteral(
                      "INSERT INTO Login (UzivID, Jmeno, Pwd, Administrator_AR) VALUES (3, 'Petr', :P, 0)"),
                  {{"P", QString::fromLatin1(HashPassword(QStringLiteral("petr")))}});
    }
    std::FILE* out = std::tmpfile();
    test::ScriptedPort port;
    EXPECT_EQ(ctl::runUsers(data.path(), out, port), 0);
    const QString text = captured(out);
    std::fclose(out);
    EXPECT_TRUE(text.contains(QStringLiteral("1  Jana  (profil OBCHOD), administrátor")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ceník: pouze pro čtení"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("vidí nabídky uživatelů: 1;3"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("argon2"))) << text.toStdString();

    EXPECT_EQ(ctl::runPasswd(data.path(), 1, QStringLiteral("petr"), port), 1); // Petr's password
    EXPECT_EQ(ctl::runPasswd(data.path(), 9, QStringLiteral("nove"), port), 1); // no such user
    EXPECT_EQ(ctl::runPasswd(data.path(), 1, QStringLiteral("nove heslo"), port), 0);
    EXPECT_EQ(
        port.texts(test::ScriptedPort::Kind::Error),
        QStringList({QStringLiteral("Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné."),
                     QStringLiteral("Uživatel s ID 9 neexistuje.")}));
    db::Connection c;
    c.open(shared);
    EXPECT_TRUE(VerifyPassword(
        QStringLiteral("nove heslo"),
        c.select(QStringLiteral("SELECT Pwd FROM Login WHERE UzivID = 1")).at(0, 0).toBytes()));
}

} // namespace

namespace {

// A data folder whose only administrator is gone: Petr (3) remains, without
// the right, so nobody may open the users window.
QString lockedOutFolder(test::TempData& data) {
    using namespace orv;
    SetPasswordHashCost(HashCost::Minimum);
    const QString shared = data.createShared();
    db::Connection c;
    c.open(shared);
    c.execute(
        QStringLiteral("INSERT INTO Login (UzivID, Jmeno, Pwd, Administrator_AR) VALUES (3, 'Petr', :P, 0)"),
        {{"P", QString::fromLatin1(HashPassword(QStringLiteral("petr")))}});
    return shared;
}

bool isAdministrator(const QString& shared, int uzivId) {
    orv::db::Connection c;
    c.open(shared);
    return c.select(QStringLiteral("SELECT Administrator_AR FROM Login WHERE UzivID = %1").arg(uzivId))
        .at(0, 0)
        .toBool();
}

TEST(Ctl, GrantAdminRecoversALockedOutFolderAndTheLastAdministratorStays) {
    using namespace orv;
    test::TempData data;
    const QString shared = lockedOutFolder(data);
    test::ScriptedPort port;
    EXPECT_EQ(ctl::runSetAdministrator(data.path(), 3, true, port), 0);
    EXPECT_TRUE(isAdministrator(shared, 3));
    EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Information),
              QStringList{QStringLiteral("Uživatel 3 má práva administrátora.")});

    // Now the last one: neither demoted nor deleted, whatever --yes says.
    port.clear();
    EXPECT_EQ(ctl::runSetAdministrator(data.path(), 3, false, port), 1);
    port.answer(true);
    EXPECT_EQ(ctl::runDeleteUser(data.path(), 3, port), 1);
    EXPECT_EQ(ctl::runSetAdministrator(data.path(), 4, true, port), 1);
    EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Warning),
              QStringList(
                  {QStringLiteral("Alespoň jeden uživatel musí mít práva administrátora."),
                   QStringLiteral("Posledního administrátora nelze vyjmout. Alespoň jeden uživatel musí mít "
                                  "práva administrátora.")}));
    EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Error),
              QStringList{QStringLiteral("Uživatel s ID 4 neexistuje.")});
    EXPECT_TRUE(isAdministrator(shared, 3));
}

// The tool as typed at a terminal: its options, its exit status, its --yes.
TEST(Ctl, UsersCommandLineChangesRightsAndDeletesOnlyWithYes) {
    test::TempData data;
    const QString shared = lockedOutFolder(data);
    {
        orv::db::Connection c;
        c.open(shared);
        c.execute(QStringLiteral(
            "INSERT INTO Login (UzivID, Jmeno, Pwd, Administrator_AR) VALUES (5, 'Eva', 'x', 0)"));
    }
    struct Case {
        QStringList args;
        int status;
        QString output; // part of what the tool writes
    };
    const QList<Case> cases = {
        {{"--grant-admin", "3"}, 0, QStringLiteral("Uživatel 3 má práva administrátora.")},
        {{"--revoke-admin", "3"}, 1, QStringLiteral("Alespoň jeden uživatel musí mít práva administrátora.")},
        {{"--delete", "5"}, 1, QStringLiteral("bez volby --yes nemůže odpovědět")},
        {{"--delete", "5", "--yes"}, 0, QStringLiteral("Uživatel 5 byl vyjmut.")},
        {{"--delete", "3", "--yes"}, 1, QStringLiteral("Posledního administrátora nelze vyjmout.")},
        {{"--grant-admin", "x"}, 2, QStringLiteral("s číslem uživatele")},
        {{"--grant-admin", "3", "--revoke-admin", "3"}, 2, QStringLiteral("s číslem uživatele")},
    };
    for (const Case& c : cases) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(ORVELANCTL_PATH),
                   QStringList{QStringLiteral("users"), QStringLiteral("--data"), data.path()} + c.args);
        ASSERT_TRUE(tool.waitForFinished(30000));
        const QString output = QString::fromUtf8(tool.readAll());
        EXPECT_EQ(tool.exitCode(), c.status)
            << c.args.join(' ').toStdString() << ": " << output.toStdString();
        EXPECT_TRUE(output.contains(c.output))
            << c.args.join(' ').toStdString() << ": " << output.toStdString();
    }
    EXPECT_TRUE(isAdministrator(shared, 3));
    orv::db::Connection c;
    c.open(shared);
    EXPECT_EQ(c.select(QStringLiteral("SELECT COUNT(*) FROM Login")).at(0, 0).toInt(), 1);
}

TEST(Ctl, OffersListsNumberCustomerStateAndTotalsTabSeparated) {
    test::TempData data;
    data.createShared();
    const QString demo = data.createCompany(QStringLiteral("DEMO.MDB"));
    exec(demo, QStringLiteral("INSERT INTO Nabidky (Doklad, AdrNazev, IDStav, CelkemBDPH, Celkem) VALUES "
                              "('NB00001', 'Stavby Říha', 3, 649.93, 765), "
                              "('NB00002', 'Tab\there\nnewline', 9, 0, 0)"));
    struct Case {
        QStringList args;
        int status;
        QString output;
    };
    const QList<Case> cases = {
        {{"--company", "demo"},
         0,
         QStringLiteral("Doklad\tOdběratel\tStav\tCelkem bez DPH\tCelkem s DPH\n"
                        "NB00001\tStavby Říha\tuzavřená (odběratel nabídku akceptoval)\t649.93\t765.00\n"
                        "NB00002\tTab here newline\t\t0.00\t0.00\n")},
        {{"--company", "NENI"}, 1, QStringLiteral("Firma NENI nebyla v datové složce nalezena.")},
        {{}, 2, QStringLiteral("Chybí volba --company NÁZEV.")},
    };
    for (const Case& c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(ORVELANCTL_PATH),
                   QStringList{QStringLiteral("offers"), QStringLiteral("--data"), data.path()} + c.args);
        ASSERT_TRUE(tool.waitForFinished(30000));
        const QString out = QString::fromUtf8(tool.readAllStandardOutput());
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), c.status) << err.toStdString();
        if (c.status == 0)
            EXPECT_EQ(out, c.output);
        else
            EXPECT_TRUE(err.contains(c.output)) << err.toStdString();
    }

    // A company the program would first have to upgrade is refused, not misread.
    exec(demo, QStringLiteral("UPDATE Verze SET VerID = 7"));
    std::FILE* out = std::tmpfile();
    test::ScriptedPort port;
    EXPECT_EQ(ctl::runOffers(data.path(), QStringLiteral("DEMO"), out, port), 1);
    std::fclose(out);
    EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Error).size(), 1);
}

// The nightly maintenance: its exit status tells a script whether every file
// passed, and a folder in use is left alone.
TEST(Ctl, MaintainReportsEachFileAndExitsByTheWorstResult) {
    test::TempData data;
    QDir().mkpath(data.path() + QStringLiteral("LOCK"));
    data.createShared();
    const QString demo = data.createCompany(QStringLiteral("DEMO.MDB"));
    const auto run = [&data](QString& out, QString& err) {
        QProcess tool;
        tool.start(QStringLiteral(ORVELANCTL_PATH),
                   QStringList{QStringLiteral("maintain"), QStringLiteral("--data"), data.path()});
        EXPECT_TRUE(tool.waitForFinished(60000));
        out = QString::fromUtf8(tool.readAllStandardOutput());
        err = QString::fromUtf8(tool.readAllStandardError());
        return tool.exitCode();
    };
    QString out, err;

    EXPECT_EQ(run(out, err), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("Údržba databází ve složce ") + data.path()))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DEMO.MDB: v pořádku"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("[2/2] DEMO.MDB"))) << err.toStdString();

    {
        test::OtherStation station(test::OtherStation::Holds::Database, demo);
        ASSERT_TRUE(station.ready());
        const QByteArray before = test::fileBytes(demo);
        EXPECT_EQ(run(out, err), 3);
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("DEMO.MDB"))) << err.toStdString();
        EXPECT_EQ(test::fileBytes(demo), before);
    }

    QFile junk(data.file(QStringLiteral("Smeti.MDB")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'z'));
    junk.close();
    EXPECT_EQ(run(out, err), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Smeti.MDB: ")) &&
                out.contains(QStringLiteral("DEMO.MDB: v pořádku")))
        << out.toStdString();

    std::FILE* missingOut = std::tmpfile();
    test::ScriptedPort port;
    EXPECT_EQ(ctl::runMaintain(data.path() + QStringLiteral("neni"), missingOut, port), 1);
    std::fclose(missingOut);
    EXPECT_EQ(port.texts(test::ScriptedPort::Kind::Error).size(), 1);
}

struct ToolRun {
    int status;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(ORVELANCTL_PATH), args);
    if (!tool.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
            QString::fromUtf8(tool.readAllStandardError())};
}

const QByteArray kRegisterCompany =
    R"({"ico":"27074358","obchodniJmeno":"Elektro Šťastný s.r.o.","dic":"CZ27074358",
  "sidlo":{"nazevObce":"Brno","nazevUlice":"Křenová","cisloDomovni":1208,"cisloOrientacni":67,"psc":60200}})";

TEST(Ctl, AresPrintsWhatTheCardWouldTake) {
    test::RegisterServer server;
    server.serve(test::RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kRegisterCompany});
    struct Case {
        QString ico;
        QString url;
        int status;
        QString text; // standard output when found, else what standard error contains
    };
    const QList<Case> cases = {
        {QStringLiteral("27 074 358"), server.baseUrl(), 0,
         QStringLiteral("Název: Elektro Šťastný s.r.o.\nUlice: Křenová 1208/67\nPSČ: 60200\nMísto: Brno\n"
                        "IČ: 27074358\nDIČ: CZ27074358\n")},
        {QStringLiteral("00064581"), server.baseUrl(), 1,
         QStringLiteral("v registru ARES nebyl nalezen žádný záznam pro IČ 00064581")},
        {QStringLiteral("27074359"), server.baseUrl(), 2, QStringLiteral("není platné IČ")},
        {QStringLiteral("27074358"), test::RegisterServer::closedPortUrl(), 3,
         QStringLiteral("přístup k registru ARES selhal, ověřte připojení k internetu.")},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool({QStringLiteral("ares"), c.ico, QStringLiteral("--service"), c.url});
        EXPECT_EQ(run.status, c.status) << c.ico.toStdString() << ": " << run.err.toStdString();
        if (c.status == 0)
            EXPECT_EQ(run.out, c.text);
        else
            EXPECT_TRUE(run.err.contains(c.text)) << run.err.toStdString();
    }
    // The invalid IČ never reached the register.
    EXPECT_EQ(server.requests(), (QStringList{test::RegisterServer::jsonTarget(QStringLiteral("27074358")),
                                              test::RegisterServer::jsonTarget(QStringLiteral("00064581"))}));
}

TEST(Ctl, AresCheckListsTheAddressesThatDifferFromTheRegister) {
    test::RegisterServer server;
    server.serve(test::RegisterServer::jsonTarget(QStringLiteral("27074358")), {200, kRegisterCompany});
    server.serve(test::RegisterServer::jsonTarget(QStringLiteral("47114983")),
                 {200, R"({"ico":"47114983","obchodniJmeno":"ZD Lhota","sidlo":{"nazevObce":"Lhota",
                          "nazevCastiObce":"Lhotka","cisloDomovni":27,"psc":7701}})"});
    test::TempData data;
    data.createShared();
    const QString demo = data.createCompany(QStringLiteral("DEMO.MDB"));
    exec(demo, QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, ICO) VALUES "
                              "('Elektro Šťastný s.r.o.', 'Křenová 1208/67', '60200', 'Brno', '27074358'), "
                              "('ZD Lhota', 'Lhotka 27', '077 01', 'Lhota', '47114983'), "
                              "('Bez IČ', 'Kdesi 1', '11000', 'Praha', ''), "
                              "('Zaniklá firma', 'Nádražní 2', '30100', 'Plzeň', '00064581')"));
    // The company's own register settings point nowhere reachable; --service overrides them.
    exec(demo, QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) VALUES (20, 'x', '") +
                   test::RegisterServer::closedPortUrl() + QStringLiteral("')"));

    const QStringList base{QStringLiteral("ares-check"), QStringLiteral("--data"), data.path(),
                           QStringLiteral("--company"), QStringLiteral("DEMO")};
    const ToolRun checked = runTool(base + QStringList{QStringLiteral("--service"), server.baseUrl()});
    EXPECT_EQ(checked.status, 1) << checked.err.toStdString();
    EXPECT_EQ(checked.out,
              QStringLiteral(
                  "ID\tIČ\tNázev\tNázev ARES\tUlice\tUlice ARES\tPSČ\tPSČ ARES\tMísto\tMísto ARES\n"
                  "2\t47114983\tZD Lhota\tZD Lhota\tLhotka 27\tLhotka 27\t077 01\t07701\tLhota\tLhota\n"));
    EXPECT_TRUE(checked.err.contains(QStringLiteral(
        "Adresa 4 (Zaniklá firma): v registru ARES nebyl nalezen žádný záznam pro IČ 00064581")))
        << checked.err.toStdString();

    const ToolRun unreachable = runTool(base);
    EXPECT_EQ(unreachable.status, 3);
    EXPECT_TRUE(unreachable.err.contains(QStringLiteral("přístup k registru ARES selhal")))
        << unreachable.err.toStdString();
}

} // namespace
