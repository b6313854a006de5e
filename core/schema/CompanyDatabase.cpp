/*
 * Opens the session's company database and prepares it for use. Before connecting it closes any
 * open company and clears table stamps only when the presence file is absent or held by no one
 * else. It then opens the file, runs the upgrade, creates indexes (a failure here is only logged),
 * runs each companyOpened step in order, loads user and optional program settings, and reads the
 * display name. Any non-Done result stops with Refused; a database error additionally hides the
 * busy window, shows the error and closes the agenda.
 */
#include "core/schema/CompanyDatabase.h"

#include "core/db/PresenceLock.h"
#include "core/db/Statements.h"
#include "core/schema/Schema.h"
#include "core/schema/Upgrade.h"

#include <QFileInfo>
#include <QtGlobal>

namespace orv {

namespace {
QString busyText() {
    return QStringLiteral("Inicializace databáze\nprosím čekejte...");
}
} // namespace

QString ReadCompanyDisplayName(db::Connection& agenda) {
    const db::ResultSet rs =
        agenda.select(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1 ORDER BY ID"));
    // Takes the first matching row by ID; with no row the name is empty.
    return rs.rowCount ? rs.at(0, 0).toString() : QString();
}

Outcome OpenCompanyDatabase(Session& session) {
    MessagePort& port = *session.port;
    port.showBusy(busyText());
    session.setStampsEnabled(true);

    const QString file = session.companyDatabaseFile(session.companyName);
    const QString userFile = db::PresenceLock::userFileFor(file);
    // Closing first lets the presence check below see other stations' holds without this session's
    // own.
    session.closeCompany();
    // Stamps another station may still rely on stay when that cannot be told.
    if (!QFileInfo::exists(userFile) || db::PresenceLock::othersHold(userFile).free())
        session.clearTableStamps();

    try {
        session.agenda.open(file);
        if (UpgradeCompanyDatabase(session) != Outcome::Done)
            return Outcome::Refused;
        try {
            schema::EnsureCompanyIndexes(session.agenda);
        } catch (const db::DbError& e) {
            // Only speed is lost; another station may hold the file busy now.
            qWarning("Company indexes not created: %s", qPrintable(e.text()));
        }
        port.showBusy(busyText());

        // Steps run in registration order; the first one that does not finish stops the opening.
        for (const auto& step : session.companyOpened) {
            if (step() != Outcome::Done)
                return Outcome::Refused;
        }

        if (session.loadUserSettings() != Outcome::Done)
            return Outcome::Refused;
        // Program settings are optional and skipped when no loader is set.
        if (session.loadProgramSettings) {
            if (session.loadProgramSettings() != Outcome::Done)
                return Outcome::Refused;
        }
        session.companyDisplayName = ReadCompanyDisplayName(session.agenda);
    } catch (const db::DbError& e) {
        port.hideBusy();
        port.error(QStringLiteral("Při otevírání databáze firmy ") + session.companyName +
                   QStringLiteral(" došlo k chybě:\n\n") + e.text());
        session.agenda.close();
        return Outcome::Refused;
    }
    return Outcome::Done;
}

} // namespace orv
