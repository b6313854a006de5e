#pragma once

#include "core/Messages.h"

#include <QString>

#include <array>

namespace orv {

struct Session;

// Access level of a user to one module (Login.*_AR, integer 0-3).
enum class AccessLevel { FullAccess = 0, NoDelete = 1, ReadOnly = 2, NoAccess = 3 };
QString accessLevelCaption(AccessLevel level); // "plný přístup", ...
AccessLevel accessLevelFromInt(qint64 value);  // out of range -> NoAccess

enum class Module { Offers, AddressBook, PriceList, Notes, CompanyList, Import };
constexpr int kModuleCount = 6;

// The ten right flags besides the administrator flag.
enum class Right {
    BulkRepricing,      // HromadnePreceneni_AR
    BulkSetting,        // HromadneNastaveni_AR
    CompanyData,        // UdajeFirma_AR
    GlobalSettings,     // GlobalniNastaveni_AR
    ProfileSettings,    // UzivatelskeNastaveni_AR
    CreateBackup,       // VytvoreniZalohy_AR
    RestoreBackup,      // ObnoveniZalohy_AR
    PurchasePrices,     // NakupniCeny_AR
    LockOffers,         // Zamky_AR
    AllOffers,          // VsechnyNabidky_AR
};
constexpr int kRightCount = 10;

// Column names of the levels and rights in Login, in the order above.
const char* moduleColumn(Module module);
const char* rightColumn(Right right);

// What a module operation asks of the user's level.
enum class Operation {
    OpenList,   // open the module's list window: refused for NoAccess
    OpenRecord, // open an existing record: refused for NoAccess, read-only for ReadOnly
    Create,     // new record or a copy: refused for ReadOnly and NoAccess
    Delete,     // refused for anything but FullAccess
    Bulk,       // bulk and structural operations: refused for ReadOnly and NoAccess
};
enum class Gate { Allowed, ReadOnly, Denied };

// The logged-in user.  With no users defined, everybody is this default:
// number 0, no name, full access everywhere, every right.  The typed
// password is not kept.
struct TUser {
    qint64 id = 0; // Login.ID, 0 with no users
    qint64 uzivId = 0;
    QString jmeno;
    QString konfigurace;
    QString telefon;
    QString email;
    QString prefilter; // PrefiltrNabidkyVytvorID_AR
    std::array<AccessLevel, kModuleCount> levels{};
    bool administrator = true;
    std::array<bool, kRightCount> rights{true, true, true, true, true, true, true, true, true, true};

    AccessLevel level(Module m) const { return levels[static_cast<int>(m)]; }
    bool has(Right r) const { return rights[static_cast<int>(r)]; }
    Gate gate(Module m, Operation op) const;
};

QString denyAccessText();   // "Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva."
QString readOnlyText();     // "Záznam je k dispozici pouze pro čtení, provedené změny nebude možné uložit."
void DenyAccess(MessagePort& port);
void WarnReadOnly(MessagePort& port);

// The rights test every list, card, delete and bulk operation makes first:
// false after DenyAccess; for OpenRecord with ReadOnly access shows
// WarnReadOnly, sets *readOnly and allows.
bool CheckAccess(const TUser& user, Module module, Operation op, MessagePort& port, bool* readOnly = nullptr);
// A right flag, refused with DenyAccess.
bool CheckRight(const TUser& user, Right right, MessagePort& port);

// "Jméno tel. 123  jmeno@firma.cz" for printed offers; empty for user 0 or an unknown number.
QString ContactLine(Session& session, qint64 uzivId);

} // namespace orv
