#include "core/schema/CompanyDatabase.h"

#include "core/db/PresenceLock.h"
#include "core/db/Statements.h"
#include "core/schema/Upgrade.h"

#include <QFileInfo>

namespace orv {

namespace {
QString busyText() {
    return QStringLiteral("Inicializace databáze\nprosím čekejte...");
}
} // namespace

int CreateBasicGroup(Session& session, qint64 sheetId) {
    const qint64 changed = db::ExecuteStatement(
        session.agenda,
        QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (:Sklad, :Nazev, :Zakladni)"),
        {{QStringLiteral("Sklad"), sheetId},
         {QStringLiteral("Nazev"), QStringLiteral("# Nezařazeno #")},
         {QStringLiteral("Zakladni"), true}},
        *session.port,
        QStringLiteral("Při přidávání záznamu do \"Skupiny\" došlo k chybě: metoda \"Execute\" selhala."));
    return changed > 0 ? 0 : -1;
}

QString ReadCompanyDisplayName(db::Connection& agenda) {
    const db::ResultSet rs =
        agenda.select(QStringLiteral("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 1 ORDER BY ID"));
    return rs.rowCount ? rs.at(0, 0).toString() : QString();
}

int OpenCompanyDatabase(Session& session) {
    MessagePort& port = *session.port;
    port.showBusy(busyText());
    session.setStampsEnabled(true);

    const QString file = session.companyDatabaseFile(session.companyName);
    const QString userFile = db::PresenceLock::userFileFor(file);
    session.agenda.close();
    // Stamps another station may still rely on stay when that cannot be told.
    if (!QFileInfo::exists(userFile) || db::PresenceLock::othersHold(userFile).free())
        session.clearTableStamps();

    try {
        session.agenda.open(file);
        if (UpgradeCompanyDatabase(session) != 0)
            return -1;
        port.showBusy(busyText());

        session.adqSklady.setSql(QStringLiteral("SELECT * FROM Sklady ORDER BY Poradi"));
        session.adqSklady.open();
        if (session.adqSklady.isEmpty()) {
            // The sheet and its basic group land together or not at all.
            // Emptiness is asked again inside the write transaction: two
            // workstations opening a new company at once make one sheet.
            bool created = false;
            {
                db::Transaction tx(session.agenda);
                const bool stillEmpty =
                    session.agenda.select(QStringLiteral("SELECT count(*) FROM Sklady")).at(0, 0).toInt() ==
                    0;
                if (!stillEmpty) {
                    tx.commit();
                } else {
                    const qint64 sheet = db::InsertAndLocate(
                        session.adqSklady,
                        QStringLiteral("INSERT INTO Sklady (Poradi, Nazev) VALUES(:Poradi, :Nazev)"),
                        {{QStringLiteral("Poradi"), 1}, {QStringLiteral("Nazev"), QStringLiteral("List 1")}},
                        port, db::writeFailedText(QStringLiteral("Sklady")));
                    if (sheet > 0 && CreateBasicGroup(session, sheet) == 0) {
                        tx.commit();
                        created = true;
                    }
                }
            }
            if (!created)
                session.adqSklady.requery();
        }

        if (session.loadUserSettings() != 0)
            return -1;
        if (session.loadProgramSettings) {
            if (session.loadProgramSettings() != 0)
                return -1;
        }
        session.companyDisplayName = ReadCompanyDisplayName(session.agenda);
    } catch (const db::DbError& e) {
        port.hideBusy();
        port.error(QStringLiteral("Při otevírání databáze firmy ") + session.companyName +
                   QStringLiteral(" došlo k chybě:\n\n") + e.text());
        session.agenda.close();
        return -1;
    }
    return 0;
}

} // namespace orv
