#include "core/schema/Upgrade.h"

#include "core/db/PresenceLock.h"
#include "core/schema/Schema.h"

#include <QSet>

namespace orv {

namespace {

struct ColumnStep {
    const char* table;
    const char* column;
    const char* type; // as written in the ALTER statement
    QVariant start;
};

bool isTextType(const char* type) { return QLatin1String(type).startsWith(QLatin1String("TEXT")); }

QString versionWarning(const QString& subject, const char* idLabel, int found, int expected, const Session& s) {
    return subject + QStringLiteral(" je novější verze než spouštěný program (") + QLatin1String(idLabel) +
           QLatin1Char(' ') + QString::number(found) + QStringLiteral(", IDPRG ") + QString::number(expected) +
           QStringLiteral("). Nyní používáte verzi ") + s.programVersion +
           QStringLiteral(" - proveďte update programu (nejnovější verzi si můžete stáhnout na ") +
           s.downloadAddress + QStringLiteral(")") +
           QStringLiteral("\n\nPokud používáte program v síti, na všech stanicích musí být stejná verze programu.");
}

QString busyUpgradeText() { return QStringLiteral("Probíhá převod databáze\nprosím čekejte..."); }

QString othersConnectedWarning() {
    return QStringLiteral("Program nyní potřebuje upravit strukturu databáze na novější verzi, na některé stanici "
                          "v síti je však program stále spuštěný. Ukončete na všech stanicích tento program a "
                          "zkuste to znovu.");
}

int readVersion(db::Connection& c) {
    const db::ResultSet rs = c.select(QStringLiteral("SELECT * FROM Verze"));
    const int column = rs.indexOf(QStringLiteral("VerID"));
    if (rs.rowCount == 0 || column < 0)
        throw db::DbError(QStringLiteral("Databáze ") + c.file() +
                          QStringLiteral(" nemá zapsanou verzi (tabulka Verze je prázdná)."));
    return static_cast<int>(rs.at(0, column).toInt());
}

using Catalogue = QSet<QString>; // "table.column" and "table." in lower case

Catalogue readCatalogue(db::Connection& c) {
    Catalogue cat;
    for (const db::CatalogueEntry& e : c.columnCatalogue()) {
        cat.insert((e.table + QLatin1Char('.') + e.column).toLower());
        cat.insert((e.table + QLatin1Char('.')).toLower());
    }
    return cat;
}

bool hasColumn(const Catalogue& cat, const QString& table, const QString& column) {
    return cat.contains((table + QLatin1Char('.') + column).toLower());
}

bool hasTable(const Catalogue& cat, const QString& table) { return cat.contains((table + QLatin1Char('.')).toLower()); }

void addMissingColumns(db::Connection& c, const Catalogue& cat, const std::vector<ColumnStep>& steps) {
    for (const ColumnStep& step : steps) {
        const QString table = QLatin1String(step.table);
        const QString column = QLatin1String(step.column);
        if (!hasTable(cat, table))
            throw db::DbError(QStringLiteral("V databázi ") + c.file() + QStringLiteral(" chybí tabulka ") + table +
                              QStringLiteral(" - soubor je poškozený nebo nepatří tomuto programu."));
        if (hasColumn(cat, table, column))
            continue;
        c.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
                  QLatin1Char(' ') + QLatin1String(step.type));
        if (isTextType(step.type))
            c.allowEmptyText(table, column);
        c.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column + QStringLiteral(" = :") +
                      column,
                  {{column, step.start}});
    }
}

// The upgrade proper, once the version is known to be older: only with no
// other station connected, all of it in one transaction.
Outcome runUpgrade(Session& session, db::Connection& c, int target,
                   const std::function<void(db::Connection&, const Catalogue&)>& changes) {
    const QString file = c.file();
    const QString userFile = db::PresenceLock::userFileFor(file);
    c.close();
    const db::LockResult others = db::PresenceLock::othersHold(userFile);
    c.open(file);
    if (others.status == db::LockStatus::HeldByOther) {
        session.port->warning(othersConnectedWarning());
        return Outcome::Refused;
    }
    if (others.status == db::LockStatus::CannotTest) {
        session.port->warning(
            db::presenceUnverifiableText(userFile, others.error) +
            QStringLiteral(" Převod databáze na novější verzi vyžaduje, aby ji neměla otevřenou "
                           "žádná jiná stanice."));
        return Outcome::Refused;
    }
    BusyScope busy(*session.port, busyUpgradeText());
    const QString problem = c.integrityProblem();
    if (!problem.isEmpty())
        throw db::DbError(QStringLiteral("Databáze ") + file + QStringLiteral(" je poškozená (") + problem +
                          QStringLiteral("), převod na novější verzi nelze provést."));
    // All of it or none of it: a failed step leaves the file at its old version.
    db::Transaction tx(c);
    const Catalogue cat = readCatalogue(c);
    changes(c, cat);
    busy.hide();
    c.execute(QStringLiteral("UPDATE Verze SET VerID = :VerID"), {{QStringLiteral("VerID"), target}});
    tx.commit();
    return Outcome::Done;
}

} // namespace

bool OtherStationsConnected(db::Connection& connection) {
    const QString file = connection.file();
    connection.close();
    // A user file that cannot be tested may hide another station.
    const bool others = !db::PresenceLock::othersHold(db::PresenceLock::userFileFor(file)).free();
    connection.open(file);
    return others;
}

Outcome UpgradeSharedDatabase(Session& session) {
    db::Connection& c = session.global;
    const int version = readVersion(c);
    if (version > schema::kSharedVersion) {
        session.port->warning(versionWarning(QStringLiteral("Hlavní databáze"), "IDMAINDB", version,
                                             schema::kSharedVersion, session));
        return Outcome::Refused;
    }
    if (version == schema::kSharedVersion)
        return Outcome::Done;

    static const std::vector<ColumnStep> steps = {
        {"Poznamky", "Vyrizeno", "BIT", false},
        {"Login", "Administrator_AR", "BIT", true},
        {"Login", "Nabidky_AR", "INTEGER", 0},
        {"Login", "Adresar_AR", "INTEGER", 0},
        {"Login", "Cenik_AR", "INTEGER", 0},
        {"Login", "Poznamky_AR", "INTEGER", 0},
        {"Login", "SeznamAgend_AR", "INTEGER", 0},
        {"Login", "Import_AR", "INTEGER", 0},
        {"Login", "HromadnePreceneni_AR", "BIT", true},
        {"Login", "HromadneNastaveni_AR", "BIT", true},
        {"Login", "UdajeFirma_AR", "BIT", true},
        {"Login", "GlobalniNastaveni_AR", "BIT", true},
        {"Login", "UzivatelskeNastaveni_AR", "BIT", true},
        {"Login", "VytvoreniZalohy_AR", "BIT", true},
        {"Login", "ObnoveniZalohy_AR", "BIT", true},
        {"Login", "NakupniCeny_AR", "BIT", true},
        {"Login", "Zamky_AR", "BIT", true},
        {"Login", "VsechnyNabidky_AR", "BIT", true},
        {"Login", "PrefiltrNabidkyVytvorID_AR", "TEXT(255) WITH COMPRESSION", QString()},
        {"Login", "Telefon", "TEXT(50) WITH COMPRESSION", QString()},
        {"Login", "Email", "TEXT(50) WITH COMPRESSION", QString()},
    };
    return runUpgrade(session, c, schema::kSharedVersion,
                      [](db::Connection& conn, const Catalogue& cat) { addMissingColumns(conn, cat, steps); });
}

Outcome UpgradeCompanyDatabase(Session& session) {
    db::Connection& c = session.agenda;
    const int version = readVersion(c);
    if (version > schema::kCompanyVersion) {
        session.port->warning(versionWarning(QStringLiteral("Databáze firmy [") + session.companyName +
                                                 QLatin1Char(']'),
                                             "IDDB", version, schema::kCompanyVersion, session));
        return Outcome::Refused;
    }
    if (version == schema::kCompanyVersion)
        return Outcome::Done;

    static const std::vector<ColumnStep> steps = {
        {"NabPolozky", "Identif", "TEXT(255) WITH COMPRESSION", QString()},
        {"NabPolozky", "Nadpisova", "BIT", false},
        {"NabPolozky", "Textova", "BIT", false},
        {"Nabidky", "Zamek", "BIT", false},
        {"SezIdentif", "Nepouzivat", "BIT", false},
        {"NabSablony", "Nadpis", "TEXT(50) WITH COMPRESSION", QStringLiteral("Nabídka")},
        {"Zasoby", "Obrazek", "TEXT(30) WITH COMPRESSION", QString()},
    };
    return runUpgrade(session, c, schema::kCompanyVersion, [](db::Connection& conn, const Catalogue& cat) {
        addMissingColumns(conn, cat, steps);
        if (!hasTable(cat, QStringLiteral("Akce"))) {
            conn.execute(QStringLiteral(
                "CREATE TABLE Akce (ID AUTOINCREMENT CONSTRAINT ID PRIMARY KEY, ObjectType INTEGER, ObjectID "
                "INTEGER, ActionType INTEGER, UserID INTEGER, UserName STRING(50), ActionDate DATETIME, "
                "Description STRING(255), ActionData1 MEMO, ActionData2 MEMO)"));
            for (const char* column : {"UserName", "Description", "ActionData1", "ActionData2"})
                conn.allowEmptyText(QStringLiteral("Akce"), QLatin1String(column));
            conn.execute(QStringLiteral("CREATE INDEX ObjectTypeAndID ON Akce (ObjectType,ObjectID)"));
        }
    });
}

} // namespace orv
