/*
 * Tests for the per-profile user settings: the text conversions, the numbered key tables, loading
 * and saving the browse state in the company database's Uzivatelske table, grid layouts kept as
 * memo rows in UzivMemo, and window placements kept in the shared database. The fixture opens
 * temporary shared and company databases on a Session and installs a UserSettings store whose
 * profile function reads the fixture's `profile` field at call time, so a test switches profile
 * just by assigning it. nextRun builds a fresh store over the same databases to stand for a
 * restart of the program. Rows are planted with addRow and read back with rowsOf, bypassing the
 * store, so tests can check exactly what was written. A store must be loaded before
 * SaveUserSettings or SaveWindowPlacements will write anything.
 */
#include "core/UserSettings.h"
#include "core/GridColumns.h"
#include "core/Session.h"
#include "core/schema/CompanyDatabase.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/TempData.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace orv;
using test::ScriptedPort;

namespace {

// Grids kept under the price list's, the address book's and the offer list's keys: the mechanism under test
// keeps any grid's layout by its memo key and its sort column by its user key.
const GridDefinition& PriceGroupsGrid() {
    // Built once on first call and shared by every test. The empty second brace is the
    // fixed-column list, and the last two members are the memo key for the layout and the user key
    // for the sort field.
    static const GridDefinition g{
        QStringLiteral("grSkupiny"),
        {},
        {gridColumn("Nazev", "Název", 120, true), gridColumn("Kod", "Kód", 64, true)},
        MemoKey::PriceGroupsGrid,
        UserKey::PriceGroupsSortField};
    return g;
}
const GridDefinition& PriceItemsGrid() {
    // The 301 and 100 widths are the defaults that GridLayoutRoundTripsThroughTheStore expects
    // back for columns that the kept layout does not override.
    static const GridDefinition g{
        QStringLiteral("grZasoby"),
        {},
        {gridColumn("Popis", "Popis", 301, true), gridColumn("Katalog", "Katalog", 122, true),
         gridColumn("PrCenaBDPH", "Cena bez DPH", 100, true), gridColumn("Dostupnost", "D", 15, false)},
        MemoKey::PriceItemsGrid,
        UserKey::PriceItemsSortField};
    return g;
}
const GridDefinition& AddressListGrid() {
    // Misto is the third scrolling column, so a stored sort field of "misto" resolves to sort
    // column 2 in SortFieldsAreUpperCasedAndAnEmptyOneTakesTheDefault.
    static const GridDefinition g{
        QStringLiteral("grAdresar"),
        {},
        {gridColumn("Nazev", "Název", 205, true), gridColumn("Ulice", "Ulice", 170, true),
         gridColumn("Misto", "Místo", 140, true), gridColumn("Stat", "Stát", 119, false)},
        MemoKey::AddressListGrid,
        UserKey::AddressListSortField};
    return g;
}

const GridDefinition& OfferListGrid() {
    static const GridDefinition g{
        QStringLiteral("grNabidky"),
        {},
        {gridColumn("Doklad", "Doklad", 77, true), gridColumn("AdrNazev", "Název firmy", 190, true),
         gridColumn("Celkem", "Celkem s DPH", 116, true), gridColumn("Zamek", "Z", 16, false)},
        MemoKey::OfferListGrid,
        UserKey::OfferListSortField};
    return g;
}
// Leading fixed columns and no sort column, as the offer card's items.
const GridDefinition& OfferItemsGrid() {
    // With no sort key, LoadGridArrangement gives this grid an empty sort field and sort column -1
    // (see FreshCompanyGivesTheDefaults).
    static const GridDefinition g{QStringLiteral("grPolozky"),
                                  {gridColumn("C", "C", 16, false), gridColumn("N", "N", 16, false)},
                                  {gridColumn("Popis", "Popis", 261, true), gridColumn("PocetMJ", "Počet", 80, false),
                                   gridColumn("Poradi", "# Pořadí", 69, true)},
                                  MemoKey::OfferItemsGrid,
                                  std::nullopt};
    return g;
}

// One stored row as rowsOf returns it: Popis goes into label and Hodnota into value, keyed by
// IDHodnoty.
struct StoredRow {
    QString label;
    QString value;
};

class SettingsFixture : public ::testing::Test {
protected:
    // The lock folder is created before the databases are opened, and both databases are open
    // before InstallUserSettings runs. `profile` starts empty, so tests that never assign it work
    // in the empty profile.
    SettingsFixture() : session(port) {
        session.dataFolder = data.path();
        session.programFolder = data.path();
        session.companyName = QStringLiteral("DEMO");
        QDir().mkpath(session.lockFolder());
        session.global.open(data.createShared());
        session.agenda.open(data.createCompany());
        settings = InstallUserSettings(session);
        // The lambda captures `this`, not a copy of the profile, so assigning `profile` later
        // changes which rows the next load or save uses.
        settings->profile = [this] { return profile; };
    }

    // A second run of the program on the same databases: fresh stores.
    std::shared_ptr<UserSettings> nextRun() {
        // The new store is not installed on the session and has loaded nothing. The caller must
        // run LoadUserSettings before reading values or saving.
        auto next = std::make_shared<UserSettings>(session);
        next->profile = [this] { return profile; };
        return next;
    }

    static void addRow(db::Connection& c, const char* table, const QString& profile, int key,
                       const QString& value, const QString& label = QStringLiteral("stale")) {
        // Values are bound as parameters. Only the table name is concatenated, and callers pass
        // only literals. The "stale" default label lets the tests check that a save rewrites the
        // label as well as the value.
        c.execute(QStringLiteral("INSERT INTO ") + QLatin1String(table) +
                      QStringLiteral(" (IDHodnoty, Popis, Hodnota, Konfigurace) VALUES (:K, :P, :H, :C)"),
                  {{QStringLiteral("K"), key},
                   {QStringLiteral("P"), label},
                   {QStringLiteral("H"), value},
                   {QStringLiteral("C"), profile}});
    }

    // Every row of the profile, by key; a duplicate key fails the test.
    static std::map<int, StoredRow> rowsOf(db::Connection& c, const char* table, const QString& profile) {
        // Only the given profile's rows are read. Columns 0, 1 and 2 are IDHodnoty, Popis and
        // Hodnota in that order, as the loop below indexes them.
        const db::ResultSet rs =
            c.select(QStringLiteral("SELECT IDHodnoty, Popis, Hodnota FROM ") + QLatin1String(table) +
                         QStringLiteral(" WHERE Konfigurace = :C"),
                     {{QStringLiteral("C"), profile}});
        std::map<int, StoredRow> rows;
        for (int r = 0; r < rs.rowCount; ++r) {
            const int key = static_cast<int>(rs.at(r, 0).toInt());
            // EXPECT rather than ASSERT: a duplicate is reported and the loop goes on, with the
            // later row overwriting the earlier one in the map.
            EXPECT_FALSE(rows.count(key)) << table << " has two rows for key " << key;
            rows[key] = {rs.at(r, 1).toString(), rs.at(r, 2).toString()};
        }
        return rows;
    }

    ScriptedPort port;
    test::TempData data;
    Session session;
    QString profile;
    std::shared_ptr<UserSettings> settings;
};

// The two readers differ in tolerance. Booleans accept any number, so "2.5" is true and "0.0" is
// false, and they accept True/False in any letter case. Integers accept only whole numbers, with
// surrounding blanks trimmed (" 161 " gives 161). Empty text and other words give nullopt from
// both.
TEST(SettingConversions, BooleansAndIntegersReadTolerantly) {
    struct Case {
        const char* text;
        std::optional<bool> boolean;
        std::optional<qint64> integer;
    };
    const Case cases[] = {
        {"-1", true, -1},
        {"0", false, 0},
        {"1", true, 1},
        {"7", true, 7},
        {"True", true, std::nullopt},
        {"False", false, std::nullopt},
        {"true", true, std::nullopt},
        {"FALSE", false, std::nullopt},
        {" 161 ", true, 161},
        {"0.0", false, std::nullopt},
        {"2.5", true, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"ano", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(textToBool(text), c.boolean) << c.text;
        EXPECT_EQ(textToInt(text), c.integer) << c.text;
    }
    // Booleans are written in the program's own -1/0 form, whatever form was read.
    EXPECT_EQ(boolToText(true), QStringLiteral("-1"));
    EXPECT_EQ(boolToText(false), QStringLiteral("0"));
}

TEST(SettingKeys, TablesAreCompleteAndLabelled) {
    // Each table must have exactly its count of entries, numbered 1 to count in table order, so
    // entry i always holds key i+1.
    const std::pair<std::span<const KeyDef>, int> tables[] = {
        {userSettingKeys(), 52}, {userMemoKeys(), 8}, {windowPlacementKeys(), 20}};
    for (const auto& [keys, count] : tables) {
        ASSERT_EQ(static_cast<int>(keys.size()), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(keys[static_cast<std::size_t>(i)].key, i + 1);
    }
    // Only the two profile keys that the program settings own have no label.
    for (const KeyDef& k : userSettingKeys())
        EXPECT_EQ(QString::fromUtf8(k.label).isEmpty(), k.key == 1 || k.key == 2) << k.key;
}

TEST_F(SettingsFixture, FreshCompanyGivesTheDefaults) {
    // An empty table still loads with Outcome::Done, and every value then comes from the defaults.
    ASSERT_EQ(LoadUserSettings(*settings), Outcome::Done);
    const UserSetting& s = settings->settings;
    struct BoolCase {
        UserKey key;
        bool expected;
    };
    for (const BoolCase& c : {BoolCase{UserKey::PrintAfterNewOffer, true},
                              {UserKey::OfferListLegend, true},
                              {UserKey::PriceListGroupsShown, true},
                              {UserKey::AskBeforeLeavingOffer, true},
                              {UserKey::HidePurchasePrices, false},
                              {UserKey::BackupToStandardFolder, true},
                              {UserKey::BackupSharedData, false},
                              {UserKey::OfferSumMarkedItems, false},
                              {UserKey::AddMarkedItemsInBulk, false},
                              {UserKey::DiscountTargetWithoutVat, true}})
        EXPECT_EQ(s.boolValue(c.key), c.expected) << static_cast<int>(c.key);
    struct IntCase {
        UserKey key;
        qint64 expected;
    };
    for (const IntCase& c : {IntCase{UserKey::PriceListSheetId, 1},
                             {UserKey::AddressListRecordId, 1},
                             {UserKey::OfferListRecordId, 1},
                             {UserKey::PriceGroupsPanelWidth, 161},
                             {UserKey::ImportDefinitionId, 1},
                             {UserKey::DesktopNoteId, -1001}})
        EXPECT_EQ(s.intValue(c.key), c.expected) << static_cast<int>(c.key);
    EXPECT_EQ(s.text(UserKey::DefaultOfferTemplate), QString());
    EXPECT_EQ(s.text(UserKey::BackupUserFolder), QString());

    // Every grid with its default columns, sorted by its default field.
    struct GridCase {
        const GridDefinition* grid;
        const char* sortField;
        int sortColumn;
    };
    // The default sort field is the first scrolling column's field name in upper case, with sort
    // column 0. The grid with no sort key gets "" and -1.
    const GridCase grids[] = {{&AddressListGrid(), "NAZEV", 0},
                              {&OfferListGrid(), "DOKLAD", 0},
                              {&OfferItemsGrid(), "", -1},
                              {&PriceGroupsGrid(), "NAZEV", 0},
                              {&PriceItemsGrid(), "POPIS", 0}};
    for (const GridCase& g : grids) {
        const GridArrangement a = LoadGridArrangement(*settings, *g.grid);
        EXPECT_EQ(a.columns, g.grid->columns) << g.grid->objectName.toStdString();
        EXPECT_EQ(a.sortField, QString::fromUtf8(g.sortField)) << g.grid->objectName.toStdString();
        EXPECT_EQ(a.sortColumn, g.sortColumn) << g.grid->objectName.toStdString();
    }
}

TEST_F(SettingsFixture, StoredTextThatDoesNotConvertGivesTheDefault) {
    struct Case {
        UserKey key;
        const char* stored;
        bool asBool;
        qint64 expected; // the boolean as 0/1 when asBool
    };
    // expected holds the default whenever the stored text does not convert. For example, "ano" is
    // no boolean, so the default true stays, and "x" is no integer, so PriceListSheetId keeps 1.
    // "5" converts to true.
    const Case cases[] = {
        {UserKey::OfferListLegend, "0", true, 0},
        {UserKey::PriceListGroupsShown, "False", true, 0},
        {UserKey::BackupSharedData, "True", true, 1},
        {UserKey::OfferSumMarkedItems, "-1", true, 1},
        {UserKey::HidePurchasePrices, "5", true, 1},
        {UserKey::BackupToStandardFolder, "ano", true, 1}, // default true
        {UserKey::OfferBreakdownSumMarked, "", true, 0},   // default false
        {UserKey::PriceGroupsPanelWidth, "240", false, 240},
        {UserKey::PriceListSheetId, "x", false, 1},
        {UserKey::DesktopNoteId, "", false, -1001},
        {UserKey::AddressListRecordId, "77", false, 77},
    };
    // All rows go into the fixture's empty profile, which is the profile the store loads below.
    for (const Case& c : cases)
        addRow(session.agenda, "Uzivatelske", profile, static_cast<int>(c.key), QString::fromUtf8(c.stored));
    LoadUserSettings(*settings);
    for (const Case& c : cases) {
        if (c.asBool)
            EXPECT_EQ(settings->settings.boolValue(c.key), c.expected != 0) << c.stored;
        else
            EXPECT_EQ(settings->settings.intValue(c.key), c.expected) << c.stored;
    }
}

TEST_F(SettingsFixture, SortFieldsAreUpperCasedAndAnEmptyOneTakesTheDefault) {
    // Keys 9 and 11 are the address list's and the offer list's sort fields, as the assertions
    // below show.
    addRow(session.agenda, "Uzivatelske", profile, 9, QStringLiteral("misto"));
    addRow(session.agenda, "Uzivatelske", profile, 11, QString());
    LoadUserSettings(*settings);
    EXPECT_EQ(settings->settings.sortField(UserKey::AddressListSortField), QStringLiteral("MISTO"));
    // The empty stored value falls back to the default, upper-cased as DOKLAD.
    EXPECT_EQ(settings->settings.sortField(UserKey::OfferListSortField), QStringLiteral("DOKLAD"));
    // The upper-cased MISTO must still match the column whose field name is Misto, so field names
    // are compared without regard to letter case.
    const GridArrangement a = LoadGridArrangement(*settings, AddressListGrid());
    ASSERT_EQ(a.sortColumn, 2);
    EXPECT_EQ(a.columns[2].fieldName, QStringLiteral("Misto"));
}

TEST_F(SettingsFixture, BooleansAreWrittenMinusOneAndZeroWithTheirLabels) {
    // Key 24 is stored as "True" under a different label, and key 14 holds "abc", which is no
    // integer, so the save writes the default 161 for it.
    addRow(session.agenda, "Uzivatelske", profile, 24, QStringLiteral("True"), QStringLiteral("old label"));
    addRow(session.agenda, "Uzivatelske", profile, 14, QStringLiteral("abc"));
    LoadUserSettings(*settings);
    settings->settings.setBool(UserKey::OfferListLegend, false);
    settings->settings.setBool(UserKey::OfferSumMarkedItems, true);
    settings->settings.setInt(UserKey::OfferListRecordId, 42);
    ASSERT_TRUE(SaveUserSettings(*settings));

    const auto rows = rowsOf(session.agenda, "Uzivatelske", profile);
    struct Case {
        int key;
        const char* label;
        const char* value;
    };
    const Case cases[] = {
        {5, "Nabídky - zobrazení legendy", "0"},     {38, "Součet ozn. pol. v nabídce", "-1"},
        {24, "Záloha do standardní složky", "-1"}, // "True" read, written in the program's form
        {7, "Ceník - zobrazené skupiny", "-1"},    // never set: the default
        {25, "Záloha společných dat", "0"},          {10, "Nabídky - ID záznamu", "42"},
        {14, "Ceník - šířka panelu skupiny", "161"}, // did not convert: the default
        {29, "Poznámky - ID záznamu", "-1001"},      {11, "Nabídky - SortField", "DOKLAD"},
        {23, "Uživatelská složka pro zálohy", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(rows.count(c.key)) << c.key;
        EXPECT_EQ(rows.at(c.key).label, QString::fromUtf8(c.label)) << c.key;
        EXPECT_EQ(rows.at(c.key).value, QString::fromUtf8(c.value)) << c.key;
    }
    // Exactly the browse state: the profile options and the print, export and
    // import keys are written by their owners.
    std::vector<int> keys;
    for (const auto& [key, row] : rows)
        keys.push_back(key);
    // The save writes these 18 keys and no others. Keys such as 3 (the offer print form) and the
    // placement keys 16 to 22 are absent from the table.
    EXPECT_EQ(keys, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 23, 24, 25, 28, 29, 38, 39}));
}

TEST_F(SettingsFixture, SavingAgainUpdatesTheRowsInsteadOfAddingOnes) {
    LoadUserSettings(*settings);
    // After our load another workstation of the same profile writes a key
    // that we have not seen.
    addRow(session.agenda, "Uzivatelske", profile, 28, QStringLiteral("/tmp/jinde"));
    // Key 28 was added after the load. Three saves must update it together with the others instead
    // of inserting a second row, and rowsOf would fail on a duplicate key.
    settings->settings.setInt(UserKey::PriceGroupsPanelWidth, 200);
    ASSERT_TRUE(SaveUserSettings(*settings));
    settings->settings.setInt(UserKey::PriceGroupsPanelWidth, 250);
    ASSERT_TRUE(SaveUserSettings(*settings));
    ASSERT_TRUE(SaveUserSettings(*settings));

    const auto rows = rowsOf(session.agenda, "Uzivatelske", profile);
    // 18 rows for the profile and 18 in the whole table, so the last value written (250) replaced
    // the earlier ones in place.
    EXPECT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows.at(14).value, QStringLiteral("250"));
    const db::ResultSet all = session.agenda.select(QStringLiteral("SELECT COUNT(*) FROM Uzivatelske"));
    EXPECT_EQ(all.at(0, 0).toInt(), 18);
}

TEST_F(SettingsFixture, KeysWrittenByTheirOwnersAreLeftAloneAtShutDown) {
    LoadUserSettings(*settings);
    // The print window of this run stores its form when a report is printed.
    ASSERT_TRUE(settings->settings.saveNow(UserKey::OfferPrintForm, QStringLiteral("NABIDKA.FRX")));
    auto rows = rowsOf(session.agenda, "Uzivatelske", profile);
    ASSERT_TRUE(rows.count(3));
    EXPECT_EQ(rows.at(3).label, QStringLiteral("Nabídky - výchozí formulář"));
    EXPECT_EQ(rows.at(3).value, QStringLiteral("NABIDKA.FRX"));
    // Another workstation of the profile prints later with another form; our
    // shut-down must not put the old one back.
    session.agenda.execute(QStringLiteral("UPDATE Uzivatelske SET Hodnota = 'JINY.FRX' WHERE IDHodnoty = 3"));
    // SaveUserSettings does not write key 3, so the value changed by the other workstation
    // survives our shut-down.
    ASSERT_TRUE(SaveUserSettings(*settings));
    rows = rowsOf(session.agenda, "Uzivatelske", profile);
    EXPECT_EQ(rows.at(3).value, QStringLiteral("JINY.FRX"));
    // Our print window reads the key afresh when it opens.
    EXPECT_EQ(settings->settings.loadNow(UserKey::OfferPrintForm), QStringLiteral("JINY.FRX"));
    EXPECT_EQ(settings->settings.text(UserKey::OfferPrintForm), QStringLiteral("JINY.FRX"));
    // A key without a row reads as empty and is not recorded as present.
    EXPECT_EQ(settings->settings.loadNow(UserKey::NotePrintForm), QString());
    EXPECT_FALSE(settings->settings.has(UserKey::NotePrintForm));
}

TEST_F(SettingsFixture, TwoProfilesAreKeptApart) {
    struct Run {
        const char* profile;
        qint64 width;
        bool legend;
    };
    // The empty profile is included alongside two named ones, so an unnamed profile is also kept
    // apart from named ones.
    const Run runs[] = {{"ANNA", 200, false}, {"PETR", 300, true}, {"", 180, false}};
    for (const Run& r : runs) {
        profile = QString::fromUtf8(r.profile);
        auto run = nextRun();
        LoadUserSettings(*run);
        // Each profile's first run sees the default 161, so nothing saved by the profiles handled
        // earlier in the loop leaks into it.
        EXPECT_EQ(run->settings.intValue(UserKey::PriceGroupsPanelWidth), 161) << r.profile;
        run->settings.setInt(UserKey::PriceGroupsPanelWidth, r.width);
        run->settings.setBool(UserKey::OfferListLegend, r.legend);
        // Only the Kod column is kept, with the width doubling as a per-profile marker. On reload
        // Kod comes first with that width.
        KeepGridLayout(*run, PriceGroupsGrid(), {{QStringLiteral("Kod"), static_cast<int>(r.width)}});
        ASSERT_TRUE(SaveUserSettings(*run));
    }
    for (const Run& r : runs) {
        profile = QString::fromUtf8(r.profile);
        auto run = nextRun();
        LoadUserSettings(*run);
        EXPECT_EQ(run->settings.intValue(UserKey::PriceGroupsPanelWidth), r.width) << r.profile;
        EXPECT_EQ(run->settings.boolValue(UserKey::OfferListLegend), r.legend) << r.profile;
        const GridArrangement a = LoadGridArrangement(*run, PriceGroupsGrid());
        EXPECT_EQ(a.columns.front().fieldName, QStringLiteral("Kod"));
        EXPECT_EQ(a.columns.front().width, r.width) << r.profile;
        // Each profile ends with its own 18 settings rows and one memo row, since only one grid
        // layout was kept.
        EXPECT_EQ(rowsOf(session.agenda, "Uzivatelske", profile).size(), 18u) << r.profile;
        EXPECT_EQ(rowsOf(session.agenda, "UzivMemo", profile).size(), 1u) << r.profile;
    }
}

TEST_F(SettingsFixture, TheInstalledStoresFollowTheLoggedInUsersProfile) {
    // A second installed store. The assertions below read this one to see that loading through the
    // session reloads it.
    auto installed = InstallUserSettings(session);
    addRow(session.agenda, "Uzivatelske", QStringLiteral("SKLAD"), 14, QStringLiteral("250"));
    addRow(session.agenda, "Uzivatelske", QString(), 14, QStringLiteral("100"));
    struct Case {
        qint64 uzivId;
        const char* konfigurace;
        qint64 width;
    };
    // Two users of one profile share it; no users means the empty profile.
    for (const Case& c : {Case{1, "SKLAD", 250}, {2, "SKLAD", 250}, {3, "OBCHOD", 161}, {0, "", 100}}) {
        session.currentUser.uzivId = c.uzivId;
        session.currentUser.konfigurace = QString::fromUtf8(c.konfigurace);
        // session.loadUserSettings loads with the current user's konfigurace as the profile. Two
        // users sharing SKLAD both get 250, OBCHOD has no rows and gets the default 161, and user
        // 0 falls back to the empty profile's 100.
        ASSERT_EQ(session.loadUserSettings(), Outcome::Done);
        EXPECT_EQ(installed->settings.intValue(UserKey::PriceGroupsPanelWidth), c.width) << c.uzivId;
        EXPECT_EQ(installed->settings.profile(), QString::fromUtf8(c.konfigurace));
    }
}

TEST_F(SettingsFixture, NothingIsWrittenBeforeTheSettingsWereLoaded) {
    // A run that ended before a company was open knows only defaults, which
    // must not replace what the profile has stored.
    addRow(session.agenda, "Uzivatelske", profile, 14, QStringLiteral("240"));
    addRow(session.global, "Uzivatelske", profile, 16, QStringLiteral("50"));
    // Both savers return false and write nothing while the store has not been loaded, for the
    // company rows and the shared placement rows alike.
    EXPECT_FALSE(SaveUserSettings(*settings));
    EXPECT_FALSE(SaveWindowPlacements(*settings));
    EXPECT_EQ(rowsOf(session.agenda, "Uzivatelske", profile).size(), 1u);
    EXPECT_EQ(rowsOf(session.agenda, "Uzivatelske", profile).at(14).value, QStringLiteral("240"));
    EXPECT_EQ(rowsOf(session.global, "Uzivatelske", profile).size(), 1u);
}

TEST_F(SettingsFixture, OpeningTheCompanyLoadsTheSettingsAndBoundWindowsApplyThem) {
    // The company database is closed and written through a separate connection to its file, so the
    // value 222 reaches the store only through OpenCompanyDatabase.
    session.agenda.close();
    addRow(session.global, "Uzivatelske", profile, 1, QStringLiteral("999")); // a placement, not a setting
    {
        db::Connection c;
        c.open(session.companyDatabaseFile(session.companyName));
        addRow(c, "Uzivatelske", profile, 14, QStringLiteral("222"));
    }
    qint64 appliedWidth = 0;
    int collected = 0;
    // bind registers an apply callback, run after a load, and a collect callback, run before a
    // save, which pushes window state into the settings.
    settings->bind({[&] { appliedWidth = settings->settings.intValue(UserKey::PriceGroupsPanelWidth); },
                    [&] {
                        ++collected;
                        settings->settings.setInt(UserKey::PriceGroupsPanelWidth, 333);
                    }});
    ASSERT_EQ(OpenCompanyDatabase(session), Outcome::Done)
        << port.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(appliedWidth, 222);
    // Defaults are not stored as entries: a key with no row reports has() as false even after a
    // load.
    EXPECT_FALSE(settings->settings.has(UserKey::PrintAfterNewOffer));

    ASSERT_TRUE(SaveUserSettings(*settings));
    // The collect callback ran exactly once during the save, and its 333 is the value that was
    // written.
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(rowsOf(session.agenda, "Uzivatelske", profile).at(14).value, QStringLiteral("333"));
}

TEST_F(SettingsFixture, GridLayoutRoundTripsThroughTheStore) {
    LoadUserSettings(*settings);
    // Katalog before Popis, a column that no longer exists, and a sort field
    // that names no column.
    KeepGridLayout(
        *settings, PriceItemsGrid(),
        {{QStringLiteral("katalog"), 150}, {QStringLiteral("Zruseno"), 99}, {QStringLiteral("Popis"), 280}});
    // A sort field that names no column is kept here, and the next run's arrangement must clear
    // it.
    settings->settings.setText(UserKey::PriceItemsSortField, QStringLiteral("Zruseno"));
    KeepGridLayout(*settings, OfferListGrid(), {{QStringLiteral("Celkem"), 90}});
    settings->settings.setText(UserKey::OfferListSortField, QStringLiteral("celkem"));
    ASSERT_TRUE(SaveUserSettings(*settings));

    const auto memoRows = rowsOf(session.agenda, "UzivMemo", profile);
    // Memo key 5 holds the price list grid and key 1 the offer list grid, each written with its
    // label.
    ASSERT_TRUE(memoRows.count(5));
    EXPECT_EQ(memoRows.at(5).label, QStringLiteral("Ceník - grid"));
    EXPECT_EQ(memoRows.at(1).label, QStringLiteral("Nabídky - grid"));

    auto run = nextRun();
    LoadUserSettings(*run);
    const GridArrangement items = LoadGridArrangement(*run, PriceItemsGrid());
    QStringList fields;
    for (const GridColumn& c : items.columns)
        fields << c.fieldName;
    // Kept columns come first in kept order, matched without regard to case ("katalog" finds
    // Katalog). The unknown Zruseno is dropped, and the remaining columns follow in definition
    // order.
    EXPECT_EQ(fields.join(QLatin1Char(',')), QStringLiteral("Katalog,Popis,PrCenaBDPH,Dostupnost"));
    EXPECT_EQ(items.columns[0].width, 150);
    EXPECT_EQ(items.columns[0].title, QStringLiteral("Katalog"));
    EXPECT_EQ(items.columns[1].width, 280);
    EXPECT_EQ(items.columns[2].width, 100);
    // The sort field named no column, so the arrangement has no sort column and an empty field.
    EXPECT_EQ(items.sortColumn, -1);
    EXPECT_EQ(items.sortField, QString());

    const GridArrangement offers = LoadGridArrangement(*run, OfferListGrid());
    ASSERT_EQ(offers.sortColumn, 0);
    EXPECT_EQ(offers.columns[0].fieldName, QStringLiteral("Celkem"));
    EXPECT_EQ(offers.sortField, QStringLiteral("CELKEM"));

    // The cleared sort field is what the next shut-down writes; the run
    // after that sorts by the default again.
    ASSERT_TRUE(SaveUserSettings(*run));
    // Key 13 is the price items sort field, now written empty because the arrangement cleared it.
    EXPECT_EQ(rowsOf(session.agenda, "Uzivatelske", profile).at(13).value, QString());
    auto third = nextRun();
    LoadUserSettings(*third);
    // An empty stored sort field takes the default, which is the first column's upper-cased name.
    EXPECT_EQ(LoadGridArrangement(*third, PriceItemsGrid()).sortField, QStringLiteral("POPIS"));
}

TEST(ColumnLayoutText, ReadsBackUnchanged) {
    // The layouts cover an empty list, a single column, and names with quotes, a semicolon, a tab,
    // a newline, a backslash and a non-ASCII letter, with widths from 0 upward.
    const ColumnLayout layouts[] = {
        {},
        {{QStringLiteral("Popis"), 261}},
        {{QStringLiteral("Katalog"), 0},
         {QStringLiteral("Název \"firmy\";\t\n\\"), 1200},
         {QStringLiteral("Č"), 5}},
    };
    for (const ColumnLayout& l : layouts)
        EXPECT_EQ(DecodeColumnLayout(EncodeColumnLayout(l)), l);

    // Sheet and group positions use the same encoding and must also read back equal, including a
    // negative value and a large one.
    const std::vector<SheetPosition> sheets{{1, 2, 3}, {4, 0, 9007199254740}};
    EXPECT_EQ(DecodeSheetPositions(EncodeSheetPositions(sheets)), sheets);
    const std::vector<GroupPosition> groups{{7, 8}, {9, -1}};
    EXPECT_EQ(DecodeGroupPositions(EncodeGroupPositions(groups)), groups);
}

TEST(ColumnLayoutText, UnreadableTextIsTheEmptyLayout) {
    // Each of these decodes to an empty layout: empty text, plain text, a bare array, a missing
    // Width column, a row too short, and a width that is a string, negative, or fractional.
    const char* texts[] = {
        "",
        "Popis;261",
        "[]",
        R"({"columns":["FieldName"],"rows":[["Popis"]]})",
        R"({"columns":["FieldName","Width"],"rows":[["Popis"]]})",
        R"({"columns":["FieldName","Width"],"rows":[["Popis","wide"]]})",
        R"({"columns":["FieldName","Width"],"rows":[["Popis",-5]]})",
        R"({"columns":["FieldName","Width"],"rows":[["Popis",12.5]]})",
    };
    for (const char* t : texts)
        EXPECT_TRUE(DecodeColumnLayout(QString::fromUtf8(t)).empty()) << t;
    // Columns in another order and other letter case still read.
    const ColumnLayout swapped =
        DecodeColumnLayout(QStringLiteral(R"({"columns":["width","fieldname"],"rows":[[80,"Kod"]]})"));
    EXPECT_EQ(swapped, (ColumnLayout{{QStringLiteral("Kod"), 80}}));
    // Text whose columns do not match the sheet-position columns is rejected as empty.
    EXPECT_TRUE(DecodeSheetPositions(QStringLiteral(R"({"columns":["IDSkladu","IDSkupiny"],"rows":[[1,2]]})"))
                    .empty());
}

TEST_F(SettingsFixture, WindowPlacementsLiveInTheSharedDatabase) {
    profile = QStringLiteral("ANNA");
    // Loading placements also counts as loaded for saving, which SaveWindowPlacements requires.
    LoadWindowPlacements(*settings);
    Placement given;
    given.left = 10;
    given.top = 20;
    given.height = 300;
    given.width = 400;
    given.maximised = false;
    // The placement binding pairs an apply callback (empty here) with a collect callback that
    // supplies the window's current placement when saving.
    settings->bindPlacement(PlacedWindow::PriceList, {{}, [&] { return given; }});
    ASSERT_TRUE(SaveWindowPlacements(*settings));

    const auto rows = rowsOf(session.global, "Uzivatelske", profile);
    const std::map<int, std::pair<const char*, const char*>> expected = {
        {16, {"Ceník - Left", "10"}},   {17, {"Ceník - Top", "20"}}, {18, {"Ceník - Height", "300"}},
        {19, {"Ceník - Width", "400"}}, {20, {"Ceník - Max", "0"}},
    };
    // The price list window's placement is kept under keys 16 to 20, with the maximised flag
    // written as 0 like any boolean.
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto& [key, e] : expected) {
        ASSERT_TRUE(rows.count(key)) << key;
        EXPECT_EQ(rows.at(key).label, QString::fromUtf8(e.first)) << key;
        EXPECT_EQ(rows.at(key).value, QString::fromUtf8(e.second)) << key;
    }
    // Placements go only to the shared database, never to the company rows of the profile.
    EXPECT_TRUE(rowsOf(session.agenda, "Uzivatelske", profile).empty());

    // The next run: the price list gets its place back; the offer card has
    // nothing stored and opens maximised.
    auto run = nextRun();
    std::optional<Placement> priceList;
    std::optional<Placement> offerCard;
    // The bindings are made before the load, because the load hands each bound window its
    // placement through the apply callback.
    run->bindPlacement(PlacedWindow::PriceList, {[&](const Placement& p) { priceList = p; }, {}});
    run->bindPlacement(PlacedWindow::OfferCard, {[&](const Placement& p) { offerCard = p; }, {}});
    LoadWindowPlacements(*run);
    ASSERT_TRUE(priceList && offerCard);
    EXPECT_EQ(priceList->left, 10);
    EXPECT_EQ(priceList->top, 20);
    EXPECT_EQ(priceList->height, 300);
    EXPECT_EQ(priceList->width, 400);
    EXPECT_FALSE(priceList->maximised);
    // The offer card has no stored rows, yet its apply callback still runs: with no coordinates
    // and maximised by default.
    EXPECT_FALSE(offerCard->left || offerCard->top || offerCard->height || offerCard->width);
    EXPECT_TRUE(offerCard->maximised);
}

TEST_F(SettingsFixture, PlacementValuesThatDoNotConvertAreNotApplied) {
    struct Case {
        const char* left;
        const char* max;
        std::optional<int> expectedLeft;
        bool expectedMaximised;
    };
    // Keys 6 and 10 are the offer list's left edge and maximised flag. A left value that does not
    // convert, including one too large for an int, is left unset. A flag that does not convert
    // keeps the default true.
    const Case cases[] = {
        {"15", "0", 15, false}, {"x", "False", std::nullopt, false},     {"", "-1", std::nullopt, true},
        {"-8", "ne", -8, true}, {"99999999999", "", std::nullopt, true},
    };
    for (const Case& c : cases) {
        // The table is emptied before each case so that rows from the previous case do not carry
        // over into the load.
        session.global.execute(QStringLiteral("DELETE FROM Uzivatelske"));
        addRow(session.global, "Uzivatelske", profile, 6, QString::fromUtf8(c.left));
        addRow(session.global, "Uzivatelske", profile, 10, QString::fromUtf8(c.max));
        LoadWindowPlacements(*settings);
        // The store is loaded again in each case, and the offer list's placement is read back from
        // that fresh load.
        const Placement p = settings->placements.placement(PlacedWindow::OfferList);
        EXPECT_EQ(p.left, c.expectedLeft) << c.left;
        EXPECT_EQ(p.maximised, c.expectedMaximised) << c.max;
    }
}

} // namespace
