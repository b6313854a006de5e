#pragma once

#include "core/Session.h"
#include "core/Users.h"

#include <QString>

#include <optional>

namespace orv {

namespace db {
class Query;
}

// The splash window in password mode.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // The typed password, or nothing when the user gives up ("Zpět", Esc).
    virtual std::optional<QString> askPassword() = 0;
};

// The user of a Login row, read by column name.
TUser UserFromRow(const db::ResultSet& rows, int row);

// Logs the user in by password alone: session.currentUser becomes the first
// user (in UzivID order) whose stored hash the typed text matches.  With no
// users, the default user with every right.  Done, or Cancelled when the
// user gave up.
Outcome LogIn(Session& session, PasswordPrompt& prompt);

// Switches the display of purchase prices and profit (Ctrl+Q).  With the
// right the user is asked first; without it the display is forced off.
void SetPurchasePriceVisibility(Session& session, bool ask);

} // namespace orv
