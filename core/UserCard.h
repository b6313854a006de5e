#pragma once

#include "core/Outcome.h"
#include "core/Session.h"
#include "core/Users.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace orv {

// The working copy of the user card "Uživatel".
struct UserCardData {
    qint64 id = 0; // Login.ID of an existing user; 0 for a new one
    qint64 uzivId = 0;
    QString jmeno;
    QString konfigurace;
    QString telefon;
    QString email;
    QString prefilter;
    // Both empty on an existing user's card mean "unchanged".
    QString password;
    QString passwordConfirm;
    std::array<AccessLevel, kModuleCount> levels{};
    bool administrator = true;
    std::array<bool, kRightCount> rights{true, true, true, true, true, true, true, true, true, true};

    bool isNew() const { return id == 0; }
    bool keepsPassword() const { return !isNew() && password.isEmpty() && passwordConfirm.isEmpty(); }
};

// The field a refused OK sends the user back to.
enum class UserCardField { None, Name, Id, Password, Confirm, Administrator };

// What OK asks before the card may close: true lets it close; false after
// the message, with `field` naming what to correct.
using UserCardCheck = std::function<bool(const UserCardData& data, UserCardField& field)>;

// The card window: shows the copy modally, lets the user edit it, and on OK
// runs `check`, staying where it is with the focus in the named field while
// the check refuses.
class UserCardView {
public:
    virtual ~UserCardView() = default;
    virtual bool showCard(UserCardData& data, const UserCardCheck& check) = 0; // true on OK
};

// The card's own OK checks: a name, and the password typed twice alike.
bool CheckUserCardFields(const UserCardData& data, MessagePort& port, UserCardField* field = nullptr);

// "Alespoň jeden uživatel musí mít práva administrátora."
QString keepOneAdministratorText();

// The users window's query.
QString usersListSql(); // "SELECT * FROM Login ORDER BY UzivID"

// "Seznam uživatelů" is for administrators only.
bool MayShowUsers(const Session& session);

// Adds a user (isNew) or edits the current row of `users`; saves and leaves
// the list on the saved user.  Saved, Cancelled after Storno, Refused.
Outcome EditUser(Session& session, db::Query& users, bool isNew, UserCardView& view);

// Deletes the current row of `users` after the question.  Done when deleted,
// Cancelled when the question was answered No, Refused.  Neither the
// logged-in user nor the last administrator goes.
Outcome DeleteUser(Session& session, db::Query& users);

// The same for the command-line tool, by user number (the question included).
Outcome DeleteUserById(Session& session, qint64 uzivId);

// Grants or takes the administrator right of one user; taking it from the
// last administrator is refused.  Done when stored, Refused.
Outcome SetAdministrator(Session& session, qint64 uzivId, bool administrator);

// The users the offer prefilter can name, in UzivID order.
struct UserChoice {
    qint64 uzivId = 0;
    QString jmeno;
};
QList<UserChoice> PrefilterChoices(Session& session);

// Appends the user's own number to an offer prefilter ("3;5" -> "3;5;7").
QString PrefilterWithUser(const QString& prefilter, qint64 uzivId);

} // namespace orv
