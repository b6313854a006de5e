/*
 * Keeps per-profile settings as rows of key number (IDHodnoty), text value (Hodnota) and profile
 * (Konfigurace), with typed reads and writes. Each SettingsStore is bound to one connection, table
 * and KeyDef list: load reads every row of the profile, the getters fall back to the KeyDef
 * default, and writeKeys writes chosen keys in one transaction. It updates the first row of each
 * key, or inserts one. UserSettings holds three stores: settings and memo on the agenda
 * connection, window placements on the global one, each asking the profile callback for the
 * profile. The load and save functions run the registered bindings around load and save.
 */
#include "core/UserSettings.h"

#include "core/Session.h"

#include <QDebug>

#include <array>
#include <limits>

namespace orv {

namespace {

using V = ValueType;

// Each entry gives the key number, the label written to Popis, the value type and the default
// text. A null default means nothing is written for the key until a value is stored; true and
// false are stored as "-1" and "0".
const KeyDef kUserKeys[] = {
    {1, "", V::Boolean, "-1"},
    {2, "", V::Text, ""},
    {3, "Nabídky - výchozí formulář", V::Text, nullptr},
    {4, "Nabídky - index výchozí tiskárny", V::Integer, nullptr},
    {5, "Nabídky - zobrazení legendy", V::Boolean, "-1"},
    {6, "Ceník - ID aktivního listu", V::Integer, "1"},
    {7, "Ceník - zobrazené skupiny", V::Boolean, "-1"},
    {8, "Adresář - ID záznamu", V::Integer, "1"},
    {9, "Adresář - SortField", V::Text, "NAZEV"},
    {10, "Nabídky - ID záznamu", V::Integer, "1"},
    {11, "Nabídky - SortField", V::Text, "DOKLAD"},
    {12, "Ceník - SortField (skupiny)", V::Text, "NAZEV"},
    {13, "Ceník - SortField (položky)", V::Text, "POPIS"},
    {14, "Ceník - šířka panelu skupiny", V::Integer, "161"},
    {15, "Import - ID záznamu", V::Integer, "1"},
    {16, "Ceník se skup. - výchozí formulář", V::Text, nullptr},
    {17, "Ceník - index výchozí tiskárny", V::Integer, nullptr},
    {18, "Ceník bez skup. - výchozí formulář", V::Text, nullptr},
    {19, "Adresář - výchozí formulář", V::Text, nullptr},
    {20, "Adresář - index výchozí tiskárny", V::Integer, nullptr},
    {21, "Uživatelské - dotaz při opuštění", V::Boolean, "-1"},
    {22, "Uživatelské - nezobrazovat NC", V::Boolean, "0"},
    {23, "Uživatelská složka pro zálohy", V::Text, ""},
    {24, "Záloha do standardní složky", V::Boolean, "-1"},
    {25, "Záloha společných dat", V::Boolean, "0"},
    {26, "Poznámky - výchozí formulář", V::Text, nullptr},
    {27, "Poznámky - index výchozí tiskárny", V::Integer, nullptr},
    {28, "Poslední otevřený adresář pro DOC", V::Text, ""},
    {29, "Poznámky - ID záznamu", V::Integer, "-1001"},
    {30, "Ceník se skup. (Export) - výchozí formulář", V::Text, nullptr},
    {31, "Ceník se skup. (Export) - název souboru", V::Text, nullptr},
    {32, "Ceník bez skup. (Export) - výchozí formulář", V::Text, nullptr},
    {33, "Ceník bez skup. (Export) - název souboru", V::Text, nullptr},
    {34, "Export nabídky do XML - název souboru", V::Text, ""},
    {35, "Export nabídky do XML - název ext. programu", V::Text, ""},
    {36, "Export nabídky do XML - spustit ext. program", V::Boolean, "0"},
    {37, "Export nabídky do XML - přidat parametr", V::Boolean, "0"},
    {38, "Součet ozn. pol. v nabídce", V::Boolean, "0"},
    {39, "Součet ozn. pol. v rozpisu", V::Boolean, "0"},
    {40, "Export adresy do XML - název souboru", V::Text, ""},
    {41, "Export adresy do XML - název ext. programu", V::Text, ""},
    {42, "Export adresy do XML - spustit ext. program", V::Boolean, "0"},
    {43, "Export adresy do XML - přidat parametr", V::Boolean, "0"},
    {44, "Uživatelské - hromadné vložení položek", V::Boolean, "0"},
    {45, "Import položek - zdroj dat", V::Unspecified, nullptr},
    {46, "Import položek - spojovací klíč", V::Unspecified, nullptr},
    {47, "Import položek - jméno souboru", V::Text, nullptr},
    {48, "Import položek - nadpisy na prvním řádku", V::Boolean, nullptr},
    {49, "Import položek - sloupec spojovací klíč", V::Unspecified, nullptr},
    {50, "Import položek - sloupec počet mj", V::Unspecified, nullptr},
    {51, "Import položek - defaultní počet mj", V::Unspecified, nullptr},
    {52, "Dopočet slevy - typ ceny bez PDH", V::Boolean, "-1"},
};

// None of these keys has a default, so only keys that hold a value are ever written.
const KeyDef kMemoKeys[] = {
    {1, "Nabídky - grid", V::Text, nullptr},
    {2, "Adresář - grid", V::Text, nullptr},
    {3, "Nabídky položky - grid", V::Text, nullptr},
    {4, "Ceník skupiny - grid", V::Text, nullptr},
    {5, "Ceník - grid", V::Text, nullptr},
    {6, "Ceník - ID záznamů listů", V::Text, nullptr},
    {7, "Ceník - ID záznamů skupin", V::Text, nullptr},
    {8, "Aktuální tiskový filtr ceníku", V::Text, nullptr},
};

// Five consecutive keys per window, Left, Top, Height, Width and Max, found through
// firstPlacementKey.
const KeyDef kPlacementKeys[] = {
    {1, "Karta nabídky - Left", V::Integer, nullptr},
    {2, "Karta nabídky - Top", V::Integer, nullptr},
    {3, "Karta nabídky - Height", V::Integer, nullptr},
    {4, "Karta nabídky - Width", V::Integer, nullptr},
    {5, "Karta nabídky - Max", V::Boolean, nullptr},
    {6, "Seznam nabídek - Left", V::Integer, nullptr},
    {7, "Seznam nabídek - Top", V::Integer, nullptr},
    {8, "Seznam nabídek - Height", V::Integer, nullptr},
    {9, "Seznam nabídek - Width", V::Integer, nullptr},
    {10, "Seznam nabídek - Max", V::Boolean, nullptr},
    {11, "Seznam adresáře - Left", V::Integer, nullptr},
    {12, "Seznam adresáře - Top", V::Integer, nullptr},
    {13, "Seznam adresáře - Height", V::Integer, nullptr},
    {14, "Seznam adresáře - Width", V::Integer, nullptr},
    {15, "Seznam adresáře - Max", V::Boolean, nullptr},
    {16, "Ceník - Left", V::Integer, nullptr},
    {17, "Ceník - Top", V::Integer, nullptr},
    {18, "Ceník - Height", V::Integer, nullptr},
    {19, "Ceník - Width", V::Integer, nullptr},
    {20, "Ceník - Max", V::Boolean, nullptr},
};

// The browse state written at shut-down, in this order.  The profile options
// (1, 2, 21, 22, 44) belong to the program settings window, the print,
// export and import keys to the operations that write them when they end.
constexpr std::array<int, 18> kSavedUserKeys{5,  6,  7,  8,  9,  10, 11, 12, 13,
                                             14, 15, 23, 24, 25, 28, 29, 38, 39};
// Key 8, the current print filter, is not among the keys saved at shut-down.
constexpr std::array<int, 7> kSavedMemoKeys{1, 2, 3, 4, 5, 6, 7};

// Example: window value 2 gives key 11, and its five keys are 11 to 15.
int firstPlacementKey(PlacedWindow window) {
    return static_cast<int>(window) * 5 + 1;
}

// A value outside the int range gives no value, so that coordinate stays unset rather than being
// truncated.
std::optional<int> toInt32(std::optional<qint64> v) {
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

} // namespace

std::span<const KeyDef> userSettingKeys() {
    return kUserKeys;
}
std::span<const KeyDef> userMemoKeys() {
    return kMemoKeys;
}
std::span<const KeyDef> windowPlacementKeys() {
    return kPlacementKeys;
}

// Blanks are trimmed, so " 42 " gives 42; "4.5", "" or any text gives no value.
std::optional<qint64> textToInt(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// "True" and "False" match in any case; otherwise any number counts, so "-1" gives true and "0" or
// "0.0" give false, while "yes" gives no value.
std::optional<bool> textToBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v != 0;
}

QString boolToText(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// ---------------------------------------------------------------------------

SettingsStore::SettingsStore(db::Connection& connection, QString table, std::span<const KeyDef> keys,
                             std::function<QString()> profile)
    : m_connection(connection), m_table(std::move(table)), m_keys(keys), m_profileOf(std::move(profile)) {}

// A linear search of the table; null for a key the list does not define.
const KeyDef* SettingsStore::keyInfo(int key) const {
    for (const KeyDef& s : m_keys)
        if (s.key == key)
            return &s;
    return nullptr;
}

void SettingsStore::load() {
    // The profile is asked at each load, so a reload follows a change of profile.
    const QString profile = m_profileOf ? m_profileOf() : QString();
    const db::ResultSet rs =
        m_connection.select(QStringLiteral("SELECT * FROM ") + m_table +
                                QStringLiteral(" WHERE Konfigurace = :Konfigurace ORDER BY ID"),
                            {{QStringLiteral("Konfigurace"), profile}});
    // Columns are found by name because the query selects all of them.
    const int keyColumn = rs.indexOf(QStringLiteral("IDHodnoty"));
    const int valueColumn = rs.indexOf(QStringLiteral("Hodnota"));
    QHash<int, QString> values;
    // Should a key have several rows, the first one counts, as it does when saving.
    for (int row = 0; row < rs.rowCount; ++row) {
        const int key = static_cast<int>(rs.at(row, keyColumn).toInt());
        if (!values.contains(key))
            values.insert(key, rs.at(row, valueColumn).toString());
    }
    // The old values are replaced whole, so keys missing in the new profile fall back to their
    // defaults.
    m_values = std::move(values);
    // Later saves write to this profile, even if the callback would now give another.
    m_profile = profile;
    m_loaded = true;
}

// A stored value wins even when it is empty; the default applies only to a key without a row.
QString SettingsStore::text(int key) const {
    if (m_values.contains(key))
        return m_values.value(key);
    const KeyDef* s = keyInfo(key);
    return s && s->defaultValue ? QString::fromUtf8(s->defaultValue) : QString();
}

std::optional<bool> SettingsStore::tryBool(int key) const {
    if (!m_values.contains(key))
        return std::nullopt;
    return textToBool(m_values.value(key));
}

std::optional<qint64> SettingsStore::tryInt(int key) const {
    if (!m_values.contains(key))
        return std::nullopt;
    return textToInt(m_values.value(key));
}

bool SettingsStore::boolValue(int key) const {
    if (const auto v = tryBool(key))
        return *v;
    const KeyDef* s = keyInfo(key);
    // A stored value that does not parse falls back to the default; a missing or unparsable
    // default gives false.
    return s && s->defaultValue && textToBool(QString::fromUtf8(s->defaultValue)).value_or(false);
}

qint64 SettingsStore::intValue(int key) const {
    if (const auto v = tryInt(key))
        return *v;
    const KeyDef* s = keyInfo(key);
    // The same fallback for numbers, ending at 0.
    return s && s->defaultValue ? textToInt(QString::fromUtf8(s->defaultValue)).value_or(0) : 0;
}

// No value means the key is skipped: it has neither a stored value nor a default. Booleans and
// integers are normalised, so "True" is written as "-1" and " 7 " as "7". A stored value that does
// not parse is written back as it is when there is no default, and replaced by the default when
// there is one.
std::optional<QString> SettingsStore::valueToWrite(int key) const {
    const KeyDef* s = keyInfo(key);
    const bool hasDefault = s && s->defaultValue;
    if (!m_values.contains(key) && !hasDefault)
        return std::nullopt;
    const ValueType type = s ? s->type : ValueType::Unspecified;
    switch (type) {
    case ValueType::Boolean:
        if (!tryBool(key) && !hasDefault)
            return m_values.value(key);
        return boolToText(boolValue(key));
    case ValueType::Integer:
        if (!tryInt(key) && !hasDefault)
            return m_values.value(key);
        return QString::number(intValue(key));
    case ValueType::Text:
    case ValueType::Unspecified:
        break;
    }
    return text(key);
}

bool SettingsStore::writeKeys(std::span<const int> keys) {
    try {
        db::Transaction tx(m_connection);
        // The rows are read again here: another workstation of the same
        // profile may have added a key since our load, and a second row for
        // it would never be read.
        const db::ResultSet rs =
            m_connection.select(QStringLiteral("SELECT ID, IDHodnoty FROM ") + m_table +
                                    QStringLiteral(" WHERE Konfigurace = :Konfigurace ORDER BY ID"),
                                {{QStringLiteral("Konfigurace"), m_profile}});
        QHash<int, qint64> rowOfKey;
        for (int row = 0; row < rs.rowCount; ++row) {
            // Column 0 is ID and column 1 is IDHodnoty, in the SELECT's order; the lowest ID wins,
            // matching load.
            const int key = static_cast<int>(rs.at(row, 1).toInt());
            if (!rowOfKey.contains(key))
                rowOfKey.insert(key, rs.at(row, 0).toInt());
        }
        const QString update =
            QStringLiteral("UPDATE ") + m_table +
            QStringLiteral(" SET IDHodnoty = :IDHodnoty, Popis = :Popis, Hodnota = :Hodnota, "
                           "Konfigurace = :Konfigurace WHERE ID = ");
        const QString insert = QStringLiteral("INSERT INTO ") + m_table +
                               QStringLiteral(" (IDHodnoty, Popis, Hodnota, Konfigurace) VALUES (:IDHodnoty, "
                                              ":Popis, :Hodnota, :Konfigurace)");
        for (int key : keys) {
            const std::optional<QString> value = valueToWrite(key);
            if (!value)
                continue;
            const KeyDef* s = keyInfo(key);
            const db::Params params{{QStringLiteral("IDHodnoty"), key},
                                    {QStringLiteral("Popis"), s ? QString::fromUtf8(s->label) : QString()},
                                    {QStringLiteral("Hodnota"), *value},
                                    {QStringLiteral("Konfigurace"), m_profile}};
            const auto found = rowOfKey.constFind(key);
            // An update that finds its row gone (a restore in between) inserts instead.
            if (found != rowOfKey.cend() &&
                m_connection.execute(update + QString::number(*found), params) > 0)
                continue;
            m_connection.execute(insert, params);
            // The new row is recorded, so the same key listed twice in `keys` updates it instead
            // of inserting a second row.
            rowOfKey.insert(key, m_connection.lastInsertId());
        }
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        // A database error is only logged and reported as false; the commit is never reached.
        qWarning().noquote() << "user settings not saved to" << m_table << ":" << e.text();
        return false;
    }
}

bool SettingsStore::save(std::span<const int> keys) {
    // Before a load nothing is written, so defaults never overwrite the rows of a profile that was
    // not read.
    if (!m_loaded || !m_connection.isOpen())
        return false;
    return writeKeys(keys);
}

bool SettingsStore::saveNow(int key, const QString& value) {
    // The value is kept in memory even when the connection is closed and false is returned.
    setStored(key, value);
    if (!m_connection.isOpen())
        return false;
    // Without a load, the profile is taken now so the row goes to the current profile.
    if (!m_loaded)
        m_profile = m_profileOf ? m_profileOf() : QString();
    const int keys[] = {key};
    return writeKeys(keys);
}

// Reads one key directly, taking the first row by ID. A missing row also removes the value in
// memory, so the getters fall back to the default.
QString SettingsStore::loadNow(int key) {
    const QString profile = m_loaded ? m_profile : (m_profileOf ? m_profileOf() : QString());
    const db::ResultSet rs = m_connection.select(
        QStringLiteral("SELECT Hodnota FROM ") + m_table +
            QStringLiteral(" WHERE Konfigurace = :Konfigurace AND IDHodnoty = :IDHodnoty ORDER BY ID"),
        {{QStringLiteral("Konfigurace"), profile}, {QStringLiteral("IDHodnoty"), key}});
    if (rs.rowCount == 0) {
        m_values.remove(key);
        return {};
    }
    const QString value = rs.at(0, 0).toString();
    m_values.insert(key, value);
    return value;
}

// ---------------------------------------------------------------------------

QString UserSetting::sortField(UserKey key) const {
    // A stored value is upper-cased; an empty one gives the default as written in the key list.
    const QString field = stored(key).toUpper();
    if (!field.isEmpty())
        return field;
    const KeyDef* s = keyInfo(key);
    return s && s->defaultValue ? QString::fromUtf8(s->defaultValue) : QString();
}

Placement WindowPlacement::placement(PlacedWindow window) const {
    const int first = firstPlacementKey(window);
    Placement p;
    p.left = toInt32(tryInt(first));
    p.top = toInt32(tryInt(first + 1));
    p.height = toInt32(tryInt(first + 2));
    p.width = toInt32(tryInt(first + 3));
    // A missing or unparsable Max key counts as maximised.
    p.maximised = tryBool(first + 4).value_or(true);
    return p;
}

void WindowPlacement::setPlacement(PlacedWindow window, const Placement& p) {
    const int first = firstPlacementKey(window);
    // Unset coordinates are not written, so the stored values of those keys stay as they were.
    const std::optional<int> values[] = {p.left, p.top, p.height, p.width};
    for (int i = 0; i < 4; ++i)
        if (values[i])
            setInt(first + i, *values[i]);
    setBool(first + 4, p.maximised);
}

// ---------------------------------------------------------------------------

UserSettings::UserSettings(Session& session)
    : settings(session.agenda, QStringLiteral("Uzivatelske"), userSettingKeys(),
               [this] { return profile(); }),
      memo(session.agenda, QStringLiteral("UzivMemo"), userMemoKeys(), [this] { return profile(); }),
      placements(session.global, QStringLiteral("Uzivatelske"), windowPlacementKeys(),
                 [this] { return profile(); }) {}

void UserSettings::bindPlacement(PlacedWindow window, PlacementBinding binding) {
    m_placementBindings.emplace_back(window, std::move(binding));
}

Outcome LoadUserSettings(UserSettings& s) {
    s.settings.load();
    s.memo.load();
    // The bindings apply only after both stores are loaded, so they read current values.
    for (const UserSettings::Binding& b : s.m_bindings)
        if (b.apply)
            b.apply();
    return Outcome::Done;
}

bool SaveUserSettings(UserSettings& s) {
    if (!s.settings.isLoaded())
        return false;
    // Collecting comes first, so the stores hold the windows' current state when written.
    for (const UserSettings::Binding& b : s.m_bindings)
        if (b.collect)
            b.collect();
    const bool settingsSaved = s.settings.save(kSavedUserKeys);
    // Both stores are written even when the first one fails.
    const bool memoSaved = s.memo.save(kSavedMemoKeys);
    return settingsSaved && memoSaved;
}

void LoadWindowPlacements(UserSettings& s) {
    try {
        // When loading fails, the store stays unloaded, so SaveWindowPlacements returns false
        // without writing.
        s.placements.load();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "window placements not read:" << e.text();
        return;
    }
    for (const auto& [window, b] : s.m_placementBindings)
        if (b.apply)
            b.apply(s.placements.placement(window));
}

bool SaveWindowPlacements(UserSettings& s) {
    if (!s.placements.isLoaded())
        return false;
    for (const auto& [window, b] : s.m_placementBindings) {
        if (!b.collect)
            continue;
        s.placements.setPlacement(window, b.collect());
    }
    // Keys 1 to 20 are every placement key of the four windows.
    std::array<int, 20> keys{};
    for (int i = 0; i < 20; ++i)
        keys[static_cast<std::size_t>(i)] = i + 1;
    return s.placements.save(keys);
}

std::shared_ptr<UserSettings> InstallUserSettings(Session& session) {
    auto settings = std::make_shared<UserSettings>(session);
    // Read at each call, so the profile follows the user who is logged in at the time of the load
    // or save.
    settings->profile = [&session] { return session.currentUser.konfigurace; };
    // The lambda keeps a copy of the shared pointer, so the session keeps the settings alive.
    session.loadUserSettings = [settings] { return LoadUserSettings(*settings); };
    return settings;
}

} // namespace orv
