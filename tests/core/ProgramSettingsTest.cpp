#include "core/ProgramSettings.h"
#include "core/DocumentLinks.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

using namespace orv;
using test::ScriptedPort;

namespace {

// The settings window driven by a script: each step edits the copy and
// presses OK (true) or Storno (false); OK runs the window's checks.
class ScriptedSettingsView : public ProgramSettingsView {
public:
    explicit ScriptedSettingsView(MessagePort& port) : m_port(port) {}
    bool showSettings(ProgramSettingsForm& form) override {
        for (;;) {
            seen.push_back(form);
            if (steps.empty())
                return false;
            auto step = steps.front();
            steps.pop_front();
            if (!step(form))
                return false;
            if (CheckProgramSettingsFields(form, m_port))
                return true;
        }
    }
    std::deque<std::function<bool(ProgramSettingsForm&)>> steps;
    std::vector<ProgramSettingsForm> seen;

private:
    MessagePort& m_port;
};

struct Row {
    QString label;
    QString value;
};

class ProgramSettingsFixture : public ::testing::Test {
protected:
    ProgramSettingsFixture() : session(port) {
        openIn(data, QStringLiteral("FIRMA1"));
        // A company as earlier versions created it: its name and offer series only.
        addNastaveni(1, QStringLiteral("<bez názvu>"));
        session.agenda.execute(
            QStringLiteral(
                "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES (:P, :C, :M, :O)"),
            {{QStringLiteral("P"), QStringLiteral("NB")},
             {QStringLiteral("C"), 1},
             {QStringLiteral("M"), 5},
             {QStringLiteral("O"), QStringLiteral("NB")}});
    }

    // Opens (creating when missing) the company in `folder` with fresh stores,
    // as a start of the program on that data folder would.
    void openIn(const test::TempData& folder, const QString& company) {
        session.agenda.close();
        session.global.close();
        session.dataFolder = folder.path();
        session.programFolder = folder.path();
        session.companyName = company;
        QDir().mkpath(session.lockFolder());
        if (!QFile::exists(folder.file(QStringLiteral("Global.MDB"))))
            folder.createShared();
        if (!QFile::exists(session.companyDatabaseFile(company)))
            folder.createCompany(company + QStringLiteral(".MDB"));
        session.global.open(folder.file(QStringLiteral("Global.MDB")));
        session.agenda.open(session.companyDatabaseFile(company));
        userSettings = InstallUserSettings(session);
        userSettings->profile = [this] { return profile; };
        host = InstallProgramSettings(session, userSettings);
        host->showLogo = [this](const QByteArray& logo) { logosShown.push_back(logo); };
        host->setCompanyLabel = [this](const QString& name) { companyLabel = name; };
        host->applyPurchasePriceVisibility = [this] { ++visibilityApplied; };
    }

    void addNastaveni(int key, const QString& value) {
        session.agenda.execute(
            QStringLiteral("INSERT INTO Nastaveni (IDHodnoty, Hodnota, Popis) VALUES (:K, :H, :P)"),
            {{QStringLiteral("K"), key},
             {QStringLiteral("H"), value},
             {QStringLiteral("P"), QStringLiteral("x")}});
    }

    std::map<int, Row> nastaveni() {
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT IDHodnoty, Popis, Hodnota FROM Nastaveni"));
        std::map<int, Row> rows;
        for (int r = 0; r < rs.rowCount; ++r) {
            const int key = static_cast<int>(rs.at(r, 0).toInt());
            EXPECT_FALSE(rows.count(key)) << "Nastaveni has two rows for key " << key;
            rows[key] = {rs.at(r, 1).toString(), rs.at(r, 2).toString()};
        }
        return rows;
    }

    QString profileValue(int key) {
        const db::ResultSet rs = session.agenda.select(
            QStringLiteral("SELECT Hodnota FROM Uzivatelske WHERE Konfigurace = :C AND IDHodnoty = :K"),
            {{QStringLiteral("C"), profile}, {QStringLiteral("K"), key}});
        EXPECT_LE(rs.rowCount, 1);
        return rs.rowCount ? rs.at(0, 0).toString() : QStringLiteral("<none>");
    }

    // The form the window is shown with, after a load.
    ProgramSettingsForm loadedForm() {
        EXPECT_EQ(LoadProgramSettings(*host), Outcome::Done);
        ProgramSettingsForm form;
        form.values = host->values();
        form.series = ReadOfferSeries(session.agenda);
        return form;
    }

    void failWritesOf(const QString& table, int key) {
        for (const char* op : {"INSERT", "UPDATE"})
            session.agenda.execute(
                QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 WHEN NEW.IDHodnoty = %3 "
                               "BEGIN SELECT RAISE(IGNORE); END")
                    .arg(table, QLatin1String(op))
                    .arg(key));
    }

    ScriptedPort port;
    test::TempData data;
    Session session;
    QString profile = QStringLiteral("JANA");
    std::shared_ptr<UserSettings> userSettings;
    std::shared_ptr<ProgramSettingsHost> host;
    std::vector<QByteArray> logosShown;
    QString companyLabel;
    int visibilityApplied = 0;
};

const QString kNastaveniFailed =
    QStringLiteral("Při ukládání záznamu do \"Nastaveni\" došlo k chybě: metoda \"Execute\" selhala.");

TEST_F(ProgramSettingsFixture, ACompanyWithoutStoredValuesGetsTheDefaults) {
    ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done)
        << port.shown().join(QLatin1Char('\n')).toStdString();
    const ProgramSettings& s = host->values();
    EXPECT_EQ(s.companyName, QStringLiteral("<bez názvu>"));
    EXPECT_EQ(session.companyDisplayName, QStringLiteral("<bez názvu>"));
    EXPECT_TRUE(s.companyStreet.isEmpty());
    EXPECT_EQ(s.basicVatRate, 21.0);
    EXPECT_EQ(s.reducedVatRate, 15.0); // what such companies always had; new ones store the rates in force
    EXPECT_TRUE(s.roundOfferTotal);
    EXPECT_EQ(s.currencySymbol, QStringLiteral("Kč"));
    EXPECT_EQ(s.historyLevel, HistoryLevel::Detailed);
    EXPECT_TRUE(s.picturesWhenPrinting);
    EXPECT_EQ(s.pictureFolder, data.path() + QStringLiteral("Dokumenty/FIRMA1/OBRAZKY/"));
    EXPECT_TRUE(s.logo.isEmpty());
    EXPECT_TRUE(s.profile.printAfterNewOffer);
    EXPECT_FALSE(s.profile.usesTemplate());
    EXPECT_TRUE(s.profile.askBeforeLeavingOffer);
    EXPECT_FALSE(s.profile.hidePurchasePrices);
    EXPECT_FALSE(s.profile.addMarkedItemsInBulk);
    EXPECT_TRUE(session.purchasePricesVisible);
    EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProgramSettingsFixture, DefaultPictureFolderTakesAnExistingFolderOfAnotherCase) {
    QDir().mkpath(data.path() + QStringLiteral("Dokumenty/FIRMA1/Obrazky"));
    EXPECT_EQ(DefaultPictureFolder(session), data.path() + QStringLiteral("Dokumenty/FIRMA1/Obrazky/"));
}

// Pictures and linked documents of a company live in one "Dokumenty" tree:
// a tree already there in another letter case is used by both, a fresh data
// folder gets "Dokumenty/", and no second spelling ever appears beside it.
TEST_F(ProgramSettingsFixture, PicturesAndDocumentsShareOneDocumentTree) {
    struct Case {
        const char* name;
        const char* existing; // made before the company opens; relative to the data folder
        const char* stored;   // key 16; empty: not stored
        const char* tree;     // the one folder expected in the data folder
    };
    const Case cases[] = {
        {"fresh data folder", "", "", "Dokumenty"},
        {"pictures of an older version", "DOKUMENTY/FIRMA1/OBRAZKY", "", "DOKUMENTY"},
        {"older stored spelling, documents first", "Dokumenty/FIRMA1/5",
         "%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/", "Dokumenty"},
        {"older stored spelling, nothing yet", "", "%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/", "DOKUMENTY"},
        {"stored spelling, older documents", "DOKUMENTY/FIRMA1/5", "%DATAPATH%Dokumenty/FIRMA1/OBRAZKY/",
         "DOKUMENTY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempData folder;
        openIn(folder, QStringLiteral("FIRMA1"));
        if (*c.existing) {
            ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(c.existing)));
        }
        if (*c.stored)
            addNastaveni(16, QLatin1String(c.stored));
        ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done)
            << port.shown().join(QLatin1Char('\n')).toStdString();

        const QString tree = folder.path() + QLatin1String(c.tree) + QStringLiteral("/FIRMA1/");
        const QString pictures = host->values().pictureFolder;
        EXPECT_EQ(pictures, tree + QStringLiteral("OBRAZKY/"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        const QString source = folder.path() + QStringLiteral("smlouva.pdf");
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString documents = DocumentFolder(session, DocumentOwner::Address, 5);
        EXPECT_EQ(documents, tree + QStringLiteral("5/"));
        EXPECT_TRUE(CopyDocumentToSharedFolder(session, {source}, DocumentOwner::Address, 5).has_value());
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("dokumenty")}, QDir::Dirs),
                  QStringList{QLatin1String(c.tree)});
        EXPECT_TRUE(port.shown().isEmpty()) << port.shown().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ProgramSettingsFixture, StoredValuesThatDoNotConvertKeepTheirDefaults) {
    struct Case {
        SettingKey key;
        const char* stored;
        std::function<bool(const ProgramSettings&)> holds;
        const char* what;
    };
    const Case cases[] = {
        {SettingKey::BasicVatRate, "abc", [](auto& s) { return s.basicVatRate == 21.0; }, "21"},
        {SettingKey::BasicVatRate, "", [](auto& s) { return s.basicVatRate == 21.0; }, "21"},
        {SettingKey::ReducedVatRate, "12,5", [](auto& s) { return s.reducedVatRate == 12.5; }, "12.5"},
        {SettingKey::ReducedVatRate, "10.25", [](auto& s) { return s.reducedVatRate == 10.25; }, "10.25"},
        {SettingKey::RoundOfferTotal, "0", [](auto& s) { return !s.roundOfferTotal; }, "off"},
        {SettingKey::RoundOfferTotal, "ano", [](auto& s) { return s.roundOfferTotal; }, "on"},
        {SettingKey::HistoryLevel, "0", [](auto& s) { return s.historyLevel == HistoryLevel::Off; }, "off"},
        {SettingKey::HistoryLevel, "7", [](auto& s) { return s.historyLevel == HistoryLevel::Detailed; },
         "2"},
        {SettingKey::HistoryLevel, "x", [](auto& s) { return s.historyLevel == HistoryLevel::Detailed; },
         "2"},
        {SettingKey::PicturesWhenPrinting, "0", [](auto& s) { return s.picturesWhenPrinting; }, "true"},
        {SettingKey::CurrencySymbol, "EUR", [](auto& s) { return s.currencySymbol == QStringLiteral("EUR"); },
         "EUR"},
    };
    for (const Case& c : cases) {
        session.agenda.execute(QStringLiteral("DELETE FROM Nastaveni WHERE IDHodnoty > 1"));
        addNastaveni(static_cast<int>(c.key), QString::fromUtf8(c.stored));
        ASSERT_EQ(LoadProgramSettings(*host), Outcome::Done);
        EXPECT_TRUE(c.holds(host->values()))
            << "key " << static_cast<int>(c.key) << " stored \"" << c.stored << "\" should read " << c.what;
    }
}

TEST_F(ProgramSettingsFixture, EverythingSavedReadsBackAndEveryKeyIsLabelled) {
    ProgramSettingsForm form = loadedForm();
    ProgramSettings& v = form.values;
    v.companyName = QStringLiteral("Elektro Šťastný s.r.o.");
    v.companyStreet = QStringLiteral("Dlouhá 5");
    v.companyPostCode = QStringLiteral("602 00");
    v.companyPlace = QStringLiteral("Brno");
    v.companyCountry = QStringLiteral("Česká republika");
    v.companyIco = QStringLiteral("12345678");
    v.companyDic = QStringLiteral("CZ12345678");
    v.companyPhone = QStringLiteral("543 210 000");
    v.companyFax = QStringLiteral("543 210 001");
    v.companyMobile = QStringLiteral("777 000 111");
    v.companyEmail = QStringLiteral("info@stastny.cz");
    v.companyWeb = QStringLiteral("www.stastny.cz");
    v.basicVatRate = 21.5;
    v.reducedVatRate = 12;
    v.roundOfferTotal = false;
    v.currencySymbol = QStringLiteral("EUR");
    v.historyLevel = HistoryLevel::Basic;
    v.registerService = {QStringLiteral("http://registr.example.cz/ares"), RegisterFormat::Xml, 40};
    v.logo = QByteArray("\x89PNG\r\n\x1a\n-not-decoded-here", 25);
    v.profile = {false, QStringLiteral("SERVIS"), false, false, true};
    form.series = {form.series.id, QStringLiteral("NAB"), 120, 3};

    ASSERT_EQ(SaveProgramSettings(*host, form), Outcome::Saved)
        << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(port.shown().isEmpty());
    EXPECT_EQ(companyLabel, v.companyName);

    const std::map<int, Row> rows = nastaveni();
    ASSERT_EQ(rows.size(), 22u);
    for (const SettingKeyInfo& keyInfo : programSettingKeys())
        EXPECT_EQ(rows.at(static_cast<int>(keyInfo.key)).label, QString::fromUtf8(keyInfo.label));
    EXPECT_EQ(rows.at(1).label, QStringLiteral("Firma - název"));
    EXPECT_EQ(rows.at(19).label, QStringLiteral("Hisotire akcí - úroveň logování"));
    EXPECT_EQ(rows.at(15).value, QStringLiteral("0"));
    EXPECT_EQ(rows.at(17).value, QStringLiteral("-1"));
    EXPECT_EQ(rows.at(19).value, QStringLiteral("1"));
    EXPECT_EQ(rows.at(20).value, QStringLiteral("http://registr.example.cz/ares"));
    EXPECT_EQ(rows.at(21).value, QStringLiteral("XML"));
    EXPECT_EQ(rows.at(22).value, QStringLiteral("40"));
    EXPECT_EQ(rows.at(16).value, QStringLiteral("%DATAPATH%Dokumenty/FIRMA1/OBRAZKY/"));
    EXPECT_EQ(profileValue(1), QStringLiteral("0"));
    EXPECT_EQ(profileValue(2), QStringLiteral("SERVIS"));
    EXPECT_EQ(profileValue(21), QStringLiteral("0"));
    EXPECT_EQ(profileValue(22), QStringLiteral("0"));
    EXPECT_EQ(profileValue(44), QStringLiteral("-1"));

    // A later start of the program on the same data reads it all back.
    openIn(data, QStringLiteral("FIRMA1"));
    ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done)
        << port.shown().join(QLatin1Char('\n')).toStdString();
    const ProgramSettings& r = host->values();
    for (const SettingKeyInfo& keyInfo : programSettingKeys())
        EXPECT_EQ(r.storedText(keyInfo.key), v.storedText(keyInfo.key))
            << "key " << static_cast<int>(keyInfo.key);
    EXPECT_EQ(r.logo, v.logo);
    EXPECT_EQ(logosShown.back(), v.logo);
    EXPECT_EQ(r.profile.defaultTemplate, QStringLiteral("SERVIS"));
    EXPECT_FALSE(r.profile.printAfterNewOffer);
    EXPECT_FALSE(r.profile.askBeforeLeavingOffer);
    EXPECT_TRUE(r.profile.addMarkedItemsInBulk);
    EXPECT_EQ(session.companyDisplayName, v.companyName);
    const NumberSeries series = ReadOfferSeries(session.agenda);
    EXPECT_EQ(series.prefix, QStringLiteral("NAB"));
    EXPECT_EQ(series.nextNumber, 120);
    EXPECT_EQ(series.places, 3);
}

TEST_F(ProgramSettingsFixture, SavingTwiceUpdatesTheRowsInsteadOfAddingOnes) {
    for (const char* name : {"První", "Druhá"}) {
        ProgramSettingsForm form = loadedForm();
        form.values.companyName = QString::fromUtf8(name);
        ASSERT_EQ(SaveProgramSettings(*host, form), Outcome::Saved);
    }
    EXPECT_EQ(nastaveni().at(1).value, QStringLiteral("Druhá"));
    for (const char* table : {"ImgData", "CisRady"})
        EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
                      .at(0, 0)
                      .toInt(),
                  1)
            << table;
}

TEST(PictureFolder, StoredRelativeToTheDataFolderOnlyWhenInsideIt) {
    const QString dataFolder = QStringLiteral("/srv/orvelan/data/");
    struct Case {
        const char* folder;
        const char* stored;
    };
    const Case cases[] = {
        {"/srv/orvelan/data/DOKUMENTY/FIRMA1/OBRAZKY/", "%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/"},
        {"/SRV/Orvelan/Data/fotky/", "%DATAPATH%fotky/"}, // compared without regard to case
        {"/srv/orvelan/database/fotky/", "/srv/orvelan/database/fotky/"},
        {"/home/jana/obrazky/", "/home/jana/obrazky/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFolderToStored(QLatin1String(c.folder), dataFolder), QLatin1String(c.stored))
            << c.folder;

    struct Back {
        const char* stored;
        const char* folder;
    };
    const Back back[] = {
        {"%DATAPATH%DOKUMENTY/FIRMA1/OBRAZKY/", "/mnt/share/DOKUMENTY/FIRMA1/OBRAZKY/"},
        {"%DATAPATH%DOKUMENTY\\FIRMA1\\OBRAZKY", "/mnt/share/DOKUMENTY/FIRMA1/OBRAZKY/"},
        {"%datapath%fotky", "/mnt/share/fotky/"},
        {"/home/jana/obrazky", "/home/jana/obrazky/"},
    };
    for (const Back& b : back)
        EXPECT_EQ(PictureFolderFromStored(QLatin1String(b.stored), QStringLiteral("/mnt/share/")),
                  QLatin1String(b.folder))
            << b.stored;
}

TEST_F(ProgramSettingsFixture, PictureFolderInsideTheDataFolderFollowsItWhenItMoves) {
    const QString outside = QDir::tempPath() + QStringLiteral("/orvelan-obrazky/");
    struct Case {
        QString chosen; // relative to the old data folder unless absolute
        bool inside;
    };
    const Case cases[] = {{QStringLiteral("OBRAZKY/foto/"), true}, {outside, false}};
    for (const Case& c : cases) {
        test::TempData oldFolder;
        openIn(oldFolder, QStringLiteral("FIRMA1"));
        ProgramSettingsForm form = loadedForm();
        form.values.companyName = QStringLiteral("Firma");
        form.values.pictureFolder = c.inside ? oldFolder.path() + c.chosen : c.chosen;
        ASSERT_EQ(SaveProgramSettings(*host, form), Outcome::Saved);
        EXPECT_EQ(nastaveni().at(16).value, c.inside ? QStringLiteral("%DATAPATH%") + c.chosen : c.chosen);

        // The data folder is redirected to a copy of the files elsewhere.
        test::TempData newFolder;
        session.agenda.close();
        ASSERT_TRUE(QFile::copy(oldFolder.file(QStringLiteral("FIRMA1.MDB")),
                                newFolder.file(QStringLiteral("FIRMA1.MDB"))));
        openIn(newFolder, QStringLiteral("FIRMA1"));
        ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done)
            << port.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(host->values().pictureFolder, c.inside ? newFolder.path() + c.chosen : c.chosen);
        session.agenda.close();
    }
}

TEST(SettingsChecks, OkRefusesEmptyNamePrefixOrCurrencyInOrder) {
    struct Case {
        const char* name;
        const char* prefix;
        const char* currency;
        SettingsPages pages;
        const char* message; // nullptr: accepted
    };
    const SettingsPages all;
    const Case cases[] = {
        {"Firma", "NB", "Kč", all, nullptr},
        {"", "NB", "Kč", all, "Musíte vyplnit název firmy."},
        {"   ", "", "", all, "Musíte vyplnit název firmy."},
        {"Firma", " ", "Kč", all, "Musíte vyplnit prefix číselné řady."},
        {"Firma", "", "", all, "Musíte vyplnit prefix číselné řady."},
        {"Firma", "NB", "  ", all, "Musíte vyplnit symbol domácí měny (např. Kč apod.)."},
        // A hidden page cannot be corrected, so its fields are not checked.
        {"", "NB", "Kč", {false, true, true}, nullptr},
        {"Firma", "", "", {true, false, true}, nullptr},
    };
    for (const Case& c : cases) {
        ScriptedPort port;
        ProgramSettingsForm form;
        form.values.companyName = QString::fromUtf8(c.name);
        form.series.prefix = QString::fromUtf8(c.prefix);
        form.values.currencySymbol = QString::fromUtf8(c.currency);
        form.pages = c.pages;
        const bool ok = CheckProgramSettingsFields(form, port);
        const QStringList expected =
            c.message ? QStringList{QStringLiteral("information: ") + QString::fromUtf8(c.message)}
                      : QStringList{};
        EXPECT_EQ(ok, c.message == nullptr) << c.name << "|" << c.prefix << "|" << c.currency;
        EXPECT_EQ(port.shown(), expected) << c.name << "|" << c.prefix << "|" << c.currency;
    }
}

TEST_F(ProgramSettingsFixture, TheWindowIsShownWithThePagesOfTheUsersRights) {
    session.currentUser.administrator = false;
    session.currentUser.rights[static_cast<int>(Right::CompanyData)] = false;
    session.currentUser.rights[static_cast<int>(Right::ProfileSettings)] = false;
    ScriptedSettingsView view(port);
    EXPECT_EQ(ShowProgramSettings(*host, view), Outcome::Cancelled); // Storno
    ASSERT_EQ(view.seen.size(), 1u);
    EXPECT_FALSE(view.seen[0].pages.company);
    EXPECT_TRUE(view.seen[0].pages.global);
    EXPECT_FALSE(view.seen[0].pages.profile);
    EXPECT_EQ(view.seen[0].series.prefix, QStringLiteral("NB"));
    EXPECT_EQ(view.seen[0].series.places, 5);
    EXPECT_EQ(nastaveni().size(), 1u); // Storno writes nothing
}

// Another workstation's session on the same company, with the user's rights.
struct SecondSession {
    SecondSession(const Session& first, const TUser& user) : session(port) {
        session.dataFolder = first.dataFolder;
        session.programFolder = first.programFolder;
        session.companyName = first.companyName;
        session.global.open(first.global.file());
        session.agenda.open(first.companyDatabaseFile(first.companyName));
        session.currentUser = user;
        userSettings = InstallUserSettings(session);
        userSettings->profile = [] { return QStringLiteral("PETR"); };
        host = InstallProgramSettings(session, userSettings);
    }
    ScriptedPort port;
    Session session;
    std::shared_ptr<UserSettings> userSettings;
    std::shared_ptr<ProgramSettingsHost> host;
};

TEST_F(ProgramSettingsFixture, ASaveWritesOnlyTheShownPagesAndKeepsAnotherUsersChangeOnTheOthers) {
    struct Case {
        const char* what;
        bool company, global, profile;
    };
    const Case cases[] = {
        {"profile page only", false, false, true},
        {"global page only", false, true, false},
        {"company page only", true, false, false},
        {"every page", true, true, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        ++round;
        TUser user;
        user.administrator = false;
        user.rights[static_cast<int>(Right::CompanyData)] = c.company;
        user.rights[static_cast<int>(Right::GlobalSettings)] = c.global;
        user.rights[static_cast<int>(Right::ProfileSettings)] = c.profile;
        SecondSession clerk(session, user);

        const QString adminName = QStringLiteral("Správce %1").arg(round);
        const QString clerkName = QStringLiteral("Úředník %1").arg(round);
        ScriptedSettingsView view(clerk.port);
        view.steps.push_back([&](ProgramSettingsForm& f) {
            // The administrator saves while the clerk's window is open.
            ProgramSettingsForm admin = loadedForm();
            admin.values.companyName = adminName;
            admin.values.basicVatRate = 20 + round;
            admin.values.logo = adminName.toUtf8();
            admin.series.nextNumber = 100 * round;
            EXPECT_EQ(SaveProgramSettings(*host, admin), Outcome::Saved) << c.what;
            // The clerk edits what the window shows him.
            if (c.company) {
                f.values.companyName = clerkName;
                f.values.logo = clerkName.toUtf8();
            }
            if (c.global) {
                f.values.basicVatRate = 10 + round;
                f.series.nextNumber = 10 * round;
            }
            if (c.profile)
                f.values.profile.addMarkedItemsInBulk = round % 2 == 1;
            return true;
        });
        ASSERT_EQ(ShowProgramSettings(*clerk.host, view), Outcome::Saved)
            << c.what << clerk.port.shown().join(u'\n').toStdString();

        const std::map<int, Row> rows = nastaveni();
        EXPECT_EQ(rows.at(1).value, c.company ? clerkName : adminName) << c.what;
        EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Hodnota FROM ImgData WHERE IDHodnoty = 1"))
                      .at(0, 0)
                      .toBytes(),
                  (c.company ? clerkName : adminName).toUtf8())
            << c.what;
        EXPECT_EQ(rows.at(13).value, QString::number(c.global ? 10 + round : 20 + round)) << c.what;
        EXPECT_EQ(ReadOfferSeries(session.agenda).nextNumber, c.global ? 10 * round : 100 * round) << c.what;
        // The clerk's own profile is his to write, and only with its page.
        const db::ResultSet bulk = session.agenda.select(
            QStringLiteral("SELECT Hodnota FROM Uzivatelske WHERE Konfigurace = 'PETR' AND IDHodnoty = 44"));
        if (c.profile) {
            ASSERT_EQ(bulk.rowCount, 1) << c.what;
            EXPECT_EQ(bulk.at(0, 0).toString(), round % 2 == 1 ? QStringLiteral("-1") : QStringLiteral("0"))
                << c.what;
        }
        // The clerk's program goes on with what is stored, not with what his window read.
        EXPECT_EQ(clerk.host->values().companyName, c.company ? clerkName : adminName) << c.what;
        session.agenda.execute(QStringLiteral("DELETE FROM Uzivatelske WHERE Konfigurace = 'PETR'"));
    }
}

TEST_F(ProgramSettingsFixture, OkAfterAMessageKeepsTheWindowAndSavesTheCorrectedValues) {
    ScriptedSettingsView view(port);
    view.steps.push_back([](ProgramSettingsForm& f) {
        f.values.companyName = QStringLiteral("  ");
        return true;
    });
    view.steps.push_back([](ProgramSettingsForm& f) {
        f.values.companyName = QStringLiteral("Nová firma");
        return true;
    });
    EXPECT_EQ(ShowProgramSettings(*host, view), Outcome::Saved);
    EXPECT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("information: Musíte vyplnit název firmy.")});
    EXPECT_EQ(nastaveni().at(1).value, QStringLiteral("Nová firma"));
    EXPECT_EQ(host->values().companyName, QStringLiteral("Nová firma"));
}

TEST_F(ProgramSettingsFixture, ACompanyWithoutAnOfferSeriesGetsOneOnlyFromItsPage) {
    session.agenda.execute(QStringLiteral("DELETE FROM CisRady"));
    struct Case {
        bool globalPage;
        int rowsAfter;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        session.currentUser.rights[static_cast<int>(Right::GlobalSettings)] = c.globalPage;
        ScriptedSettingsView view(port);
        view.steps.push_back([&](ProgramSettingsForm& f) {
            EXPECT_EQ(f.series.prefix, QString());
            EXPECT_EQ(f.series.nextNumber, 1);
            EXPECT_EQ(f.series.places, 4);
            if (c.globalPage)
                f.series.prefix = QStringLiteral("NA");
            return true;
        });
        EXPECT_EQ(ShowProgramSettings(*host, view), Outcome::Saved)
            << port.shown().join(QLatin1Char('\n')).toStdString();
        const db::ResultSet rs = session.agenda.select(
            QStringLiteral("SELECT PrefixOzn, Cislo, PocetMist, ModulOzn FROM CisRady"));
        ASSERT_EQ(rs.rowCount, c.rowsAfter);
        if (c.rowsAfter) {
            EXPECT_EQ(rs.at(0, 0).toString(), QStringLiteral("NA"));
            EXPECT_EQ(rs.at(0, 1).toInt(), 1);
            EXPECT_EQ(rs.at(0, 2).toInt(), 4);
            EXPECT_EQ(rs.at(0, 3).toString(), QStringLiteral("NB"));
        }
    }
}

TEST_F(ProgramSettingsFixture, AFailedCompanyValueLeavesThemAllAndTheOtherGroupsStillLand) {
    failWritesOf(QStringLiteral("Nastaveni"), 13);
    ProgramSettingsForm form = loadedForm();
    form.values.companyName = QStringLiteral("Změněno");
    form.values.basicVatRate = 20;
    form.values.currencySymbol = QStringLiteral("EUR");
    form.values.logo = QByteArray("logo");
    form.values.profile.addMarkedItemsInBulk = true;
    form.series.prefix = QStringLiteral("XY");

    EXPECT_EQ(SaveProgramSettings(*host, form), Outcome::Refused);
    EXPECT_EQ(port.shown(), QStringList{QStringLiteral("error: ") + kNastaveniFailed});
    const std::map<int, Row> rows = nastaveni();
    EXPECT_EQ(rows.at(1).value, QStringLiteral("<bez názvu>")); // the keys before it are not half-saved
    EXPECT_FALSE(rows.count(18));                               // the keys after it are skipped
    EXPECT_EQ(profileValue(44), QStringLiteral("-1"));
    EXPECT_EQ(session.agenda.select(QStringLiteral("SELECT Hodnota FROM ImgData")).at(0, 0).toBytes(),
              QByteArray("logo"));
    EXPECT_EQ(ReadOfferSeries(session.agenda).prefix, QStringLiteral("XY"));
    // The settings in memory and the status bar show what is stored.
    EXPECT_EQ(host->values().companyName, QStringLiteral("<bez názvu>"));
    EXPECT_EQ(companyLabel, QStringLiteral("<bez názvu>"));
}

TEST_F(ProgramSettingsFixture, AFailedLogoWriteNamesItsTableAndTheSeriesStillLands) {
    failWritesOf(QStringLiteral("ImgData"), 1);
    ProgramSettingsForm form = loadedForm();
    form.values.companyName = QStringLiteral("Firma");
    form.series.nextNumber = 77;
    EXPECT_EQ(SaveProgramSettings(*host, form), Outcome::Refused);
    EXPECT_EQ(port.shown(),
              QStringList{QStringLiteral(
                  "error: Při ukládání záznamu do \"ImgData\" došlo k chybě: metoda \"Execute\" selhala.")});
    EXPECT_EQ(nastaveni().at(1).value, QStringLiteral("Firma"));
    EXPECT_EQ(ReadOfferSeries(session.agenda).nextNumber, 77);
}

TEST_F(ProgramSettingsFixture, ASaveRefusedByAnotherWorkstationSaysSo) {
    ProgramSettingsForm form = loadedForm();
    form.values.companyName = QStringLiteral("Firma");
    session.agenda.setBusyTimeout(20);
    db::Connection other;
    other.open(session.companyDatabaseFile(session.companyName));
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_EQ(SaveProgramSettings(*host, form), Outcome::Refused);
    other.execute(QStringLiteral("ROLLBACK"));
    const QStringList errors = port.texts(ScriptedPort::Kind::Error);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.front(),
              kNastaveniFailed + QLatin1Char('\n') + db::DbError::causeText(db::DbError::Cause::Busy));
}

TEST_F(ProgramSettingsFixture, HidingPurchasePricesActsAtOnceAndAtTheNextStart) {
    struct Case {
        bool hide;
        bool right;
        bool visible;
    };
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        session.currentUser.rights[static_cast<int>(Right::PurchasePrices)] = c.right;
        ProgramSettingsForm form = loadedForm();
        form.values.profile.hidePurchasePrices = c.hide;
        session.purchasePricesVisible = !c.visible;
        const int appliedBefore = visibilityApplied;
        ASSERT_EQ(SaveProgramSettings(*host, form), Outcome::Saved);
        EXPECT_EQ(session.purchasePricesVisible, c.visible) << c.hide << c.right;
        EXPECT_GT(visibilityApplied, appliedBefore);

        const TUser user = session.currentUser;
        openIn(data, QStringLiteral("FIRMA1"));
        session.currentUser = user;
        session.purchasePricesVisible = !c.visible;
        ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done);
        EXPECT_EQ(session.purchasePricesVisible, c.visible) << "next start " << c.hide << c.right;
    }
}

TEST_F(ProgramSettingsFixture, OpeningTheWindowKeepsTheSwitchOfThisSession) {
    ASSERT_EQ(LoadProgramSettings(*host), Outcome::Done);
    ASSERT_TRUE(session.purchasePricesVisible);
    session.purchasePricesVisible = false; // Ctrl+Q
    ScriptedSettingsView view(port);
    EXPECT_EQ(ShowProgramSettings(*host, view), Outcome::Cancelled); // Storno
    EXPECT_FALSE(session.purchasePricesVisible);
}

TEST_F(ProgramSettingsFixture, LoadingClearsTheShownLogoFirstThenShowsTheStoredOne) {
    session.agenda.execute(
        QStringLiteral("INSERT INTO ImgData (IDHodnoty, Popis, Hodnota) VALUES (2, 'x', :H)"),
        {{QStringLiteral("H"), QByteArray("other")}});
    session.agenda.execute(
        QStringLiteral("INSERT INTO ImgData (IDHodnoty, Popis, Hodnota) VALUES (1, 'x', :H)"),
        {{QStringLiteral("H"), QByteArray("logo")}});
    ASSERT_EQ(LoadProgramSettings(*host), Outcome::Done);
    ASSERT_EQ(logosShown.size(), 2u);
    EXPECT_TRUE(logosShown[0].isEmpty());
    EXPECT_EQ(logosShown[1], QByteArray("logo"));
    EXPECT_EQ(host->values().logo, QByteArray("logo"));
}

} // namespace
