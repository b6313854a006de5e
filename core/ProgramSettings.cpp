/*
 * Reads and writes the open company's settings: the key-value rows of the Nastaveni table (company
 * data, VAT rates, picture folder, register service and others), the logo row of ImgData, the
 * offer number series in CisRady, and the profile options kept in the user settings. kSettingKeys
 * ties each key to the label written with it, and ProgramSettings converts each key's value to and
 * from its stored text. Loading resets a ProgramSettingsHost's values to their defaults and lays
 * over them whatever rows exist. Saving writes only the pages the form showed, then reloads, so
 * the host holds what is actually stored. ShowProgramSettings puts these around the window, and
 * InstallProgramSettings hooks the loading into the session.
 */
#include "core/ProgramSettings.h"

#include "core/Paths.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/db/Connection.h"
#include "core/db/Statements.h"

#include <QDebug>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

namespace orv {

namespace {

using K = SettingKey;

// The order is that of the keys. saveCompanyValues writes in this order and stops at the first
// failure, and programSettingKeys hands this array out as keys 1-22 in order. Every entry must
// keep a label, because StoreNewCompanyVatRates looks its two keys up here.
const SettingKeyInfo kSettingKeys[] = {
    {K::CompanyName, "Firma - název", 50},
    {K::CompanyStreet, "Firma - ulice", 30},
    {K::CompanyPostCode, "Firma - PSČ", 10},
    {K::CompanyPlace, "Firma - místo", 40},
    {K::CompanyCountry, "Firma - stát", 20},
    {K::CompanyIco, "Firma - IČO", 10},
    {K::CompanyDic, "Firma - DIČ", 20},
    {K::CompanyPhone, "Firma - telefon", 30},
    {K::CompanyFax, "Firma - fax", 30},
    {K::CompanyMobile, "Firma - mobil", 30},
    {K::CompanyEmail, "Firma - e-mail", 50},
    {K::CompanyWeb, "Firma - internet", 50},
    {K::BasicVatRate, "Základní sazba DPH", 0},
    {K::ReducedVatRate, "Snížená sazba DPH", 0},
    {K::RoundOfferTotal, "Nabídky - zaokrouhlit cenu celkem", 0},
    {K::PictureFolder, "Úložiště obrázků", 0},
    {K::PicturesWhenPrinting, "Načítat obr. i při tisku nabídky", 0},
    {K::CurrencySymbol, "Symbol domácí měny", 0},
    // The label is what earlier versions wrote; other programs may look for it.
    {K::HistoryLevel, "Hisotire akcí - úroveň logování", 0},
    {K::RegisterServiceUrl, "Registr ARES - adresa služby", 0},
    {K::RegisterAnswerFormat, "Registr ARES - formát odpovědi (JSON, XML)", 0},
    {K::RegisterTimeout, "Registr ARES - časový limit dotazu (s)", 0},
};

// Matched without regard to letter case when a stored folder is expanded, so "%datapath%" written
// elsewhere expands too.
const QString kDataPathMarker = QStringLiteral("%DATAPATH%");
// The IDHodnoty of the company logo's row in ImgData, where rows are looked up by the same
// key-value scheme as in Nastaveni.
constexpr int kLogoKey = 1;

// The text member of a company value, const or not.
template <typename Settings> auto* companyText(Settings& s, SettingKey key) {
    using Text = std::conditional_t<std::is_const_v<Settings>, const QString, QString>;
    // A typed null is needed because every return of an auto* function must deduce the same
    // pointer type; a bare nullptr literal would deduce std::nullptr_t and fail to compile. Keys
    // without a text member, such as the rates, get this null, and callers then do nothing.
    Text* none = nullptr;
    switch (key) {
    case K::CompanyName:
        return &s.companyName;
    case K::CompanyStreet:
        return &s.companyStreet;
    case K::CompanyPostCode:
        return &s.companyPostCode;
    case K::CompanyPlace:
        return &s.companyPlace;
    case K::CompanyCountry:
        return &s.companyCountry;
    case K::CompanyIco:
        return &s.companyIco;
    case K::CompanyDic:
        return &s.companyDic;
    case K::CompanyPhone:
        return &s.companyPhone;
    case K::CompanyFax:
        return &s.companyFax;
    case K::CompanyMobile:
        return &s.companyMobile;
    case K::CompanyEmail:
        return &s.companyEmail;
    case K::CompanyWeb:
        return &s.companyWeb;
    case K::CurrencySymbol:
        return &s.currencySymbol;
    default:
        return none;
    }
}

// Rates are written with a decimal point whatever the workstation's locale,
// so that every workstation on a shared folder reads them back alike; a
// comma written by another program is accepted as well.
std::optional<double> rateFromText(const QString& text) {
    // Example: " 12,5 " becomes "12.5" and is read as 12.5. The C locale is used so that a
    // workstation whose locale has a decimal comma does not fail on the point.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // Text that is not a number, such as "" or "abc", gives nullopt, and takeStoredText then keeps
    // the current rate.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString rateToText(double rate) {
    // Fifteen significant digits print 21 as "21" and 12.5 as "12.5", and avoid the long tails a
    // full double precision can show, such as 0.1 printed as 0.10000000000000001.
    return QString::number(rate, 'g', 15);
}

std::optional<qint64> intFromText(const QString& text) {
    bool ok = false;
    // Only surrounding spaces are dropped: " 15 " gives 15, but "15s" or "" give nullopt.
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The rows of a key-value table by key; the first row of a key (by ID) wins.
struct KeyRow {
    // The table's own row ID, used in the WHERE clause of an UPDATE so that exactly this row
    // changes.
    qint64 id = 0;
    // The index of the Hodnota column, the same for every row of one result set.
    int valueColumn = -1;
    // The row of the result set the key was found in, for reading its value later.
    int row = -1;
};

QHash<int, KeyRow> rowsByKey(const db::ResultSet& rs) {
    QHash<int, KeyRow> rows;
    const int idCol = rs.indexOf(QStringLiteral("ID"));
    const int keyCol = rs.indexOf(QStringLiteral("IDHodnoty"));
    const int valueCol = rs.indexOf(QStringLiteral("Hodnota"));
    // Callers select with ORDER BY ID, so the first row met for a key has the lowest ID. Reads and
    // updates then go to that row, and later duplicates of the key are ignored.
    for (int r = 0; r < rs.rowCount; ++r) {
        const int key = static_cast<int>(rs.at(r, keyCol).toInt());
        if (!rows.contains(key))
            rows.insert(key, KeyRow{rs.at(r, idCol).toInt(), valueCol, r});
    }
    return rows;
}

// UPDATE of the key's row, or INSERT when the table has none.  Returns the
// rows changed; a refused statement counts as none and leaves its cause.
qint64 writeKeyValue(db::Connection& c, const QString& table, const QHash<int, KeyRow>& rows, int key,
                     const QString& label, const QVariant& value, db::DbError::Cause* cause = nullptr) {
    // IDHodnoty and Popis are rewritten on update too, so the row's label always follows
    // kSettingKeys.
    const db::Params params{{QStringLiteral("IDHodnoty"), key},
                            {QStringLiteral("Popis"), label},
                            {QStringLiteral("Hodnota"), value}};
    const auto it = rows.constFind(key);
    // The table name is joined into the SQL text, so only the fixed table names of this file are
    // passed in. The values themselves go as bound parameters.
    const QString sql =
        it != rows.cend()
            ? QStringLiteral("UPDATE ") + table +
                  QStringLiteral(
                      " SET IDHodnoty = :IDHodnoty, Popis = :Popis, Hodnota = :Hodnota WHERE ID = ") +
                  QString::number(it->id)
            : QStringLiteral("INSERT INTO ") + table +
                  QStringLiteral(" (IDHodnoty, Popis, Hodnota) VALUES (:IDHodnoty, :Popis, :Hodnota)");
    try {
        // A row deleted since `rows` was read makes the UPDATE change nothing. That returns 0, and
        // callers count it as a failure like a refused statement.
        return c.execute(sql, params);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "program settings:" << table << key << e.text();
        if (cause)
            *cause = e.cause();
        return 0;
    }
}

QHash<int, KeyRow> readKeyRows(db::Connection& c, const QString& table, db::ResultSet& rs) {
    // `rs` is filled for the caller so that the row and column numbers in the returned KeyRow
    // entries stay valid for reading values. A failed select raises db::DbError.
    rs = c.select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ID"));
    return rowsByKey(rs);
}

// Keys 1-12 are on the company page, the rest on the global one.
bool keyShown(SettingKey key, const SettingsPages& pages) {
    // This relies on the enum numbering: CompanyWeb is 12, and keys 13-22 all belong to the global
    // page.
    return static_cast<int>(key) <= static_cast<int>(K::CompanyWeb) ? pages.company : pages.global;
}

// The company values of the shown pages land together or not at all; the
// message is shown after the rollback so that no transaction waits on the
// user.  A hidden page's values are what the window read when it opened:
// writing them back would undo a change another user made meanwhile.
bool saveCompanyValues(Session& session, const ProgramSettings& values, const SettingsPages& pages) {
    // With both pages hidden nothing is written and no transaction is opened, so this counts as
    // saved.
    if (!pages.company && !pages.global)
        return true;
    bool saved = false;
    db::DbError::Cause cause = db::DbError::Cause::Other;
    try {
        // The transaction lives only inside this try block. It has ended before the message at the
        // end is shown, and without commit none of the rows written so far remain.
        db::Transaction tx(session.agenda);
        db::ResultSet rs;
        const QHash<int, KeyRow> rows = readKeyRows(session.agenda, QStringLiteral("Nastaveni"), rs);
        bool failed = false;
        for (const SettingKeyInfo& keyInfo : kSettingKeys) {
            if (!keyShown(keyInfo.key, pages))
                continue;
            // Values of the shown pages come from the form. Keys of hidden pages are skipped, so
            // their rows keep what other users stored.
            QString text = values.storedText(keyInfo.key);
            if (keyInfo.key == K::PictureFolder)
                text = PictureFolderToStored(text, session.dataFolder);
            if (writeKeyValue(session.agenda, QStringLiteral("Nastaveni"), rows,
                              static_cast<int>(keyInfo.key), QString::fromUtf8(keyInfo.label), text,
                              &cause) <= 0) {
                failed = true;
                // One failed key ends the loop, so `failed` stays true and no commit happens.
                break;
            }
        }
        if (!failed) {
            tx.commit();
            saved = true;
        }
    } catch (const db::DbError& e) {
        qWarning().noquote() << "program settings:" << e.text();
        // A failure of the select or of the commit lands here. The cause keeps the reason the
        // database gave, and the message below names the table.
        cause = e.cause();
    }
    if (!saved)
        session.port->error(db::DbError::withCause(cause, db::writeFailedText(QStringLiteral("Nastaveni"))));
    return saved;
}

bool saveLogo(Session& session, const QByteArray& logo) {
    QHash<int, KeyRow> rows;
    try {
        db::ResultSet rs;
        // Only the row IDs are needed here; the logo is written as a single row, outside any
        // transaction.
        rows = readKeyRows(session.agenda, QStringLiteral("ImgData"), rs);
    } catch (const db::DbError& e) {
        qWarning().noquote() << "program settings:" << e.text();
        session.port->error(e.withCause(db::writeFailedText(QStringLiteral("ImgData"))));
        return false;
    }
    // An empty logo is stored as an empty picture, not as null.
    const QVariant value = QVariant::fromValue(logo.isNull() ? QByteArray("") : logo);
    db::DbError::Cause cause = db::DbError::Cause::Other;
    if (writeKeyValue(session.agenda, QStringLiteral("ImgData"), rows, kLogoKey, QStringLiteral("Logo firmy"),
                      value, &cause) <= 0) {
        session.port->error(db::DbError::withCause(cause, db::writeFailedText(QStringLiteral("ImgData"))));
        return false;
    }
    return true;
}

bool saveSeries(Session& session, const NumberSeries& form) {
    // The same write message serves a failed read and a failed write, both naming CisRady.
    const QString failure = db::writeFailedText(QStringLiteral("CisRady"));
    qint64 id = 0;
    try {
        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT * FROM CisRady WHERE ModulOzn=\"") +
                                  offerSeriesCode() + QStringLiteral("\""));
        // When several rows carry the series code, the first row returned is updated. With none,
        // id stays 0 and a new row is inserted.
        if (rs.rowCount)
            id = rs.at(0, rs.indexOf(QStringLiteral("ID"))).toInt();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "program settings:" << e.text();
        session.port->error(e.withCause(failure));
        return false;
    }
    // The prefix is stored in upper case: "ab" is written as "AB", and a reload shows it so.
    const db::Params params{{QStringLiteral("PrefixOzn"), form.prefix.toUpper()},
                            {QStringLiteral("Cislo"), form.nextNumber},
                            {QStringLiteral("PocetMist"), form.places},
                            {QStringLiteral("ModulOzn"), offerSeriesCode()}};
    const QString sql =
        id > 0 ? QStringLiteral(
                     "UPDATE CisRady SET PrefixOzn = :PrefixOzn, Cislo = :Cislo, PocetMist = :PocetMist, "
                     "ModulOzn = :ModulOzn WHERE ID = ") +
                     QString::number(id)
               : QStringLiteral(
                     "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES (:PrefixOzn, "
                     ":Cislo, :PocetMist, :ModulOzn)");
    // The port and the message are handed on, so a refused statement is reported there. The result
    // is true only when at least one row changed.
    return db::ExecuteStatement(session.agenda, sql, params, *session.port, failure) > 0;
}

void setPurchasePriceVisibility(ProgramSettingsHost& host) {
    Session& session = host.session();
    // Without the right purchase prices stay hidden whatever the profile says.
    session.purchasePricesVisible =
        !host.values().profile.hidePurchasePrices && session.currentUser.has(Right::PurchasePrices);
    // The session flag is set before the callback, so the windows read the new value.
    host.applyPurchasePriceVisibility();
}

} // namespace

std::span<const SettingKeyInfo> programSettingKeys() {
    // The span covers the whole static array, so it stays valid for the whole run of the program.
    return kSettingKeys;
}

QString ProgramSettings::storedText(SettingKey key) const {
    switch (key) {
    case K::BasicVatRate:
        return rateToText(basicVatRate);
    case K::ReducedVatRate:
        return rateToText(reducedVatRate);
    case K::RoundOfferTotal:
        // Stored as "1" or "0"; takeStoredText reads it back through textToBool.
        return roundOfferTotal ? QStringLiteral("1") : QStringLiteral("0");
    case K::PictureFolder:
        return pictureFolder;
    case K::PicturesWhenPrinting:
        // The field is ignored and true is always written, matching takeStoredText, which never
        // changes the field.
        return boolToText(true);
    case K::HistoryLevel:
        // Writes the enum's number, 0-2, which takeStoredText accepts back.
        return QString::number(static_cast<int>(historyLevel));
    case K::RegisterServiceUrl:
        return registerService.baseUrl;
    case K::RegisterAnswerFormat:
        return registerService.format == RegisterFormat::Xml ? QStringLiteral("XML") : QStringLiteral("JSON");
    case K::RegisterTimeout:
        return QString::number(registerService.timeoutSeconds);
    default:
        break;
    }
    // Company texts and the currency symbol come from their member. Any key not handled above or
    // there gives an empty text.
    if (const QString* text = companyText(*this, key))
        return *text;
    return {};
}

void ProgramSettings::takeStoredText(SettingKey key, const QString& text) {
    switch (key) {
    case K::BasicVatRate:
        // If the text does not convert, the current value stays, which after a reset in
        // loadSettings is the struct's default rate.
        basicVatRate = rateFromText(text).value_or(basicVatRate);
        return;
    case K::ReducedVatRate:
        reducedVatRate = rateFromText(text).value_or(reducedVatRate);
        return;
    case K::RoundOfferTotal:
        roundOfferTotal = textToBool(text).value_or(roundOfferTotal);
        return;
    case K::PictureFolder:
        pictureFolder = text;
        return;
    case K::PicturesWhenPrinting:
        return; // always true
    case K::HistoryLevel:
        // Values outside 0-2 are ignored: "3" or "-1" leave the current level, so the cast below
        // only ever gets a defined enumerator.
        if (const auto v = intFromText(text); v && *v >= 0 && *v <= 2)
            historyLevel = static_cast<HistoryLevel>(*v);
        return;
    case K::RegisterServiceUrl:
        // An emptied address falls back to the register's public one rather
        // than to requests that cannot go anywhere.
        registerService.baseUrl =
            text.trimmed().isEmpty() ? RegisterService::defaultRegisterUrl() : text.trimmed();
        return;
    case K::RegisterAnswerFormat:
        // Only "XML" or "JSON" in any letter case and with any surrounding spaces change the
        // format. Any other text keeps the current one.
        if (text.trimmed().compare(QLatin1String("XML"), Qt::CaseInsensitive) == 0)
            registerService.format = RegisterFormat::Xml;
        else if (text.trimmed().compare(QLatin1String("JSON"), Qt::CaseInsensitive) == 0)
            registerService.format = RegisterFormat::Json;
        return;
    case K::RegisterTimeout:
        // Example: "30" sets 30 seconds, while "0", "301" or "abc" keep the current timeout.
        if (const auto v = intFromText(text); v && *v >= 1 && *v <= 300)
            registerService.timeoutSeconds = static_cast<int>(*v);
        return;
    default:
        break;
    }
    // Every key not handled above reaches here; those without a text member get a null target and
    // are ignored.
    if (QString* target = companyText(*this, key))
        *target = text;
}

RegisterService ReadRegisterService(db::Connection& agenda) {
    // A fresh ProgramSettings supplies the defaults for any of the three keys the table lacks.
    ProgramSettings s;
    // The select raises db::DbError on failure. It is not caught here, as the header promises.
    const db::ResultSet rs = agenda.select(QStringLiteral("SELECT * FROM Nastaveni ORDER BY ID"));
    const QHash<int, KeyRow> rows = rowsByKey(rs);
    for (const SettingKey key : {K::RegisterServiceUrl, K::RegisterAnswerFormat, K::RegisterTimeout})
        if (const auto it = rows.constFind(static_cast<int>(key)); it != rows.cend())
            s.takeStoredText(key, rs.at(it->row, it->valueColumn).toString());
    return s.registerService;
}

RegisterService RegisterServiceOf(const Session& session) {
    // Before any company was opened there is no programSettings, so the struct's defaults are
    // returned.
    return session.programSettings ? session.programSettings->values().registerService : RegisterService{};
}

void StoreNewCompanyVatRates(db::Connection& agenda) {
    db::ResultSet rs;
    const QHash<int, KeyRow> rows = readKeyRows(agenda, QStringLiteral("Nastaveni"), rs);
    const std::pair<SettingKey, double> rates[] = {{K::BasicVatRate, kNewCompanyBasicVatRate},
                                                   {K::ReducedVatRate, kNewCompanyReducedVatRate}};
    for (const auto& [key, rate] : rates) {
        // A company that already has a row for the rate keeps it. Only missing rates are inserted,
        // as "21" and "12".
        if (rows.contains(static_cast<int>(key)))
            continue;
        // Both rate keys are in kSettingKeys, so the search finds an entry and `info` can be
        // dereferenced.
        const auto info = std::find_if(std::begin(kSettingKeys), std::end(kSettingKeys),
                                       [key](const SettingKeyInfo& i) { return i.key == key; });
        // Errors are not caught, so db::DbError reaches the caller, whose transaction then decides
        // what remains.
        agenda.execute(
            QStringLiteral(
                "INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) VALUES (:IDHodnoty, :Popis, :Hodnota)"),
            {{QStringLiteral("IDHodnoty"), static_cast<int>(key)},
             {QStringLiteral("Popis"), QString::fromUtf8(info->label)},
             {QStringLiteral("Hodnota"), rateToText(rate)}});
    }
}

QString DefaultPictureFolder(const Session& session) {
    // The path is data folder, then "Dokumenty/", the company name and "OBRAZKY/". Letter case is
    // matched against existing folders first, then the final "/" is ensured.
    return NormaliseFolder(resolveCaseInsensitive(session.dataFolder + QStringLiteral("Dokumenty/") +
                                                  session.companyName + QStringLiteral("/OBRAZKY/")));
}

QString PictureFolderToStored(const QString& folder, const QString& dataFolder) {
    // Example: with data folder "/srv/data/", the folder "/SRV/data/Pics/" is stored as
    // "%DATAPATH%Pics/". Without the emptiness test, an empty data folder would prefix every
    // folder with the marker.
    if (!dataFolder.isEmpty() && folder.startsWith(dataFolder, Qt::CaseInsensitive))
        return kDataPathMarker + folder.mid(dataFolder.size());
    return folder;
}

QString PictureFolderFromStored(const QString& stored, const QString& dataFolder) {
    QString folder = stored;
    // Every occurrence is replaced, not just a leading one; a stored folder without the marker is
    // passed on unchanged apart from normalising.
    folder.replace(kDataPathMarker, dataFolder, Qt::CaseInsensitive);
    return NormaliseFolder(folder);
}

QString offerSeriesCode() {
    // The same code selects the series and is written as ModulOzn on insert, so a series that is
    // saved is found again by its next read.
    return QStringLiteral("NB");
}

NumberSeries ReadOfferSeries(db::Connection& agenda) {
    NumberSeries series;
    const db::ResultSet rs = agenda.select(QStringLiteral("SELECT * FROM CisRady WHERE ModulOzn=\"") +
                                           offerSeriesCode() + QStringLiteral("\" ORDER BY ID"));
    // Without a row, the defaults of NumberSeries are returned: id 0, so exists() is false, an
    // empty prefix, next number 1 and 4 places.
    if (!rs.rowCount)
        return series;
    // Only the first row by ID is read; further rows with the series code are ignored.
    series.id = rs.at(0, rs.indexOf(QStringLiteral("ID"))).toInt();
    series.prefix = rs.at(0, rs.indexOf(QStringLiteral("PrefixOzn"))).toString();
    series.nextNumber = rs.at(0, rs.indexOf(QStringLiteral("Cislo"))).toInt();
    series.places = static_cast<int>(rs.at(0, rs.indexOf(QStringLiteral("PocetMist"))).toInt());
    return series;
}

bool CheckProgramSettingsFields(const ProgramSettingsForm& form, MessagePort& port,
                                ProgramSettingsField* field) {
    // Shows the text as information, records which field failed when the caller asked for it, and
    // returns false. Each check below therefore returns at its first failure, in the order of the
    // checks.
    const auto refuse = [&](const QString& text, ProgramSettingsField which) {
        port.information(text);
        if (field)
            *field = which;
        return false;
    };
    // A page the user cannot see cannot be corrected there, so only the
    // shown pages are checked.
    if (form.pages.company && form.values.companyName.trimmed().isEmpty())
        return refuse(QStringLiteral("Musíte vyplnit název firmy."), ProgramSettingsField::CompanyName);
    if (form.pages.global && form.series.prefix.trimmed().isEmpty())
        return refuse(QStringLiteral("Musíte vyplnit prefix číselné řady."),
                      ProgramSettingsField::SeriesPrefix);
    if (form.pages.global && form.values.currencySymbol.trimmed().isEmpty())
        return refuse(QStringLiteral("Musíte vyplnit symbol domácí měny (např. Kč apod.)."),
                      ProgramSettingsField::CurrencySymbol);
    return true;
}

ProgramSettingsHost::ProgramSettingsHost(Session& session, std::shared_ptr<UserSettings> userSettings)
    : m_session(session), m_userSettings(std::move(userSettings)) {}

UserSetting& ProgramSettingsHost::profileStore() const {
    // The user settings passed to the constructor must not be null, since they are dereferenced
    // here without a check.
    return m_userSettings->settings;
}

namespace {

// Set applies the profile's purchase-price option to the session, while Keep leaves the session's
// current visibility untouched.
enum class Visibility { Set, Keep };

void loadSettings(ProgramSettingsHost& host, Visibility visibility) {
    Session& session = host.session();
    ProgramSettings& s = host.values();
    // Resetting first means that keys with no row get the defaults, not values left from the
    // previously opened company.
    s = ProgramSettings{};
    // Set before the rows are read, so a company without key 16 uses the default folder.
    s.pictureFolder = DefaultPictureFolder(session);
    // The old logo is cleared at once. If a read below raises, the window shows no logo rather
    // than the previous company's.
    host.showLogo({});

    {
        const db::ResultSet rs = session.agenda.select(QStringLiteral("SELECT * FROM ImgData ORDER BY ID"));
        const QHash<int, KeyRow> rows = rowsByKey(rs);
        if (const auto it = rows.constFind(kLogoKey); it != rows.cend())
            s.logo = rs.at(it->row, it->valueColumn).toBytes();
    }
    {
        const db::ResultSet rs = session.agenda.select(QStringLiteral("SELECT * FROM Nastaveni ORDER BY ID"));
        const QHash<int, KeyRow> rows = rowsByKey(rs);
        for (const SettingKeyInfo& keyInfo : kSettingKeys)
            if (const auto it = rows.constFind(static_cast<int>(keyInfo.key)); it != rows.cend())
                s.takeStoredText(keyInfo.key, rs.at(it->row, it->valueColumn).toString());
    }
    // A folder stored in another letter case (older companies wrote "DOKUMENTY/") is the one
    // the documents share, not a second tree beside it.
    s.pictureFolder =
        NormaliseFolder(resolveCaseInsensitive(PictureFolderFromStored(s.pictureFolder, session.dataFolder)));

    UserSetting& store = host.profileStore();
    // The profile store is loaded only the first time; later loads reuse what it holds.
    if (!store.isLoaded())
        store.load();
    s.profile.printAfterNewOffer = store.boolValue(UserKey::PrintAfterNewOffer);
    s.profile.defaultTemplate = store.text(UserKey::DefaultOfferTemplate);
    s.profile.askBeforeLeavingOffer = store.boolValue(UserKey::AskBeforeLeavingOffer);
    s.profile.addMarkedItemsInBulk = store.boolValue(UserKey::AddMarkedItemsInBulk);
    s.profile.hidePurchasePrices = store.boolValue(UserKey::HidePurchasePrices);

    if (visibility == Visibility::Set)
        setPurchasePriceVisibility(host);
    // The logo is shown last, after every read has succeeded.
    host.showLogo(s.logo);
}

} // namespace

Outcome LoadProgramSettings(ProgramSettingsHost& host) {
    // Database errors raised by the reads propagate to the caller, so Done is returned only after
    // a complete load.
    loadSettings(host, Visibility::Set);
    return Outcome::Done;
}

Outcome SaveProgramSettings(ProgramSettingsHost& host, const ProgramSettingsForm& form) {
    Session& session = host.session();
    ProgramSettings& s = host.values();
    // `s` refers to the host's own values, which the reload at the end overwrites with what the
    // database holds.
    s = form.values;
    // Forced true whatever the form held, so the value in memory matches the one takeStoredText
    // keeps.
    s.picturesWhenPrinting = true;
    s.pictureFolder = NormaliseFolder(s.pictureFolder);
    session.companyDisplayName = s.companyName;
    host.setCompanyLabel(s.companyName);
    setPurchasePriceVisibility(host);

    // Only the pages the user's rights showed are written.
    bool ok = saveCompanyValues(session, s, form.pages);

    if (form.pages.profile) {
        UserSetting& store = host.profileStore();
        store.setBool(UserKey::PrintAfterNewOffer, s.profile.printAfterNewOffer);
        store.setText(UserKey::DefaultOfferTemplate, s.profile.defaultTemplate);
        store.setBool(UserKey::AskBeforeLeavingOffer, s.profile.askBeforeLeavingOffer);
        store.setBool(UserKey::AddMarkedItemsInBulk, s.profile.addMarkedItemsInBulk);
        store.setBool(UserKey::HidePurchasePrices, s.profile.hidePurchasePrices);
        // Failed writes of user settings are not shown.
        ok = store.save({UserKey::PrintAfterNewOffer, UserKey::DefaultOfferTemplate,
                         UserKey::AskBeforeLeavingOffer, UserKey::AddMarkedItemsInBulk,
                         UserKey::HidePurchasePrices}) &&
             ok;
    }

    if (form.pages.company)
        ok = saveLogo(session, s.logo) && ok;

    // The series too: written back unseen, its next number could go back
    // below numbers already given out.
    if (form.pages.global)
        ok = saveSeries(session, form.series) && ok;

    try {
        // The reload runs even after failed writes, so the host shows the stored state again. A
        // read error here makes the whole save Refused, even if every write landed.
        LoadProgramSettings(host);
    } catch (const db::DbError& e) {
        session.port->error(e.text());
        return Outcome::Refused;
    }
    // After a failed write the status bar shows what is stored, not what was typed.
    session.companyDisplayName = s.companyName;
    host.setCompanyLabel(s.companyName);
    return ok ? Outcome::Saved : Outcome::Refused;
}

Outcome ShowProgramSettings(ProgramSettingsHost& host, ProgramSettingsView& view) {
    Session& session = host.session();
    ProgramSettingsForm form;
    try {
        // Opening the window leaves a Ctrl+Q switch of this session alone;
        // only a save sets the visibility from the profile again.
        loadSettings(host, Visibility::Keep);
        // The series is read after the settings load, and an error in either returns Refused
        // before the window opens.
        form.series = ReadOfferSeries(session.agenda);
    } catch (const db::DbError& e) {
        session.port->error(e.text());
        return Outcome::Refused;
    }
    // The form gets a copy; the host's values change only if the user confirms and the save runs.
    form.values = host.values();
    const TUser& user = session.currentUser;
    form.pages = SettingsPages{user.has(Right::CompanyData), user.has(Right::GlobalSettings),
                               user.has(Right::ProfileSettings)};
    // Storno returns without writing anything, so the host keeps the values just loaded.
    if (!view.showSettings(form))
        return Outcome::Cancelled;
    return SaveProgramSettings(host, form);
}

std::shared_ptr<ProgramSettingsHost> InstallProgramSettings(Session& session,
                                                            std::shared_ptr<UserSettings> userSettings) {
    auto host = std::make_shared<ProgramSettingsHost>(session, std::move(userSettings));
    // The lambda holds a shared_ptr, so the host lives as long as the session's hook, even if the
    // caller drops its own copy.
    session.loadProgramSettings = [host] { return LoadProgramSettings(*host); };
    return host;
}

} // namespace orv
