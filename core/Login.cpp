/*
 * Logs a user in by checking a typed password against every stored hash in the Login table, and
 * switches whether purchase prices are shown. LogIn first clears the session's user and label. It
 * reads all rows in UzivID order, then keeps asking until a row's hash matches or the prompt is
 * cancelled. UserFromRow turns the matching row into a TUser, looking up each column by name.
 * SetPurchasePriceVisibility reads the right from session.currentUser, so it depends on what LogIn
 * stored there.
 */
#include "core/Login.h"

#include "core/Passwords.h"

namespace orv {

TUser UserFromRow(const db::ResultSet& rows, int row) {
    // Every call looks the column index up by name; the index returned by indexOf is used as it
    // is.
    auto field = [&](const char* name) { return rows.at(row, rows.indexOf(QLatin1String(name))); };
    TUser u;
    u.id = field("ID").toInt();
    u.uzivId = field("UzivID").toInt();
    u.jmeno = field("Jmeno").toString();
    u.konfigurace = field("Konfigurace").toString();
    u.telefon = field("Telefon").toString();
    u.email = field("Email").toString();
    u.prefilter = field("PrefiltrNabidkyVytvorID_AR").toString();
    // One column per module, for indexes 0 to kModuleCount-1. moduleColumn gives the column name,
    // and accessLevelFromInt converts the stored integer.
    for (int m = 0; m < kModuleCount; ++m)
        u.levels[m] = accessLevelFromInt(field(moduleColumn(static_cast<Module>(m))).toInt());
    u.administrator = field("Administrator_AR").toBool();
    for (int r = 0; r < kRightCount; ++r)
        u.rights[r] = field(rightColumn(static_cast<Right>(r))).toBool();
    return u;
}

Outcome LogIn(Session& session, PasswordPrompt& prompt) {
    // Clearing first means a cancelled or failed log-in leaves no earlier user in the session.
    session.currentUser = TUser();
    session.setUserNameLabel(QString());
    const db::ResultSet users = session.global.select(QStringLiteral("SELECT * FROM Login ORDER BY UzivID"));
    // With an empty table there is nothing to prompt for: the session keeps the
    // default-constructed user and an empty label.
    if (users.rowCount == 0)
        return Outcome::Done;
    const int pwd = users.indexOf(QStringLiteral("Pwd"));
    // The loop can only end by a cancel or a match; a wrong password only shows the warning and
    // asks again.
    for (;;) {
        std::optional<QString> typed = prompt.askPassword();
        if (!typed)
            return Outcome::Cancelled;
        int found = -1;
        // The first matching row in UzivID order wins, and the loop stops there. Each test is a
        // full hash verification, so a miss costs one check per row.
        for (int r = 0; r < users.rowCount && found < 0; ++r)
            if (VerifyPassword(*typed, users.at(r, pwd).toBytes()))
                found = r;
        // The typed text is wiped on both paths, match or not, before the function returns or
        // prompts again.
        WipeString(*typed);
        if (found >= 0) {
            session.currentUser = UserFromRow(users, found);
            session.setUserNameLabel(session.currentUser.jmeno);
            return Outcome::Done;
        }
        session.port->warning(QStringLiteral("Zadané heslo je chybné (pozor: program rozlišuje velikost písmen)."));
    }
}

void SetPurchasePriceVisibility(Session& session, bool ask) {
    // A user without the right has the display forced off, with no question asked.
    if (!session.currentUser.has(Right::PurchasePrices)) {
        session.purchasePricesVisible = false;
        return;
    }
    if (ask) {
        const QString question = session.purchasePricesVisible
                                     ? QStringLiteral("Opravdu chcete vypnout zobrazování nákupních cen a zisku ?")
                                     : QStringLiteral("Opravdu chcete zapnout zobrazování nákupních cen a zisku ?");
        if (!session.port->question(question))
            return;
    }
    // This flips the current state. With ask false it flips without confirmation; a No answer
    // above leaves the state unchanged.
    session.purchasePricesVisible = !session.purchasePricesVisible;
}

} // namespace orv
