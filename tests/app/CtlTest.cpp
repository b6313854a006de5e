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
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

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

namespace {

// A company with sheet "Hlavní" (groups "Šrouby" code SR and "Matice") and sheet "Jiný"; n items per group
// with automatic recompute by a 25 % margin.
struct RepriceData {
    test::TempData data;
    QString demo;
    RepriceData(int perGroup) {
        data.createShared();
        demo = data.createCompany(QStringLiteral("DEMO.MDB"));
        db::Connection c;
        c.open(demo);
        db::Transaction tx(c);
        c.execute(
            QStringLiteral("INSERT INTO Sklady (ID, Nazev, Poradi) VALUES (1, 'Hlavní', 1), (2, 'Jiný', 2)"));
        c.execute(QStringLiteral("INSERT INTO Skupiny (ID, Sklad, Nazev, Kod, Zakladni) VALUES "
                                 "(1, 1, '# Nezařazeno #', '', True), (2, 1, 'Šrouby', 'SR', False), "
                                 "(3, 1, 'Matice', 'MA', False), (4, 2, '# Nezařazeno #', '', True)"));
        // Item k gets ID k + 1 and the purchase price 10 + k % 100.
        int k = 0;
        for (int group : {2, 3, 4})
            for (int i = 0; i < perGroup; ++i, ++k)
                c.execute(QStringLiteral(
                              "INSERT INTO Zasoby (Sklad, Skupina, Popis, NakCena, Prepocitat, Marze, "
                              "SazbaDPH, PrCenaBDPH, PrCenaSDPH, Chyba) VALUES (:S, :G, :P, :N, True, 25, "
                              "21, 1, 1, False)"),
                          {{QStringLiteral("S"), group == 4 ? 2 : 1},
                           {QStringLiteral("G"), group},
                           {QStringLiteral("P"), QStringLiteral("Položka %1").arg(i)},
                           {QStringLiteral("N"), 10.0 + k % 100}});
        tx.commit();
    }
    // Items of a group as (repriced, old, neither) counts: repriced means NakCena x 1.04 with the sale price
    // from the margin and Chyba cleared; old means untouched.
    struct States {
        int repriced = 0, old = 0, neither = 0;
    };
    States states(int group) const {
        db::Connection c;
        c.open(demo);
        const db::ResultSet rs =
            c.select(QStringLiteral("SELECT ID, NakCena, PrCenaBDPH, Chyba FROM Zasoby WHERE Skupina = ") +
                     QString::number(group));
        States s;
        for (int r = 0; r < rs.rowCount; ++r) {
            const double old = 10.0 + (rs.at(r, 0).toInt() - 1) % 100;
            const double nak = rs.at(r, 1).toDouble(), sale = rs.at(r, 2).toDouble();
            if (rs.at(r, 3).toBool())
                ++s.neither;
            else if (sale == 1 && nak == old)
                ++s.old;
            else if (std::abs(nak - old * 1.04) < 1e-9 && std::abs(sale - nak * 1.25) < 1e-4)
                ++s.repriced;
            else
                ++s.neither;
        }
        return s;
    }
};

QProcess* startReprice(const QString& folder, const QStringList& args, QObject* parent = nullptr) {
    auto* tool = new QProcess(parent);
    tool->start(QStringLiteral(ORVELANCTL_PATH),
                QStringList{QStringLiteral("reprice"), QStringLiteral("--data"), folder} + args);
    return tool;
}

} // namespace

TEST(Ctl, RepriceChangesTheSheetOrGroupAskedForAndOnlyWithYes) {
    RepriceData d(3);
    struct Case {
        QStringList args;
        int status;
        QString text;               // in standard output for 0, in standard error otherwise
        int group2, group3, group4; // repriced items per group after the run
    };
    const QList<Case> cases = {
        {{"--company", "demo", "--sheet", "hlavní", "--group", "SR", "--purchase-percent", "4"},
         1,
         QStringLiteral("bez volby --yes nemůže odpovědět"),
         0,
         0,
         0},
        {{"--company", "demo", "--sheet", "hlavní", "--group", "sr", "--purchase-percent", "4", "--yes"},
         0,
         QStringLiteral("Přeceněno 3 z 3 položek.\n"),
         3,
         0,
         0},
        {{"--company", "DEMO", "--sheet", "2", "--purchase-percent", "4,0", "--yes"},
         0,
         QStringLiteral("Přeceněno 3 z 3 položek.\n"),
         3,
         0,
         3},
        {{"--company", "DEMO", "--sheet", "Hlavní", "--group", "Nic", "--purchase-percent", "4", "--yes"},
         1,
         QStringLiteral("Skupina Nic v listu Hlavní není."),
         3,
         0,
         3},
        {{"--company", "DEMO", "--sheet", "Hlavní", "--purchase-percent", "4,00001", "--yes"},
         2,
         QStringLiteral("--purchase-percent"),
         3,
         0,
         3},
        {{"--company", "DEMO", "--sheet", "Žádný", "--purchase-percent", "4", "--yes"},
         1,
         QStringLiteral("List Žádný ve firmě DEMO není."),
         3,
         0,
         3},
        {{"--company", "DEMO", "--sheet", "Hlavní"}, 2, QStringLiteral("--purchase-percent P"), 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        std::unique_ptr<QProcess> tool(startReprice(d.data.path(), c.args));
        ASSERT_TRUE(tool->waitForFinished(30000));
        const QString out = QString::fromUtf8(tool->readAllStandardOutput());
        const QString err = QString::fromUtf8(tool->readAllStandardError());
        EXPECT_EQ(tool->exitCode(), c.status) << err.toStdString();
        if (c.status == 0)
            EXPECT_EQ(out, c.text);
        else
            EXPECT_TRUE(err.contains(c.text)) << err.toStdString();
        EXPECT_EQ(d.states(2).repriced, c.group2);
        EXPECT_EQ(d.states(3).repriced, c.group3);
        EXPECT_EQ(d.states(4).repriced, c.group4);
        EXPECT_EQ(d.states(3).old, 3);
    }

    // An item open on another workstation is listed, left alone, and the exit status says so.
    QDir().mkpath(d.data.path() + QStringLiteral("LOCK"));
    test::LockHolder held(d.data.path() + QStringLiteral("LOCK/~DEMO~Zasoby~5.lck"));
    ASSERT_TRUE(held.ready());
    std::unique_ptr<QProcess> tool(
        startReprice(d.data.path(), {"--company", "DEMO", "--sheet", "Hlavní", "--group", "Matice",
                                     "--purchase-percent", "4", "--yes"}));
    ASSERT_TRUE(tool->waitForFinished(30000));
    EXPECT_EQ(tool->exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(tool->readAllStandardError())
                    .contains(QStringLiteral("je otevřená na jiné stanici")));
    EXPECT_EQ(d.states(3).repriced, 2);
    EXPECT_EQ(d.states(3).old, 1);
}

// A repricing killed at any moment leaves the price list as it was: the pass commits whole or not at all,
// and no item is left flagged or half repriced.
TEST(Ctl, RepriceKilledMidwayLeavesEveryItemAsItWas) {
    RepriceData d(20000);
    const QString journal = d.demo + QStringLiteral("-journal");
    int killedWhileWriting = 0;
    for (int delayMs : {0, 150, 400}) {
        std::unique_ptr<QProcess> tool(startReprice(
            d.data.path(), {"--company", "DEMO", "--sheet", "Hlavní", "--purchase-percent", "4", "--yes"}));
        ASSERT_TRUE(tool->waitForStarted(10000));
        // The write transaction has begun once the journal is there.
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(journal) && tool->state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::msleep(2);
        QThread::msleep(static_cast<unsigned long>(delayMs));
        const bool running = tool->state() == QProcess::Running;
        tool->kill();
        tool->waitForFinished(10000);
        if (!running)
            continue;
        ++killedWhileWriting;
        for (int group : {2, 3}) {
            const RepriceData::States s = d.states(group);
            EXPECT_EQ(s.neither, 0) << delayMs;
            EXPECT_EQ(s.repriced, 0) << delayMs;
            EXPECT_EQ(s.old, 20000) << delayMs;
        }
    }
    EXPECT_GT(killedWhileWriting, 0) << "every run ended before it could be killed";
    // The same run left alone finishes the job exactly once.
    std::unique_ptr<QProcess> tool(startReprice(
        d.data.path(), {"--company", "DEMO", "--sheet", "Hlavní", "--purchase-percent", "4", "--yes"}));
    ASSERT_TRUE(tool->waitForFinished(120000));
    EXPECT_EQ(tool->exitCode(), 0);
    EXPECT_EQ(d.states(2).repriced, 20000);
    EXPECT_EQ(d.states(3).repriced, 20000);
    EXPECT_EQ(d.states(4).old, 20000);
}
