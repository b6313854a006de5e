#pragma once

#include "core/Outcome.h"
#include "core/db/Connection.h"

#include <QHash>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace orv {

struct Session;

// Keys of the user settings in the company's Uzivatelske table.
enum class UserKey : int {
    PrintAfterNewOffer = 1,
    DefaultOfferTemplate = 2,
    OfferPrintForm = 3,
    OfferPrinterIndex = 4,
    OfferListLegend = 5,
    PriceListSheetId = 6,
    PriceListGroupsShown = 7,
    AddressListRecordId = 8,
    AddressListSortField = 9,
    OfferListRecordId = 10,
    OfferListSortField = 11,
    PriceGroupsSortField = 12,
    PriceItemsSortField = 13,
    PriceGroupsPanelWidth = 14,
    ImportDefinitionId = 15,
    PriceListGroupedPrintForm = 16,
    PriceListPrinterIndex = 17,
    PriceListUngroupedPrintForm = 18,
    AddressPrintForm = 19,
    AddressPrinterIndex = 20,
    AskBeforeLeavingOffer = 21,
    HidePurchasePrices = 22,
    BackupUserFolder = 23,
    BackupToStandardFolder = 24,
    BackupSharedData = 25,
    NotePrintForm = 26,
    NotePrinterIndex = 27,
    LastDocumentFolder = 28,
    DesktopNoteId = 29,
    PriceListGroupedExportForm = 30,
    PriceListGroupedExportFile = 31,
    PriceListUngroupedExportForm = 32,
    PriceListUngroupedExportFile = 33,
    OfferXmlExportFile = 34,
    OfferXmlExportProgram = 35,
    OfferXmlExportRunProgram = 36,
    OfferXmlExportFileAsParameter = 37,
    OfferSumMarkedItems = 38,
    OfferBreakdownSumMarked = 39,
    AddressXmlExportFile = 40,
    AddressXmlExportProgram = 41,
    AddressXmlExportRunProgram = 42,
    AddressXmlExportFileAsParameter = 43,
    AddMarkedItemsInBulk = 44,
    ItemsImportFileFormat = 45,
    ItemsImportKeyField = 46,
    ItemsImportFileName = 47,
    ItemsImportFirstRowIsHeader = 48,
    ItemsImportDataFieldKey = 49,
    ItemsImportDataFieldPocetMJ = 50,
    ItemsImportUseDefaultPocetMJ = 51,
    DiscountTargetWithoutVat = 52,
};

// Keys of the long user settings in UzivMemo.
enum class MemoKey : int {
    OfferListGrid = 1,
    AddressListGrid = 2,
    OfferItemsGrid = 3,
    PriceGroupsGrid = 4,
    PriceItemsGrid = 5,
    SheetPositions = 6,
    GroupPositions = 7,
    PriceListPrintFilter = 8,
};

// The four windows whose placement is kept in the shared Uzivatelske table,
// five keys each (left, top, height, width, maximised) from key 1 on.
enum class PlacedWindow : int { OfferCard = 0, OfferList = 1, AddressList = 2, PriceList = 3 };

enum class ValueType { Text, Integer, Boolean, Unspecified };

// One key of a store: its label (written into Popis with every save; empty
// for keys without one), how callers read it, and the value used when the
// key is missing or does not convert (none: the owner of the key decides).
struct KeyDef {
    int key;
    const char* label;
    ValueType type;
    const char* defaultValue; // UTF-8, nullptr = no default
};

std::span<const KeyDef> userSettingKeys();
std::span<const KeyDef> userMemoKeys();
std::span<const KeyDef> windowPlacementKeys();

// Conversions of stored text.  Booleans are written "-1" and "0"; read, "0"
// (any number equal to zero) is false, any other number true, and the words
// "True"/"False" (any letter case) as written.  Nothing for text that does
// not convert, the empty text included.
std::optional<bool> textToBool(const QString& text);
std::optional<qint64> textToInt(const QString& text);
QString boolToText(bool value);

// One key-value store: the rows of one profile in one table (Uzivatelske or
// UzivMemo) on one connection.  load() reads every row of the profile into
// memory; the program then reads and changes the values in memory, and
// save() writes chosen keys back in one transaction: the key's row of the
// profile is updated, or inserted when the profile has none.  Owners of keys
// that are written the moment their operation ends use saveNow().
class SettingsStore {
public:
    SettingsStore(db::Connection& connection, QString table, std::span<const KeyDef> keys,
                  std::function<QString()> profile);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Replaces the values in memory with the rows of the current profile.
    // Raises db::DbError when the rows cannot be read.
    void load();
    bool isLoaded() const { return m_loaded; }
    // The profile of the last load; saves go to it.
    const QString& profile() const { return m_profile; }
    const QString& table() const { return m_table; }

    const KeyDef* keyInfo(int key) const;
    bool has(int key) const { return m_values.contains(key); }
    // The value in memory; the empty text for a missing key.
    QString stored(int key) const { return m_values.value(key); }
    void setStored(int key, const QString& value) { m_values.insert(key, value); }

    // Typed reads with the key's default for a missing or unconvertible value
    // (false, 0 or the empty text for a key without a default).
    QString text(int key) const;
    bool boolValue(int key) const;
    qint64 intValue(int key) const;
    // Nothing when the value is missing or does not convert.
    std::optional<bool> tryBool(int key) const;
    std::optional<qint64> tryInt(int key) const;

    void setText(int key, const QString& value) { setStored(key, value); }
    void setBool(int key, bool value) { setStored(key, boolToText(value)); }
    void setInt(int key, qint64 value) { setStored(key, QString::number(value)); }

    // What a save writes for the key: booleans and integers in their written
    // form (a value that did not convert becomes the default), text as it
    // is; nothing for a key with neither a value nor a default.
    std::optional<QString> valueToWrite(int key) const;

    // Writes the keys in the order given, in one transaction.  Nothing is
    // written before a load (the values in memory would be only defaults).
    // Write errors are not shown; false when the save did not land.
    bool save(std::span<const int> keys);
    bool save(std::initializer_list<int> keys) {
        return save(std::span<const int>(keys.begin(), keys.size()));
    }
    // Sets the value in memory and writes that one key at once.
    bool saveNow(int key, const QString& value);
    // Reads that one key from the table at once (another workstation of the
    // profile may have written it) into memory; the empty text when the
    // profile has no row for it.  Raises db::DbError when it cannot read.
    QString loadNow(int key);

private:
    bool writeKeys(std::span<const int> keys);

    db::Connection& m_connection;
    QString m_table;
    std::span<const KeyDef> m_keys;
    std::function<QString()> m_profileOf;
    QString m_profile;
    QHash<int, QString> m_values;
    bool m_loaded = false;
};

// A store addressed by one of the key enums, so callers write
// settings.boolValue(UserKey::OfferListLegend).
template <typename Key> class TypedStore : public SettingsStore {
public:
    using SettingsStore::save;
    using SettingsStore::SettingsStore;

    const KeyDef* keyInfo(Key k) const { return SettingsStore::keyInfo(i(k)); }
    bool has(Key k) const { return SettingsStore::has(i(k)); }
    QString stored(Key k) const { return SettingsStore::stored(i(k)); }
    QString text(Key k) const { return SettingsStore::text(i(k)); }
    bool boolValue(Key k) const { return SettingsStore::boolValue(i(k)); }
    qint64 intValue(Key k) const { return SettingsStore::intValue(i(k)); }
    std::optional<bool> tryBool(Key k) const { return SettingsStore::tryBool(i(k)); }
    std::optional<qint64> tryInt(Key k) const { return SettingsStore::tryInt(i(k)); }
    void setText(Key k, const QString& v) { SettingsStore::setText(i(k), v); }
    void setBool(Key k, bool v) { SettingsStore::setBool(i(k), v); }
    void setInt(Key k, qint64 v) { SettingsStore::setInt(i(k), v); }
    bool saveNow(Key k, const QString& v) { return SettingsStore::saveNow(i(k), v); }
    QString loadNow(Key k) { return SettingsStore::loadNow(i(k)); }
    bool save(std::initializer_list<Key> keys) {
        std::vector<int> ints;
        for (Key k : keys)
            ints.push_back(i(k));
        return SettingsStore::save(ints);
    }

private:
    static int i(Key k) { return static_cast<int>(k); }
};

// The user settings of the company (Uzivatelske), keys 1-52.
class UserSetting : public TypedStore<UserKey> {
public:
    using TypedStore::TypedStore;
    // A sort column name: upper-cased, the key's default when empty.
    QString sortField(UserKey key) const;
};

// The long user settings of the company (UzivMemo), keys 1-8.
using UserMemoSetting = TypedStore<MemoKey>;

// Where a window stands.  left..width are set only from values that convert.
struct Placement {
    std::optional<int> left;
    std::optional<int> top;
    std::optional<int> height;
    std::optional<int> width;
    bool maximised = true;
};

// The window placements in the shared Uzivatelske, keys 1-20.
class WindowPlacement : public SettingsStore {
public:
    using SettingsStore::SettingsStore;
    // A window without a stored "maximised" that reads false opens maximised.
    Placement placement(PlacedWindow window) const;
    // Sets the keys of the values present; "maximised" always.
    void setPlacement(PlacedWindow window, const Placement& placement);
};

// The three stores of the current profile, and the windows that take their
// values after a load and hand them back before a save.
class UserSettings {
public:
    explicit UserSettings(Session& session);
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

    // The profile name of the logged-in user (Login.Konfigurace); empty
    // when no users are defined.  Read at every load.
    std::function<QString()> profile = [] { return QString(); };

    UserSetting settings;       // company Uzivatelske
    UserMemoSetting memo;       // company UzivMemo
    WindowPlacement placements; // shared Uzivatelske

    // A window's part in the company settings: apply() runs after every
    // LoadUserSettings and reads its keys from the stores; collect() runs at
    // the start of SaveUserSettings and writes its current state into them.
    // Both run in the order of registration.
    struct Binding {
        std::function<void()> apply;
        std::function<void()> collect;
    };
    void bind(Binding binding) { m_bindings.push_back(std::move(binding)); }

    // A placed window: apply() receives the placement after
    // LoadWindowPlacements, collect() gives the current one to
    // SaveWindowPlacements.
    struct PlacementBinding {
        std::function<void(const Placement&)> apply;
        std::function<Placement()> collect;
    };
    void bindPlacement(PlacedWindow window, PlacementBinding binding);

private:
    friend Outcome LoadUserSettings(UserSettings&);
    friend bool SaveUserSettings(UserSettings&);
    friend void LoadWindowPlacements(UserSettings&);
    friend bool SaveWindowPlacements(UserSettings&);

    std::vector<Binding> m_bindings;
    std::vector<std::pair<PlacedWindow, PlacementBinding>> m_placementBindings;
};

// Part of opening a company: reads the profile's user settings and long
// settings and lets the bound windows apply them.  Done; a read error
// raises db::DbError, which the company opening reports.
Outcome LoadUserSettings(UserSettings& settings);
// Part of shut-down: the bound windows hand in their state, then the keys of
// the browse state, the grid layouts and the position lists are written,
// each store in one transaction.  Keys that their owners write themselves
// (print, export, import, profile options) are left alone.  Errors are not
// shown; false when a store did not save.
bool SaveUserSettings(UserSettings& settings);
// After log-in: reads the placements of the profile and applies them to the
// bound windows.  A read error leaves the windows as they are.
void LoadWindowPlacements(UserSettings& settings);
// At shut-down: the bound windows' placements, keys 1-20 in order.
bool SaveWindowPlacements(UserSettings& settings);

// Creates the stores for the session, reading the profile from the
// logged-in user, and installs LoadUserSettings as the session's
// loadUserSettings step (the hook keeps the stores alive too).
std::shared_ptr<UserSettings> InstallUserSettings(Session& session);

} // namespace orv
