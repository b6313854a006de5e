/*
 * Maps modules and rights to their Login column names and level captions, and decides for each
 * operation whether a user is allowed, limited to read-only or refused. CheckAccess and CheckRight
 * are the entry points: they ask TUser::gate or TUser::has, then show the Czech refusal or
 * read-only message through the MessagePort. ContactLine builds a user's contact text from their
 * Login row.
 */
#include "core/Users.h"

#include "core/Session.h"

namespace orv {

namespace {
// Indexed by the Module value, so the entries must stay in the enum's order.
const char* const kModuleColumns[kModuleCount] = {"Nabidky_AR",     "Adresar_AR",     "Cenik_AR",
                                                  "Poznamky_AR",    "SeznamAgend_AR", "Import_AR"};
// Indexed by the Right value, in the same order as that enum.
const char* const kRightColumns[kRightCount] = {
    "HromadnePreceneni_AR", "HromadneNastaveni_AR", "UdajeFirma_AR",     "GlobalniNastaveni_AR",
    "UzivatelskeNastaveni_AR", "VytvoreniZalohy_AR", "ObnoveniZalohy_AR", "NakupniCeny_AR",
    "Zamky_AR",             "VsechnyNabidky_AR"};
} // namespace

QString accessLevelCaption(AccessLevel level) {
    switch (level) {
    case AccessLevel::FullAccess:
        return QStringLiteral("plný přístup");
    case AccessLevel::NoDelete:
        return QStringLiteral("bez práva smazat záznam");
    case AccessLevel::ReadOnly:
        return QStringLiteral("pouze pro čtení");
    case AccessLevel::NoAccess:
        return QStringLiteral("nepřístupno");
    }
    // Reached only by a level outside the four enumerators, such as a cast from a bad integer.
    return {};
}

AccessLevel accessLevelFromInt(qint64 value) {
    // For example, 2 gives ReadOnly, while 4 or -1 gives NoAccess.
    return value >= 0 && value <= 3 ? static_cast<AccessLevel>(value) : AccessLevel::NoAccess;
}

const char* moduleColumn(Module module) { return kModuleColumns[static_cast<int>(module)]; }
const char* rightColumn(Right right) { return kRightColumns[static_cast<int>(right)]; }

// For NoDelete, OpenList, OpenRecord, Create and Bulk are allowed and only Delete is refused.
Gate TUser::gate(Module m, Operation op) const {
    const AccessLevel l = level(m);
    switch (op) {
    case Operation::OpenList:
        return l == AccessLevel::NoAccess ? Gate::Denied : Gate::Allowed;
    case Operation::OpenRecord:
        if (l == AccessLevel::NoAccess)
            return Gate::Denied;
        return l == AccessLevel::ReadOnly ? Gate::ReadOnly : Gate::Allowed;
    case Operation::Create:
    case Operation::Bulk:
        return l == AccessLevel::ReadOnly || l == AccessLevel::NoAccess ? Gate::Denied : Gate::Allowed;
    case Operation::Delete:
        return l == AccessLevel::FullAccess ? Gate::Allowed : Gate::Denied;
    }
    return Gate::Denied;
}

QString denyAccessText() { return QStringLiteral("Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva."); }

QString readOnlyText() {
    return QStringLiteral("Záznam je k dispozici pouze pro čtení, provedené změny nebude možné uložit.");
}

void DenyAccess(MessagePort& port) { port.information(denyAccessText()); }
void WarnReadOnly(MessagePort& port) { port.information(readOnlyText()); }

bool CheckAccess(const TUser& user, Module module, Operation op, MessagePort& port, bool* readOnly) {
    // Cleared first so the caller reads false on the allowed and refused paths too.
    if (readOnly)
        *readOnly = false;
    switch (user.gate(module, op)) {
    case Gate::Allowed:
        return true;
    // Only OpenRecord with ReadOnly access lands here.
    case Gate::ReadOnly:
        WarnReadOnly(port);
        if (readOnly)
            *readOnly = true;
        return true;
    case Gate::Denied:
        DenyAccess(port);
        return false;
    }
    return false;
}

bool CheckRight(const TUser& user, Right right, MessagePort& port) {
    if (user.has(right))
        return true;
    DenyAccess(port);
    return false;
}

QString ContactLine(Session& session, qint64 uzivId) {
    // Number 0 is the default user, so no query is made.
    if (uzivId == 0)
        return {};
    const db::ResultSet rs = session.global.select(QStringLiteral("SELECT * FROM Login WHERE UzivID = ") +
                                                   QString::number(uzivId));
    if (rs.rowCount == 0)
        return {};
    QString text = rs.at(0, rs.indexOf(QStringLiteral("Jmeno"))).toString();
    const QString phone = rs.at(0, rs.indexOf(QStringLiteral("Telefon"))).toString();
    const QString mail = rs.at(0, rs.indexOf(QStringLiteral("Email"))).toString();
    // For example, "Jméno" with phone "123" gives "Jméno tel. 123", and a mail is appended after
    // two spaces.
    if (!phone.isEmpty())
        text = text + QStringLiteral(" tel. ") + phone;
    if (!mail.isEmpty())
        text = text + QStringLiteral("  ") + mail;
    return text;
}

} // namespace orv
