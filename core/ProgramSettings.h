#pragma once

#include "core/Messages.h"
#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace orv {

struct Session;
class UserSettings;
class UserSetting;

namespace db {
class Connection;
}

// Keys of the company-wide settings in the company's Nastaveni table.
enum class SettingKey : int {
    CompanyName = 1,
    CompanyStreet = 2,
    CompanyPostCode = 3,
    CompanyPlace = 4,
    CompanyCountry = 5,
    CompanyIco = 6,
    CompanyDic = 7,
    CompanyPhone = 8,
    CompanyFax = 9,
    CompanyMobile = 10,
    CompanyEmail = 11,
    CompanyWeb = 12,
    BasicVatRate = 13,
    ReducedVatRate = 14,
    RoundOfferTotal = 15,
    PictureFolder = 16,
    PicturesWhenPrinting = 17,
    CurrencySymbol = 18,
    HistoryLevel = 19,
    // The business register's service: a change of its interface is a
    // matter of settings, not of a new program.
    RegisterServiceUrl = 20,
    RegisterAnswerFormat = 21,
    RegisterTimeout = 22,
};
constexpr int kFirstSettingKey = 1;
constexpr int kLastSettingKey = 22;

struct SettingKeyInfo {
    SettingKey key;
    const char* label; // written into Popis with every save (UTF-8)
    int maxLength;     // of the window field; 0 = no limit
};
// Keys 1-22 in order.
std::span<const SettingKeyInfo> programSettingKeys();

// How offers are recorded in the action history.
enum class HistoryLevel : int { Off = 0, Basic = 1, Detailed = 2 };

// The personal options of the profile page; they live in the user settings
// of the current profile (keys 1, 2, 21, 22 and 44).
struct ProfileOptions {
    bool printAfterNewOffer = true;    // key 1
    QString defaultTemplate;           // key 2: NabSablony.Zkratka, empty = none
    bool askBeforeLeavingOffer = true; // key 21
    bool hidePurchasePrices = false;   // key 22
    bool addMarkedItemsInBulk = false; // key 44

    bool usesTemplate() const { return !defaultTemplate.isEmpty(); }
};

// How the business register answers: the current JSON interface, or the
// XML of its older standard-data query.
enum class RegisterFormat : int { Json = 0, Xml = 1 };

// Where and how the business register is asked.
struct RegisterService {
    QString baseUrl = defaultRegisterUrl();
    RegisterFormat format = RegisterFormat::Json;
    int timeoutSeconds = 15; // 1-300

    static QString defaultRegisterUrl() { return QStringLiteral("https://ares.gov.cz"); }
};

// The settings of the open company that the rest of the program reads.
// Reset and reloaded whenever a company is opened and after every OK in the
// settings window.
struct ProgramSettings {
    QString companyName;
    QString companyStreet;
    QString companyPostCode;
    QString companyPlace;
    QString companyCountry;
    QString companyIco;
    QString companyDic;
    QString companyPhone;
    QString companyFax;
    QString companyMobile;
    QString companyEmail;
    QString companyWeb;
    double basicVatRate = 21;   // percent
    double reducedVatRate = 15; // percent
    bool roundOfferTotal = true;
    QString pictureFolder; // ends with "/"
    // Item pictures are loaded for printed offers too.  Kept as a value so
    // that readers need not know it is fixed; always true.
    bool picturesWhenPrinting = true;
    QString currencySymbol = QStringLiteral("Kč");
    HistoryLevel historyLevel = HistoryLevel::Detailed;
    RegisterService registerService;

    // The company logo as the bytes of an image file (PNG, JPEG, BMP or GIF);
    // empty when the company has none.
    QByteArray logo;

    ProfileOptions profile;

    // The stored text of one of keys 1-22, as a save writes it (the picture
    // folder still absolute: see PictureFolderToStored).
    QString storedText(SettingKey key) const;
    // Takes the stored text of one key; a value that does not convert
    // leaves the current one.
    void takeStoredText(SettingKey key, const QString& text);
};

// The register service of a company database (defaults for keys not
// stored); for callers without loaded program settings.  Raises db::DbError
// when unreadable.
RegisterService ReadRegisterService(db::Connection& agenda);
// The register service of the session: the loaded program settings, or the
// defaults before any company was opened.
RegisterService RegisterServiceOf(const Session& session);

// The VAT rates a new company starts with: the Czech basic and reduced
// rates in force.  They are stored in the company when it is made, so the
// defaults of ProgramSettings, which a company without stored rates reads,
// stay what existing companies have always had.
inline constexpr double kNewCompanyBasicVatRate = 21;
inline constexpr double kNewCompanyReducedVatRate = 12;
// Stores those two rates in a new company, each only where the company has
// no row for it yet.  Raises db::DbError; the caller holds the transaction.
void StoreNewCompanyVatRates(db::Connection& agenda);

// The default picture folder of the open company: data folder +
// "Dokumenty/" + company + "/OBRAZKY/", beside the company's linked
// documents; existing folders are matched in any letter case, so the
// company keeps one tree.
QString DefaultPictureFolder(const Session& session);
// A folder inside the data folder is stored relative to it behind the
// marker "%DATAPATH%", so the company keeps its pictures when the data folder
// moves; any other folder is stored as it is.
QString PictureFolderToStored(const QString& folder, const QString& dataFolder);
// Every "%DATAPATH%" becomes the data folder and a final "/" is ensured (an
// empty folder stays empty).
QString PictureFolderFromStored(const QString& stored, const QString& dataFolder);

// The offer number series of the company (CisRady, series code "NB").
struct NumberSeries {
    qint64 id = 0; // CisRady.ID; 0 when the company has no offer series
    QString prefix;
    qint64 nextNumber = 1;
    int places = 4;

    bool exists() const { return id > 0; }
};
QString offerSeriesCode(); // "NB"
// The offer series, or the proposal for a company without one (empty
// prefix, next number 1, 4 places).  Raises db::DbError when unreadable.
NumberSeries ReadOfferSeries(db::Connection& agenda);

// The window's pages, each shown only with its right.
struct SettingsPages {
    bool company = true; // "Údaje o firmě"
    bool global = true;  // "Globální nastavení"
    bool profile = true; // "Nastavení profilu uživatele"
};

// The working copy the settings window edits.
struct ProgramSettingsForm {
    ProgramSettings values;
    NumberSeries series;
    SettingsPages pages;
};

// The window "Nastavení": shows the copy modally and lets the user edit the
// fields of the visible pages.  On OK it runs CheckProgramSettingsFields
// itself and stays open after its messages.  True on OK.
class ProgramSettingsView {
public:
    virtual ~ProgramSettingsView() = default;
    virtual bool showSettings(ProgramSettingsForm& form) = 0;
};

// The field a refused OK sends the user back to.
enum class ProgramSettingsField { None, CompanyName, SeriesPrefix, CurrencySymbol };

// OK checks, in order: company name, series prefix, currency symbol (each
// trimmed, each only when its page is shown).  Shows the first failure as
// information and returns false, naming the field in *field.
bool CheckProgramSettingsFields(const ProgramSettingsForm& form, MessagePort& port,
                                ProgramSettingsField* field = nullptr);

// The program settings of the process and what they touch outside
// themselves: the profile's user settings and the main window.
class ProgramSettingsHost {
public:
    ProgramSettingsHost(Session& session, std::shared_ptr<UserSettings> userSettings);
    ProgramSettingsHost(const ProgramSettingsHost&) = delete;
    ProgramSettingsHost& operator=(const ProgramSettingsHost&) = delete;

    Session& session() const { return m_session; }
    UserSetting& profileStore() const;
    const ProgramSettings& values() const { return m_values; }
    ProgramSettings& values() { return m_values; }

    // The main window's logo (empty bytes clear it).
    std::function<void(const QByteArray& logo)> showLogo = [](const QByteArray&) {};
    // The status bar label with the company name.
    std::function<void(const QString& name)> setCompanyLabel = [](const QString&) {};
    // Called after session.purchasePricesVisible was set, so the open
    // windows show or hide purchase prices at once.
    std::function<void()> applyPurchasePriceVisibility = [] {};

private:
    Session& m_session;
    std::shared_ptr<UserSettings> m_userSettings;
    ProgramSettings m_values;
};

// Resets the settings to their defaults and reads the company's values, its
// logo and the profile options; sets the purchase-price visibility from the
// profile.  Done; a read error raises db::DbError (the company opening
// shows it).
Outcome LoadProgramSettings(ProgramSettingsHost& host);

// Writes a confirmed form: takes its values, updates the status bar and the
// purchase-price visibility, then writes the company values (together), the
// profile options, the logo and the number series, each group after the
// previous one whatever its outcome, with the write message of the table
// that failed.  Only the form's shown pages are written: company keys 1-12
// and the logo with the company page, the other keys and the series with
// the global page, the options with the profile page.  Reloads the settings
// at the end.  Saved when everything landed, Refused otherwise (after the
// messages).
Outcome SaveProgramSettings(ProgramSettingsHost& host, const ProgramSettingsForm& form);

// The menu's "Nastavení programu" and the step after creating a company:
// loads (leaving the purchase-price visibility of this session as it is),
// shows the window with the pages the user's rights allow, and saves on OK.
// Saved, Cancelled after Storno, Refused when reading or writing failed.
Outcome ShowProgramSettings(ProgramSettingsHost& host, ProgramSettingsView& view);

// Creates the program settings of the session and installs their loading as
// the session's loadProgramSettings step.  The caller keeps the returned
// object (the session's hook holds it too).
std::shared_ptr<ProgramSettingsHost> InstallProgramSettings(Session& session,
                                                            std::shared_ptr<UserSettings> userSettings);

} // namespace orv
