/*
 * Reads and writes the global Login table behind the user card while keeping two rules: no two
 * rows share a user number, and at least one row holds the administrator right. EditUser shows the
 * card through UserCardView with a check that runs the field checks and then the system checks
 * against all Login rows. It then repeats the administrator and number tests inside the write's
 * transaction and returns to the card when either now fails. Deleting a user and changing the
 * administrator right both test isLastAdministrator inside their transaction before writing. Every
 * message goes to the session's MessagePort.
 */
#include "core/UserCard.h"

#include "core/Locks.h"
#include "core/Login.h"
#include "core/Passwords.h"
#include "core/db/Statements.h"

namespace orv {

namespace {

// The 24 columns after ID, in the order of the table.
const char* const kColumns[] = {"UzivID",
                                "Jmeno",
                                "Konfigurace",
                                "Pwd",
                                "Administrator_AR",
                                "Nabidky_AR",
                                "Adresar_AR",
                                "Cenik_AR",
                                "Poznamky_AR",
                                "SeznamAgend_AR",
                                "Import_AR",
                                "HromadnePreceneni_AR",
                                "HromadneNastaveni_AR",
                                "UdajeFirma_AR",
                                "GlobalniNastaveni_AR",
                                "UzivatelskeNastaveni_AR",
                                "VytvoreniZalohy_AR",
                                "ObnoveniZalohy_AR",
                                "NakupniCeny_AR",
                                "Zamky_AR",
                                "VsechnyNabidky_AR",
                                "PrefiltrNabidkyVytvorID_AR",
                                "Telefon",
                                "Email"};

// Gives "INSERT INTO Login (UzivID, Jmeno, …) VALUES (:UzivID, :Jmeno, …)", one named parameter
// per column, so paramsOf must set every name in kColumns. ID is left out of the statement.
QString insertSql() {
    QString names, values;
    for (const char* c : kColumns) {
        names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(c);
        values += (values.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + QLatin1String(c);
    }
    return QStringLiteral("INSERT INTO Login (") + names + QStringLiteral(") VALUES (") + values +
           QLatin1Char(')');
}

// The same columns as "UzivID = :UzivID, …"; the row's ID is a number read from the table and is
// written into the text directly.
QString updateSql(qint64 id) {
    QString sets;
    for (const char* c : kColumns)
        sets += (sets.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(c) +
                QStringLiteral(" = :") + QLatin1String(c);
    return QStringLiteral("UPDATE Login SET ") + sets + QStringLiteral(" WHERE ID = ") + QString::number(id);
}

// The module levels and rights take their column names from moduleColumn and rightColumn, so those
// names must match the entries in kColumns. The profile is stored in upper case and the hash as
// Latin-1 text.
db::Params paramsOf(const UserCardData& d, const QByteArray& hash) {
    db::Params p;
    p.set(QStringLiteral("UzivID"), d.uzivId);
    p.set(QStringLiteral("Jmeno"), d.jmeno);
    p.set(QStringLiteral("Konfigurace"), d.konfigurace.toUpper());
    p.set(QStringLiteral("Pwd"), QString::fromLatin1(hash));
    p.set(QStringLiteral("Administrator_AR"), d.administrator);
    for (int m = 0; m < kModuleCount; ++m)
        p.set(QLatin1String(moduleColumn(static_cast<Module>(m))), static_cast<int>(d.levels[m]));
    for (int r = 0; r < kRightCount; ++r)
        p.set(QLatin1String(rightColumn(static_cast<Right>(r))), d.rights[r]);
    p.set(QStringLiteral("PrefiltrNabidkyVytvorID_AR"), d.prefilter);
    p.set(QStringLiteral("Telefon"), d.telefon);
    p.set(QStringLiteral("Email"), d.email);
    return p;
}

// The password fields stay empty, which keepsPassword reads as "unchanged" for an existing user.
UserCardData cardOf(const TUser& u) {
    UserCardData d;
    d.id = u.id;
    d.uzivId = u.uzivId;
    d.jmeno = u.jmeno;
    d.konfigurace = u.konfigurace;
    d.telefon = u.telefon;
    d.email = u.email;
    d.prefilter = u.prefilter;
    d.levels = u.levels;
    d.administrator = u.administrator;
    d.rights = u.rights;
    return d;
}

// True when a row other than `id` (0 for a user not stored yet) holds the
// administrator right.  Rows, not user numbers: two rows may share a number.
bool otherAdministratorExists(db::Connection& global, qint64 id) {
    // With id 0 for a new user, `ID <> 0` excludes no stored row, so any administrator row counts.
    const db::ResultSet admins = global.select(
        QStringLiteral("SELECT * FROM Login WHERE (Administrator_AR = :Administrator_AR) AND (ID <> :ID)"),
        {{QStringLiteral("Administrator_AR"), true}, {QStringLiteral("ID"), id}});
    return admins.rowCount > 0;
}

// True when the row `id` holds the only administrator right.
bool isLastAdministrator(db::Connection& global, qint64 id) {
    const db::ResultSet row =
        global.select(QStringLiteral("SELECT Administrator_AR FROM Login WHERE ID = ") + QString::number(id));
    // A row that is missing or has no administrator right gives false; deleteLoginRow then runs
    // its DELETE, which finds nothing for a missing row and is refused.
    return row.rowCount > 0 && row.at(0, 0).toBool() && !otherAdministratorExists(global, id);
}

// True when another row already has the user number.
bool userNumberTaken(db::Connection& global, qint64 uzivId, qint64 id) {
    // EditUser passes 0 as `id`, so any stored row with the number counts as taken.
    return global
               .select(QStringLiteral("SELECT ID FROM Login WHERE (UzivID = :UzivID) AND (ID <> :ID)"),
                       {{QStringLiteral("UzivID"), uzivId}, {QStringLiteral("ID"), id}})
               .rowCount > 0;
}

QString userNumberTakenText() {
    return QStringLiteral("Zadané ID uživatele již existuje. Toto číslo musí být jedinečné, zadejte jiné.");
}

// The first system check that fails, with its warning shown; true when all pass.
bool passesSystemChecks(Session& session, const UserCardData& d, UserCardField& field) {
    MessagePort& port = *session.port;
    // One read of all rows serves both the password test and the number test.
    const db::ResultSet all = session.global.select(QStringLiteral("SELECT * FROM Login ORDER BY UzivID"));
    if (!d.keepsPassword()) {
        const int id = all.indexOf(QStringLiteral("ID"));
        const int pwd = all.indexOf(QStringLiteral("Pwd"));
        for (int r = 0; r < all.rowCount; ++r) {
            // Each other row's stored hash is verified against the typed password, so two users
            // cannot share a password. The test is skipped when an existing user keeps the
            // password.
            if (all.at(r, id).toInt() != d.id && VerifyPassword(d.password, all.at(r, pwd).toBytes())) {
                port.warning(
                    QStringLiteral("Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné."));
                field = UserCardField::Password;
                return false;
            }
        }
    }
    // Only a new user's number is compared with the stored ones here.
    if (d.isNew()) {
        const int uziv = all.indexOf(QStringLiteral("UzivID"));
        for (int r = 0; r < all.rowCount; ++r) {
            if (all.at(r, uziv).toInt() == d.uzivId) {
                port.warning(userNumberTakenText());
                field = UserCardField::Id;
                return false;
            }
        }
    }
    // Example: the only administrator unticks the right on their own card; no other row has it, so
    // OK is refused and the focus goes to the Administrator field.
    if (!d.administrator && !otherAdministratorExists(session.global, d.id)) {
        port.warning(keepOneAdministratorText());
        field = UserCardField::Administrator;
        return false;
    }
    return true;
}

// Deletes one Login row unless it holds the last administrator right.  The
// test runs inside the write's transaction, so two workstations cannot each
// delete "the other" administrator.
Outcome deleteLoginRow(Session& session, qint64 id) {
    MessagePort& port = *session.port;
    bool lastAdministrator = false;
    qint64 deleted = 0;
    {
        // Commit happens only when a row was deleted; otherwise the block ends without commit.
        db::Transaction tx(session.global);
        lastAdministrator = isLastAdministrator(session.global, id);
        if (!lastAdministrator) {
            deleted = db::ExecuteStatement(
                session.global, QStringLiteral("DELETE FROM Login WHERE ID = ") + QString::number(id), {},
                port);
            if (deleted > 0)
                tx.commit();
        }
    }
    // The warning is given after the transaction block has closed.
    if (lastAdministrator) {
        port.warning(QStringLiteral("Posledního administrátora nelze vyjmout. ") +
                     keepOneAdministratorText());
        return Outcome::Refused;
    }
    return deleted > 0 ? Outcome::Done : Outcome::Refused;
}

// The Login.ID of a user number, or 0 after the message when nobody has it.
qint64 loginIdOf(Session& session, qint64 uzivId) {
    const db::ResultSet row = session.global.select(QStringLiteral("SELECT ID FROM Login WHERE UzivID = ") +
                                                    QString::number(uzivId));
    if (row.rowCount == 0) {
        session.port->error(QStringLiteral("Uživatel s ID %1 neexistuje.").arg(uzivId));
        return 0;
    }
    // When several rows share the number, the first row returned is used.
    return row.at(0, 0).toInt();
}

} // namespace

QString usersListSql() {
    return QStringLiteral("SELECT * FROM Login ORDER BY UzivID");
}

bool MayShowUsers(const Session& session) {
    if (session.currentUser.administrator)
        return true;
    DenyAccess(*session.port);
    return false;
}

QString keepOneAdministratorText() {
    return QStringLiteral("Alespoň jeden uživatel musí mít práva administrátora.");
}

bool CheckUserCardFields(const UserCardData& data, MessagePort& port, UserCardField* field) {
    // A name of only blanks counts as empty.
    if (data.jmeno.trimmed().isEmpty()) {
        port.information(QStringLiteral("Zadejte jméno uživatele."));
        if (field)
            *field = UserCardField::Name;
        return false;
    }
    // The comparison is exact, letter case included.
    if (data.password != data.passwordConfirm) {
        port.warning(
            QStringLiteral("Zadaná hesla se neshodují (upozornění: program rozlišuje velikost písmen)."));
        if (field)
            *field = UserCardField::Confirm;
        return false;
    }
    return true;
}

QString PrefilterWithUser(const QString& prefilter, qint64 uzivId) {
    const QString own = QString::number(uzivId);
    // Wrapping both sides in semicolons matches whole items only. Example: prefilter "13;5" and
    // user 3 give ";13;5;", which lacks ";3;", so the result is "13;5;3". An empty prefilter gives
    // just "3".
    if ((QLatin1Char(';') + prefilter + QLatin1Char(';')).contains(QLatin1Char(';') + own + QLatin1Char(';')))
        return prefilter;
    return prefilter.isEmpty() ? own : prefilter + QLatin1Char(';') + own;
}

Outcome EditUser(Session& session, db::Query& users, bool isNew, UserCardView& view) {
    MessagePort& port = *session.port;
    UserCardData data;
    QByteArray storedHash;
    if (isNew) {
        // The new number is the highest stored number plus 1; an empty table (MAX is NULL) gives
        // 1.
        const db::ResultSet max = session.global.select(QStringLiteral("SELECT MAX(UzivID) FROM Login"));
        data.uzivId = (max.rowCount && !max.at(0, 0).isNull() ? max.at(0, 0).toInt() : 0) + 1;
    } else {
        // The row is read again first, so the card starts from what another workstation may have
        // stored.
        if (RefreshCurrentRecord(users, port) != Outcome::Done)
            return Outcome::Refused;
        data = cardOf(UserFromRow(users.rows(), users.position()));
        // Written back unchanged when the password is kept.
        storedHash = users.field(QStringLiteral("Pwd")).toBytes();
    }

    // The card asks every check on OK and stays open while one refuses.
    const UserCardCheck check = [&session](const UserCardData& d, UserCardField& field) {
        return CheckUserCardFields(d, *session.port, &field) && passesSystemChecks(session, d, field);
    };
    // Every return after the card was shown passes through this, so no typed password is left in
    // memory; the continue paths keep the values for the card.
    const auto wipe = [&data] {
        WipeString(data.password);
        WipeString(data.passwordConfirm);
    };
    for (;;) {
        if (!view.showCard(data, check)) {
            wipe();
            return Outcome::Cancelled;
        }
        // Without the AllOffers right, the user's own number is added to the offer prefilter.
        if (!data.rights[static_cast<int>(Right::AllOffers)])
            data.prefilter = PrefilterWithUser(data.prefilter, data.uzivId);
        const QByteArray hash = data.keepsPassword() ? storedHash : HashPassword(data.password);
        const db::Params params = paramsOf(data, hash);

        // Whether another administrator remains and whether the user number
        // is free are decided again inside the write's transaction: another
        // workstation may have changed them since the card checked.
        bool lastAdministrator = false;
        bool numberTaken = false;
        qint64 saved = 0;
        {
            db::Transaction tx(session.global);
            lastAdministrator = !data.administrator && !otherAdministratorExists(session.global, data.id);
            // The number is tested only when the admin rule passed and only for a new user.
            numberTaken =
                !lastAdministrator && data.isNew() && userNumberTaken(session.global, data.uzivId, 0);
            if (!lastAdministrator && !numberTaken) {
                // A new row goes through the users query so the list can be placed on it; an edit
                // updates by ID on the global connection.
                saved = data.isNew() ? db::InsertAndLocate(users, insertSql(), params, port)
                                     : db::ExecuteStatement(session.global, updateSql(data.id), params, port);
                if (saved > 0)
                    tx.commit();
            }
        }
        if (lastAdministrator) {
            port.warning(keepOneAdministratorText());
            continue; // back to the card, values kept
        }
        if (numberTaken) {
            port.warning(userNumberTakenText());
            continue;
        }
        wipe();
        if (saved <= 0) {
            // After a failed insert the list is queried again, because it may no longer match the
            // table.
            if (data.isNew())
                users.requery();
            return Outcome::Refused;
        }
        if (data.isNew())
            return Outcome::Saved;
        // The current row is read again so the list shows the stored values.
        RefreshCurrentRecord(users, port);
        port.information(QStringLiteral(
            "Změny se projeví až po ukončení programu a opětovném přihlášení daného uživatele."));
        return Outcome::Saved;
    }
}

Outcome DeleteUser(Session& session, db::Query& users) {
    MessagePort& port = *session.port;
    // An empty list or a row that cannot be refreshed is refused before any question.
    if (users.eof() || RefreshCurrentRecord(users, port) != Outcome::Done)
        return Outcome::Refused;
    const qint64 uzivId = users.field(QStringLiteral("UzivID")).toInt();
    // Compared by user number, and skipped when currentUser.id is 0.
    if (session.currentUser.id != 0 && uzivId == session.currentUser.uzivId) {
        port.warning(QStringLiteral("Aktuálně přihlášeného uživatele nelze mazat."));
        return Outcome::Refused;
    }
    if (!port.question(QStringLiteral("Opravdu chcete vyjmout označeného uživatele ?")))
        return Outcome::Cancelled;
    const qint64 id = users.field(QStringLiteral("ID")).toInt();
    // The position is taken before requery, which rebuilds the rows.
    const int position = users.position();
    if (deleteLoginRow(session, id) != Outcome::Done)
        return Outcome::Refused;
    users.requery();
    // The next row, or the previous one when the last row went.
    users.setPosition(std::min(position, users.rowCount() - 1));
    return Outcome::Done;
}

Outcome DeleteUserById(Session& session, qint64 uzivId) {
    const qint64 id = loginIdOf(session, uzivId);
    if (id == 0)
        return Outcome::Refused;
    if (!session.port->question(QStringLiteral("Opravdu chcete vyjmout označeného uživatele ?")))
        return Outcome::Cancelled;
    return deleteLoginRow(session, id);
}

Outcome SetAdministrator(Session& session, qint64 uzivId, bool administrator) {
    MessagePort& port = *session.port;
    const qint64 id = loginIdOf(session, uzivId);
    if (id == 0)
        return Outcome::Refused;
    bool lastAdministrator = false;
    qint64 saved = 0;
    {
        db::Transaction tx(session.global);
        // Only taking the right away is tested; granting it is always written.
        lastAdministrator = !administrator && isLastAdministrator(session.global, id);
        if (!lastAdministrator) {
            saved = db::ExecuteStatement(
                session.global,
                QStringLiteral("UPDATE Login SET Administrator_AR = :Administrator_AR WHERE ID = ") +
                    QString::number(id),
                {{QStringLiteral("Administrator_AR"), administrator}}, port);
            if (saved > 0)
                tx.commit();
        }
    }
    if (lastAdministrator) {
        port.warning(keepOneAdministratorText());
        return Outcome::Refused;
    }
    return saved > 0 ? Outcome::Done : Outcome::Refused;
}

QList<UserChoice> PrefilterChoices(Session& session) {
    QList<UserChoice> out;
    const db::ResultSet users =
        session.global.select(QStringLiteral("SELECT UzivID, Jmeno FROM Login ORDER BY UzivID"));
    // Columns 0 and 1 follow the order in the SELECT.
    for (int r = 0; r < users.rowCount; ++r)
        out.push_back({users.at(r, 0).toInt(), users.at(r, 1).toString()});
    return out;
}

} // namespace orv
