/*
 * Implements the command-line tool's subcommands, each a function that takes the data folder and
 * options, reports errors and questions through a MessagePort, writes results to a FILE stream and
 * returns the process exit status. Most locate company files with companyFiles, open the shared
 * Global.MDB or a company database, and refuse a schema version different from the program's,
 * pointing to the upgrade command. db::DbError is caught in each command and turned into a message
 * with status 1; 2 marks missing or malformed options and 3 a few cases where work could not
 * proceed at all. Tabular output is tab-separated, with tsvField flattening fields.
 */
#include "app/ctl/Commands.h"

#include "addressbook/Ares.h"
#include "backup/Backup.h"

#include "core/Companies.h"
#include "core/Login.h"
#include "core/MountCheck.h"
#include "core/NumberText.h"
#include "core/Passwords.h"
#include "core/Paths.h"
#include "core/ProgramSettings.h"
#include "core/Version.h"
#include "core/Session.h"
#include "core/TableStamps.h"
#include "core/UserCard.h"
#include "core/db/Statements.h"
#include "core/schema/CompanyDatabase.h"
#include "core/schema/Schema.h"
#include "core/schema/Upgrade.h"
#include "offers/Offer.h"
#include "pricelist/Repricing.h"

#include <QDir>
#include <QFileInfo>

namespace orv::ctl {

namespace {

// Writes the line as UTF-8 followed by a newline.
void print(std::FILE* out, const QString& line) {
    std::fprintf(out, "%s\n", line.toUtf8().constData());
}

// Example: found 5 and expected 7 gives "verze 5 (bude převedena na 7)"; found 8 gives the
// "novější než program" text.
QString versionText(int found, int expected) {
    if (found == expected)
        return QStringLiteral("verze %1 (aktuální)").arg(found);
    if (found < expected)
        return QStringLiteral("verze %1 (bude převedena na %2)").arg(found).arg(expected);
    return QStringLiteral("verze %1 (novější než program, ten zná %2)").arg(found).arg(expected);
}

// Only the first row of Verze counts; an empty table is thrown as DbError so callers handle it
// like any other database failure.
int readVersion(db::Connection& c) {
    const db::ResultSet rs = c.select(QStringLiteral("SELECT VerID FROM Verze"));
    if (rs.rowCount == 0)
        throw db::DbError(QStringLiteral("tabulka Verze je prázdná"));
    return static_cast<int>(rs.at(0, 0).toInt());
}

} // namespace

// Lists plain files sorted by name ignoring case, keeps those with an "mdb" suffix in any case and
// drops the shared Global database. The name is the complete base name, so "Firma.A.mdb" gives
// "Firma.A".
QList<CompanyFile> companyFiles(const QString& dataFolder) {
    QList<CompanyFile> out;
    const QDir dir(dataFolder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        if (info.suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) != 0)
            continue;
        if (info.completeBaseName().compare(QLatin1String("Global"), Qt::CaseInsensitive) == 0)
            continue;
        out.push_back({info.completeBaseName(), info.absoluteFilePath()});
    }
    return out;
}

// Reports every part it can: a failing database is reported through the port, sets status 1 and
// the listing continues. A missing shared database is printed, not an error.
int runInfo(const QString& dataFolderIn, std::FILE* out, MessagePort& port) {
    const QString dataFolder = NormaliseFolder(dataFolderIn);
    if (!QFileInfo(dataFolder).isDir()) {
        port.error(QStringLiteral("Datová složka ") + dataFolder + QStringLiteral(" neexistuje."));
        return 1;
    }
    int status = 0;
    print(out, QStringLiteral("Datová složka: ") + dataFolder);
    // An administrator setting up a share learns here whether its locks reach
    // the other workstations.
    WarnWhereLocksCannotProtect(dataFolder, port);
    const QString shared = fileInFolder(dataFolder, QStringLiteral("Global.MDB"));
    if (!QFileInfo::exists(shared)) {
        print(out, QStringLiteral("Hlavní databáze: nenalezena (vytvoří se při prvním spuštění programu)"));
    } else {
        try {
            db::Connection c;
            c.open(shared);
            print(out, QStringLiteral("Hlavní databáze: ") + QFileInfo(shared).fileName() +
                           QStringLiteral(", ") + versionText(readVersion(c), schema::kSharedVersion));
        } catch (const db::DbError& e) {
            port.error(QStringLiteral("Hlavní databáze: ") + e.text());
            status = 1;
        }
    }
    const QList<CompanyFile> companies = companyFiles(dataFolder);
    print(out, QStringLiteral("Firmy: %1").arg(companies.size()));
    for (const CompanyFile& company : companies) {
        try {
            db::Connection c;
            c.open(company.file);
            const int version = readVersion(c);
            // The display name is read only when the Nastaveni table exists; empty or missing
            // gives "(bez názvu)".
            QString display = c.hasTable(QStringLiteral("Nastaveni")) ? ReadCompanyDisplayName(c) : QString();
            if (display.isEmpty())
                display = QStringLiteral("(bez názvu)");
            print(out, QStringLiteral("  ") + company.name + QStringLiteral(": ") + display +
                           QStringLiteral(", ") + versionText(version, schema::kCompanyVersion));
        } catch (const db::DbError& e) {
            port.error(company.name + QStringLiteral(": ") + e.text());
            status = 1;
        }
    }
    return status;
}

// Upgrades the shared database first and stops with 1 if that fails; only then are the companies
// upgraded.
int runUpgrade(const QString& dataFolderIn, const QString& company, MessagePort& port) {
    Session session(port);
    session.dataFolder = NormaliseFolder(dataFolderIn);
    if (!QFileInfo(session.dataFolder).isDir()) {
        port.error(QStringLiteral("Datová složka ") + session.dataFolder + QStringLiteral(" neexistuje."));
        return 1;
    }
    const QString shared = session.sharedDatabaseFile();
    if (!QFileInfo::exists(shared)) {
        port.error(QStringLiteral("Ve složce ") + session.dataFolder +
                   QStringLiteral(" není hlavní databáze Global.MDB."));
        return 1;
    }
    try {
        session.global.open(shared);
        if (UpgradeSharedDatabase(session) != Outcome::Done)
            return 1;
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Hlavní databáze: ") + e.text());
        return 1;
    }
    port.information(QStringLiteral("Hlavní databáze: verze %1").arg(schema::kSharedVersion));

    QList<CompanyFile> targets;
    const QList<CompanyFile> all = companyFiles(session.dataFolder);
    // An empty company option takes all companies; otherwise names match ignoring case, and no
    // match is an error.
    if (company.isEmpty()) {
        targets = all;
    } else {
        for (const CompanyFile& f : all)
            if (f.name.compare(company, Qt::CaseInsensitive) == 0)
                targets.push_back(f);
        if (targets.isEmpty()) {
            port.error(QStringLiteral("Firma ") + company +
                       QStringLiteral(" nebyla v datové složce nalezena."));
            return 1;
        }
    }
    int status = 0;
    // A failing company sets status 1 and the loop goes on to the next one.
    for (const CompanyFile& f : targets) {
        // Set before the upgrade, which works through the session.
        session.companyName = f.name;
        try {
            session.agenda.open(f.file);
            if (UpgradeCompanyDatabase(session) != Outcome::Done) {
                status = 1;
            } else {
                port.information(QStringLiteral("Firma ") + f.name +
                                 QStringLiteral(": verze %1").arg(schema::kCompanyVersion));
            }
        } catch (const db::DbError& e) {
            port.error(QStringLiteral("Firma ") + f.name + QStringLiteral(": ") + e.text());
            status = 1;
        }
        // Closed after each attempt, including one that threw, so the same connection can open the
        // next file.
        session.agenda.close();
    }
    return status;
}

namespace {

// The shared database of a data folder, opened and at the program's version.
bool openShared(Session& session, const QString& dataFolderIn, MessagePort& port) {
    // Stores the normalised folder in the session; any version other than the program's, older or
    // newer, is refused.
    session.dataFolder = NormaliseFolder(dataFolderIn);
    const QString shared = session.sharedDatabaseFile();
    if (!QFileInfo::exists(shared)) {
        port.error(QStringLiteral("Ve složce ") + session.dataFolder +
                   QStringLiteral(" není hlavní databáze Global.MDB."));
        return false;
    }
    try {
        session.global.open(shared);
        const int version = readVersion(session.global);
        if (version != schema::kSharedVersion) {
            port.error(
                QStringLiteral("Hlavní databáze má verzi %1, program pracuje s verzí %2; nejprve spusťte "
                               "orvelanctl upgrade.")
                    .arg(version)
                    .arg(schema::kSharedVersion));
            return false;
        }
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Hlavní databáze: ") + e.text());
        return false;
    }
    return true;
}

} // namespace

// Defined below; runUsers and runPasswd wrap them so DbError thrown inside becomes a message and
// status 1.
static int listUsers(const QString& dataFolder, std::FILE* out, MessagePort& port);
static int setPassword(const QString& dataFolder, qint64 uzivId, const QString& password, MessagePort& port);

int runUsers(const QString& dataFolder, std::FILE* out, MessagePort& port) {
    try {
        return listUsers(dataFolder, out, port);
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Hlavní databáze: ") + e.text());
        return 1;
    }
}

static int listUsers(const QString& dataFolder, std::FILE* out, MessagePort& port) {
    Session session(port);
    if (!openShared(session, dataFolder, port))
        return 1;
    // An empty Login table is reported as the state without login, with status 0.
    const db::ResultSet rows = session.global.select(QStringLiteral("SELECT * FROM Login ORDER BY UzivID"));
    if (rows.rowCount == 0) {
        print(out, QStringLiteral(
                       "Žádní uživatelé: program se spouští bez přihlášení a všichni mají všechna práva."));
        return 0;
    }
    // The captions follow the same index order as TUser's levels and rights arrays.
    static const char* const modules[kModuleCount] = {"Nabídky",  "Adresář",      "Ceník",
                                                      "Poznámky", "Seznam firem", "Import"};
    static const char* const rights[kRightCount] = {
        "hromadné přecenění", "hromadné nastavení", "údaje o firmě",      "globální nastavení",
        "nastavení profilu",  "vytvoření zálohy",   "obnovení ze zálohy", "nákupní ceny",
        "zámky dokladů",      "všechny nabídky"};
    for (int r = 0; r < rows.rowCount; ++r) {
        const TUser u = UserFromRow(rows, r);
        // Prints the user ID, name and profile, "-" when the profile is empty, and ",
        // administrátor" for administrators.
        print(out, QStringLiteral("%1  %2  (profil %3)%4")
                       .arg(u.uzivId)
                       .arg(u.jmeno, u.konfigurace.isEmpty() ? QStringLiteral("-") : u.konfigurace,
                            u.administrator ? QStringLiteral(", administrátor") : QString()));
        QStringList levels;
        for (int m = 0; m < kModuleCount; ++m)
            levels << QString::fromUtf8(modules[m]) + QStringLiteral(": ") + accessLevelCaption(u.levels[m]);
        print(out, QStringLiteral("    ") + levels.join(QStringLiteral(", ")));
        QStringList granted;
        for (int i = 0; i < kRightCount; ++i)
            if (u.rights[i])
                granted << QString::fromUtf8(rights[i]);
        print(out, QStringLiteral("    práva: ") +
                       (granted.isEmpty() ? QStringLiteral("žádná") : granted.join(QStringLiteral(", "))));
        // The visible-users filter is shown only for users without the AllOffers right.
        if (!u.has(Right::AllOffers))
            print(out, QStringLiteral("    vidí nabídky uživatelů: ") + u.prefilter);
    }
    return 0;
}

int runPasswd(const QString& dataFolder, qint64 uzivId, const QString& password, MessagePort& port) {
    try {
        return setPassword(dataFolder, uzivId, password, port);
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Hlavní databáze: ") + e.text());
        return 1;
    }
}

static int setPassword(const QString& dataFolder, qint64 uzivId, const QString& password, MessagePort& port) {
    Session session(port);
    if (!openShared(session, dataFolder, port))
        return 1;
    // At most 15 characters, checked before any row is read.
    if (password.size() > 15) {
        port.error(QStringLiteral("Heslo může mít nejvýše 15 znaků."));
        return 1;
    }
    const db::ResultSet rows = session.global.select(QStringLiteral("SELECT ID, UzivID, Pwd FROM Login"));
    qint64 id = 0;
    // One pass both finds the target user's row ID and rejects a password whose hash matches
    // another user's; the target's own current password is not compared.
    for (int r = 0; r < rows.rowCount; ++r) {
        if (rows.at(r, 1).toInt() == uzivId) {
            id = rows.at(r, 0).toInt();
        } else if (VerifyPassword(password, rows.at(r, 2).toBytes())) {
            port.error(QStringLiteral("Zadané heslo již existuje. Heslo musí být jedinečné, zadejte jiné."));
            return 1;
        }
    }
    // A row ID of 0 is treated as not found.
    if (id == 0) {
        port.error(QStringLiteral("Uživatel s ID %1 neexistuje.").arg(uzivId));
        return 1;
    }
    // The row ID is written into the statement as a number while the hash is bound as a parameter;
    // zero or fewer changed rows gives status 1.
    if (db::ExecuteStatement(
            session.global, QStringLiteral("UPDATE Login SET Pwd = :Pwd WHERE ID = ") + QString::number(id),
            {{QStringLiteral("Pwd"), QString::fromLatin1(HashPassword(password))}}, port) <= 0)
        return 1;
    port.information(QStringLiteral("Heslo uživatele %1 bylo změněno.").arg(uzivId));
    return 0;
}

// SetAdministrator does the change and its checks; anything but Done gives 1.
int runSetAdministrator(const QString& dataFolder, qint64 uzivId, bool administrator, MessagePort& port) {
    try {
        Session session(port);
        if (!openShared(session, dataFolder, port))
            return 1;
        if (SetAdministrator(session, uzivId, administrator) != Outcome::Done)
            return 1;
        port.information(
            administrator ? QStringLiteral("Uživatel %1 má práva administrátora.").arg(uzivId)
                          : QStringLiteral("Uživateli %1 byla odebrána práva administrátora.").arg(uzivId));
        return 0;
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Hlavní databáze: ") + e.text());
        return 1;
    }
}

// DeleteUserById does the deletion and its checks; anything but Done gives 1.
int runDeleteUser(const QString& dataFolder, qint64 uzivId, MessagePort& port) {
    try {
        Session session(port);
        if (!openShared(session, dataFolder, port))
            return 1;
        if (DeleteUserById(session, uzivId) != Outcome::Done)
            return 1;
        port.information(QStringLiteral("Uživatel %1 byl vyjmut.").arg(uzivId));
        return 0;
    } catch (const db::DbError& e) {
        port.error(QStringLiteral("Hlavní databáze: ") + e.text());
        return 1;
    }
}

namespace {

// A field of a tab-separated line: tabs and line breaks would split it.
QString tsvField(QString text) {
    // Example: "a\tb\r\nc" becomes "a b  c"; each replaced character turns into one space.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

namespace {

// Opens a company of the data folder for reading; 0, or the exit status
// after the message.
int openCompany(const QString& dataFolder, const QString& company, db::Connection& agenda,
                MessagePort& port) {
    // Status 2 for a missing option; 1 when no file matches, ignoring case, or the version
    // differs. With several matches the last one wins. A failing open or read throws DbError to
    // the caller.
    if (company.isEmpty()) {
        port.error(QStringLiteral("Chybí volba --company NÁZEV."));
        return 2;
    }
    const QString folder = NormaliseFolder(dataFolder);
    QString file;
    for (const CompanyFile& f : companyFiles(folder))
        if (f.name.compare(company, Qt::CaseInsensitive) == 0)
            file = f.file;
    if (file.isEmpty()) {
        port.error(QStringLiteral("Firma ") + company + QStringLiteral(" nebyla v datové složce nalezena."));
        return 1;
    }
    agenda.open(file);
    const int version = readVersion(agenda);
    if (version != schema::kCompanyVersion) {
        port.error(QStringLiteral("Firma %1 má verzi %2, program pracuje s verzí %3; nejprve spusťte "
                                  "orvelanctl upgrade.")
                       .arg(company)
                       .arg(version)
                       .arg(schema::kCompanyVersion));
        return 1;
    }
    return 0;
}

} // namespace

int runOffers(const QString& dataFolder, const QString& company, std::FILE* out, MessagePort& port) {
    try {
        db::Connection agenda;
        if (const int status = openCompany(dataFolder, company, agenda, port))
            return status;
        const db::ResultSet rs = agenda.select(
            QStringLiteral("SELECT Doklad, AdrNazev, IDStav, CelkemBDPH, Celkem FROM Nabidky ORDER BY ID"));
        print(out, QStringLiteral("Doklad\tOdběratel\tStav\tCelkem bez DPH\tCelkem s DPH"));
        // The state code is printed through OfferStateText and both totals with two decimals.
        for (int r = 0; r < rs.rowCount; ++r)
            print(out, QStringList{tsvField(rs.at(r, 0).toString()), tsvField(rs.at(r, 1).toString()),
                                   offers::OfferStateText(static_cast<int>(rs.at(r, 2).toInt())),
                                   QString::number(rs.at(r, 3).toDouble(), 'f', 2),
                                   QString::number(rs.at(r, 4).toDouble(), 'f', 2)}
                           .join(QLatin1Char('\t')));
    } catch (const db::DbError& e) {
        port.error(company + QStringLiteral(": ") + e.text());
        return 1;
    }
    return 0;
}

namespace {

// The exit status of a failed lookup: 3 when the register could not be
// reached, 2 for an IČ that is none, 1 when the register did not answer
// with the subject.
int failedLookupStatus(const addressbook::TAres& ares) {
    // The status is chosen from the error text and from whether the lookup recorded an asked IČ.
    if (ares.Error == addressbook::RegisterConnectionFailedText())
        return 3;
    return ares.askedIco().isEmpty() ? 2 : 1;
}

} // namespace

// The register service comes from the caller; the printed IČ falls back to the asked one when the
// register returned none.
int runAres(const QString& ico, const RegisterService& service, std::FILE* out, MessagePort& port) {
    addressbook::TAres ares(service);
    if (!ares.lookup(ico)) {
        port.error(QStringLiteral("Adresu z internetu nelze načíst: ") + ares.Error);
        return failedLookupStatus(ares);
    }
    print(out, QStringLiteral("Název: ") + ares.Nazev);
    print(out, QStringLiteral("Ulice: ") + ares.Ulice);
    print(out, QStringLiteral("PSČ: ") + ares.Psc);
    print(out, QStringLiteral("Místo: ") + ares.Misto);
    print(out, QStringLiteral("IČ: ") + (ares.ICO.isEmpty() ? ares.askedIco() : ares.ICO));
    print(out, QStringLiteral("DIČ: ") + ares.DIC);
    return 0;
}

// Reads the register service from the company database; a URL or format from the command line then
// overrides it. Addresses come in name order, then ID.
int runAresCheck(const QString& dataFolder, const QString& company, const std::optional<QString>& serviceUrl,
                 const std::optional<RegisterFormat>& format, std::FILE* out, MessagePort& port) {
    db::ResultSet rs;
    RegisterService service;
    try {
        db::Connection agenda;
        if (const int status = openCompany(dataFolder, company, agenda, port))
            return status;
        service = ReadRegisterService(agenda);
        rs = agenda.select(
            QStringLiteral("SELECT ID, ICO, Nazev, Ulice, Psc, Misto FROM Adresar WHERE ICO <> \"\" "
                           "ORDER BY Nazev COLLATE CZ, ID"));
    } catch (const db::DbError& e) {
        port.error(company + QStringLiteral(": ") + e.text());
        return 1;
    }
    if (serviceUrl)
        service.baseUrl = *serviceUrl;
    if (format)
        service.format = *format;

    print(out,
          QStringLiteral("ID\tIČ\tNázev\tNázev ARES\tUlice\tUlice ARES\tPSČ\tPSČ ARES\tMísto\tMísto ARES"));
    int status = 0;
    addressbook::TAres ares(service);
    for (int r = 0; r < rs.rowCount; ++r) {
        const QString ico = rs.at(r, 1).toString();
        // Entries whose IČ is only whitespace pass the query's filter but are skipped here.
        if (ico.trimmed().isEmpty())
            continue;
        const QString id = QString::number(rs.at(r, 0).toInt());
        if (!ares.lookup(ico)) {
            const int failed = failedLookupStatus(ares);
            // An unreachable register ends the whole check with 3; any other failed lookup is a
            // warning, sets status 1 and the check moves on.
            if (failed == 3) {
                // Without the register nothing further can be checked.
                port.error(ares.Error);
                return 3;
            }
            port.warning(QStringLiteral("Adresa %1 (%2): ").arg(id, rs.at(r, 2).toString()) + ares.Error);
            status = 1;
            continue;
        }
        // Card and register values are kept in the same order, name, street, postcode and place,
        // so index i compares like fields.
        const QString card[] = {rs.at(r, 2).toString(), rs.at(r, 3).toString(), rs.at(r, 4).toString(),
                                rs.at(r, 5).toString()};
        const QString registry[] = {ares.Nazev, ares.Ulice, ares.Psc, ares.Misto};
        bool differs = false;
        QStringList line{id, tsvField(ico)};
        for (int i = 0; i < 4; ++i) {
            // Comparison is exact, including case and spaces; a row is printed only when any of
            // the four fields differs, and then with all four pairs.
            differs = differs || card[i] != registry[i];
            line << tsvField(card[i]) << tsvField(registry[i]);
        }
        if (differs)
            print(out, line.join(QLatin1Char('\t')));
    }
    return status;
}

// Progress goes to stderr counted from 1, so index 0 of 3 prints "[1/3]"; the report goes to
// `out`.
int runMaintain(const QString& dataFolder, std::FILE* out, MessagePort& port) {
    const QString folder = NormaliseFolder(dataFolder);
    if (!QFileInfo(folder).isDir()) {
        port.error(QStringLiteral("Chyba : složka ") + folder + QStringLiteral(" neexistuje!"));
        return 1;
    }
    const MaintenanceReport report =
        MaintainDataFolder(folder, [](int index, int count, const QString& file) {
            std::fprintf(stderr, "[%d/%d] %s\n", index + 1, count,
                         QFileInfo(file).fileName().toUtf8().constData());
        });
    // A refused maintenance prints its lines as one error and gives 3.
    if (report.status == MaintenanceReport::Status::Refused) {
        port.error(report.lines.join(QLatin1Char('\n')));
        return 3;
    }
    std::fprintf(out, "%s\n", report.heading.toUtf8().constData());
    for (const QString& line : report.lines)
        std::fprintf(out, "%s\n", line.toUtf8().constData());
    // Only a Sound report gives 0.
    return report.status == MaintenanceReport::Status::Sound ? 0 : 1;
}

namespace {

// A row of `rs` (ID, Nazev[, Kod]) named by `key`: its name in any letter case, else its code, else its ID.
int findNamed(const db::ResultSet& rs, const QString& key) {
    // Name columns are searched first, one whole column at a time, so a name match in any row wins
    // over a code match; only then is the key read as an ID. Example: key "12" finds a row named
    // or coded "12" before the row with ID 12. No match gives -1.
    for (int column = 1; column < rs.columnCount(); ++column)
        for (int r = 0; r < rs.rowCount; ++r)
            if (rs.at(r, column).toString().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                return r;
    bool ok = false;
    const qint64 id = key.trimmed().toLongLong(&ok);
    for (int r = 0; ok && r < rs.rowCount; ++r)
        if (rs.at(r, 0).toInt() == id)
            return r;
    return -1;
}

} // namespace

int runReprice(const QString& dataFolder, const QString& company, const QString& sheet, const QString& group,
               const QString& purchasePercent, std::FILE* out, MessagePort& port) {
    // Missing options or an unreadable percent give status 2 before any file is touched.
    if (company.isEmpty() || sheet.isEmpty() || purchasePercent.isEmpty()) {
        port.error(QStringLiteral("Zadejte volby --company NÁZEV, --sheet LIST a --purchase-percent P."));
        return 2;
    }
    // The percent takes up to 4 decimals within -100 to 100000, so the factor derived below stays
    // at 0 or above.
    NumberRules rules;
    rules.decimals = 4;
    rules.minimum = -100;
    rules.maximum = 100000;
    const ParsedNumber percent = ParseNumber(purchasePercent, rules);
    if (!percent.ok()) {
        port.error(QStringLiteral("--purchase-percent: ") + NumberRefusal(percent, purchasePercent, rules));
        return 2;
    }
    Session session(port);
    session.dataFolder = NormaliseFolder(dataFolder);
    // The company is found by name ignoring case and opened on the session's connection; an
    // unopened connection afterwards means no match.
    for (const CompanyFile& f : companyFiles(session.dataFolder))
        if (f.name.compare(company, Qt::CaseInsensitive) == 0) {
            session.companyName = f.name;
            try {
                session.agenda.open(f.file);
            } catch (const db::DbError& e) {
                port.error(company + QStringLiteral(": ") + e.text());
                return 1;
            }
        }
    if (!session.agenda.isOpen()) {
        port.error(QStringLiteral("Firma ") + company + QStringLiteral(" nebyla v datové složce nalezena."));
        return 1;
    }
    try {
        const int version = readVersion(session.agenda);
        if (version != schema::kCompanyVersion) {
            port.error(QStringLiteral("Firma %1 má verzi %2, program pracuje s verzí %3; nejprve spusťte "
                                      "orvelanctl upgrade.")
                           .arg(company)
                           .arg(version)
                           .arg(schema::kCompanyVersion));
            return 1;
        }
        // Other workstations refresh their price list after the pass, as after the program's own.
        session.tableStamps = InstallTableStamps(session);

        const db::ResultSet sheets = session.agenda.select(QStringLiteral("SELECT ID, Nazev FROM Sklady"));
        const int s = findNamed(sheets, sheet);
        if (s < 0) {
            port.error(QStringLiteral("List ") + sheet + QStringLiteral(" ve firmě ") + company +
                       QStringLiteral(" není."));
            return 1;
        }
        // The scope is narrowed to the sheet and, when a group is named, to that group; groups are
        // looked up only within the chosen sheet.
        pricelist::PassScope scope;
        scope.filter.allItems = false;
        scope.filter.bySheet = true;
        scope.filter.sheetId = sheets.at(s, 0).toInt();
        QString what = QStringLiteral("listu ") + sheets.at(s, 1).toString();
        if (!group.isEmpty()) {
            const db::ResultSet groups =
                session.agenda.select(QStringLiteral("SELECT ID, Nazev, Kod FROM Skupiny WHERE Sklad = ") +
                                      QString::number(scope.filter.sheetId));
            const int g = findNamed(groups, group);
            if (g < 0) {
                port.error(QStringLiteral("Skupina ") + group + QStringLiteral(" v listu ") +
                           sheets.at(s, 1).toString() + QStringLiteral(" není."));
                return 1;
            }
            scope.filter.byGroup = true;
            scope.filter.groupId = groups.at(g, 0).toInt();
            what = QStringLiteral("skupiny ") + groups.at(g, 1).toString() + QStringLiteral(" v ") + what;
        }
        pricelist::RepricingSettings settings;
        settings.setPurchase = true;
        settings.purchaseHow = pricing::RepriceHow::Multiply;
        // Example: "10" gives a factor of 1.1 and "-25" a factor of 0.75.
        settings.purchaseAmount = 1.0 + percent.value / 100.0;
        const QString change = FormatNumber(percent.value, 2, false) + QStringLiteral(" %");
        // The change is described with the percent to two decimals; declining gives 1 without
        // changes.
        if (!port.question(
                QStringLiteral("Nákupní ceny položek ") + what + QStringLiteral(" se změní o ") + change +
                QStringLiteral(" a prodejní ceny se přepočítají. Změny budou nevratné. Pokračovat?")))
            return 1;
        pricelist::SilentProgress progress;
        const pricelist::PassResult r = PerformRepricing(session, scope, settings, true, progress);
        // A finished or aborted pass prints done against in-scope counts and gives 3 when any item
        // was skipped; a pass that did not start or failed gives 1 without printing.
        switch (r.outcome) {
        case pricelist::PassResult::Outcome::Finished:
        case pricelist::PassResult::Outcome::Aborted:
            print(out, QStringLiteral("Přeceněno %1 z %2 položek.").arg(r.done).arg(r.inScope));
            return r.skipped.isEmpty() ? 0 : 3;
        case pricelist::PassResult::Outcome::NotStarted:
        case pricelist::PassResult::Outcome::Failed:
            break;
        }
        return 1;
    } catch (const db::DbError& e) {
        port.error(company + QStringLiteral(": ") + e.text());
        return 1;
    }
}

} // namespace orv::ctl

namespace orv::ctl {

namespace {

// The company file named on the command line, as found on disk.
std::optional<CompanyFile> findCompany(const QString& folder, const QString& company) {
    // The first file whose name matches ignoring case.
    for (const CompanyFile& f : companyFiles(folder))
        if (f.name.compare(company, Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

// Always starts with "firma", then names the shared database and the forms when the backup holds
// them.
QString partsText(const backup::BackupRow& row) {
    QStringList parts{QStringLiteral("firma")};
    if (row.global)
        parts << QStringLiteral("globální databáze");
    if (row.frm)
        parts << QStringLiteral("formuláře");
    return parts.join(QStringLiteral(", "));
}

// Takes the next backup number from the shared database at once, so that a
// nightly job and the program never hand out the same one between them.
qint64 takeBackupNumber(const QString& sharedFile) {
    // Within one transaction reads the first KonfigTab row by ID, returns its IDZalohy and stores
    // that plus one; 41 returns 41 and leaves 42. An empty table gives 0 and changes nothing.
    db::Connection global;
    global.open(sharedFile);
    db::Transaction tx(global);
    const db::ResultSet rs = global.select(QStringLiteral("SELECT ID, IDZalohy FROM KonfigTab ORDER BY ID"));
    if (rs.rowCount == 0)
        return 0;
    const qint64 number = rs.at(0, 1).toInt();
    global.execute(QStringLiteral("UPDATE KonfigTab SET IDZalohy = :IDZalohy WHERE ID = ") +
                       QString::number(rs.at(0, 0).toInt()),
                   {{QStringLiteral("IDZalohy"), number + 1}});
    tx.commit();
    return number;
}

} // namespace

// Checks the data folder and company, then picks the target folder: the given one, or the standard
// backup folder, which is created when missing.
int runBackup(const QString& dataFolderIn, const QString& company, bool shared, const QString& toFolder,
              const QString& backupFolder, std::FILE* out, MessagePort& port) {
    const QString dataFolder = NormaliseFolder(dataFolderIn);
    if (!QFileInfo(dataFolder).isDir()) {
        port.error(QStringLiteral("Chyba : složka ") + dataFolder + QStringLiteral(" neexistuje!"));
        return 1;
    }
    const std::optional<CompanyFile> file = findCompany(dataFolder, company);
    if (company.isEmpty() || !file) {
        port.error(QStringLiteral("Firma ") + company + QStringLiteral(" nebyla v datové složce nalezena."));
        return 1;
    }
    QString folder = NormaliseFolder(toFolder);
    if (folder.isEmpty()) {
        folder = NormaliseFolder(backupFolder);
        QDir().mkpath(folder);
    }
    if (!QFileInfo(folder).isDir()) {
        port.error(QStringLiteral("Složka pro zálohování neexistuje - zadejte platnou složku."));
        return 1;
    }
    backup::BackupRequest request;
    request.dataFolder = dataFolder;
    request.printFolder = dataFolder + QStringLiteral("PRINT/");
    // Named in upper case, as the program names a company chosen in its list.
    request.companyName = file->name.toUpper();
    request.creator = QStringLiteral("orvelanctl");
    request.version = QStringLiteral(ORVELAN_VERSION);
    request.sharedData = shared;
    try {
        db::Connection agenda;
        agenda.open(file->file);
        // An empty display name falls back to the upper-cased company name.
        request.displayName = ReadCompanyDisplayName(agenda);
        if (request.displayName.isEmpty())
            request.displayName = request.companyName;
        // The company file is closed before the backup number is taken and the archive written.
        agenda.close();
        request.sequence = takeBackupNumber(fileInFolder(dataFolder, QStringLiteral("Global.MDB")));
    } catch (const db::DbError& e) {
        port.error(e.text());
        return 1;
    }
    // The archive name comes from the folder, the date of the request and the company; `taken`
    // means every number for that day is in use.
    const backup::ArchiveName name =
        backup::ChooseArchiveName(folder, request.now.date(), request.companyName);
    if (name.taken) {
        port.error(QStringLiteral("Soubor ") + name.path +
                   QStringLiteral(" již existuje a všechna čísla záloh tohoto dne jsou obsazena."));
        return 1;
    }
    request.archivePath = name.path;
    const backup::BackupOutcome outcome = backup::WriteBackup(request);
    // The backup's own error comes first, then a message naming the file; status 1.
    if (outcome.status != backup::BackupOutcome::Status::Written) {
        port.error(outcome.error);
        port.error(QStringLiteral("Při vytváření záložního souboru ") + name.path +
                   QStringLiteral(" došlo k chybě."));
        return 1;
    }
    // On success only the archive path is printed.
    print(out, name.path);
    return 0;
}

int runBackups(const QString& dataFolderIn, const QString& fromFolder, const QString& backupFolder,
               std::FILE* out, MessagePort& port) {
    // The given folder wins; otherwise the standard backup folder is listed. No rows at all means
    // the folder is missing.
    const QString folder = NormaliseFolder(fromFolder.isEmpty() ? backupFolder : fromFolder);
    const std::optional<std::vector<backup::BackupRow>> rows = backup::ListBackupFolder(folder);
    if (!rows) {
        port.error(QStringLiteral("Chyba : složka ") + folder + QStringLiteral(" neexistuje!"));
        return 1;
    }
    print(out, QStringLiteral("Soubor\tFirma\tDatum a čas\tVytvořil\tČíslo\tObsah"));
    // The file path is printed without tsvField; the other text columns pass through it.
    for (const backup::BackupRow& row : *rows)
        print(out, QStringList{row.souborPlny, tsvField(row.agendaName), tsvField(row.datumCas),
                               tsvField(row.vytvoril), QString::number(row.idZal), partsText(row)}
                       .join(QLatin1Char('\t')));
    return 0;
}

// All checks (folder, company, archive tag, requested parts) come before the question, and sole
// use of the folder is taken only after the user agrees.
int runRestore(const QString& archive, const QString& dataFolderIn, const QString& company, bool shared,
               bool forms, MessagePort& port) {
    const QString dataFolder = NormaliseFolder(dataFolderIn);
    if (!QFileInfo(dataFolder).isDir()) {
        port.error(QStringLiteral("Chyba : složka ") + dataFolder + QStringLiteral(" neexistuje!"));
        return 1;
    }
    const std::optional<CompanyFile> file = findCompany(dataFolder, company);
    if (company.isEmpty() || !file) {
        port.error(QStringLiteral("Firma ") + company + QStringLiteral(" nebyla v datové složce nalezena."));
        return 1;
    }
    const std::optional<backup::BackupInfo> info = backup::ReadArchiveInfo(archive);
    // The archive must carry this program's tag, compared in upper case, and name a company file.
    if (!info || info->program.toUpper() != backup::programTag() || info->agendaFile.isEmpty()) {
        port.error(QStringLiteral("Soubor ") + archive +
                   QStringLiteral(" není záložní soubor tohoto programu."));
        return 1;
    }
    if ((shared && !info->global) || (forms && !info->frm)) {
        port.error(QStringLiteral("Záložní soubor ") + archive +
                   QStringLiteral(" neobsahuje společná data (globální databázi a upravené formuláře)."));
        return 1;
    }
    if (!port.question(backup::RestoreQuestionText(shared)))
        return 1;
    backup::SoleUse sole;
    const backup::SoleUse::Result held = sole.acquire(dataFolder, file->name, port);
    // Without sole use the status is 3; the refusal text is shown for any result except
    // LockFailed.
    if (held != backup::SoleUse::Result::Held) {
        if (held != backup::SoleUse::Result::LockFailed)
            port.error(sole.refusalText());
        return 3;
    }
    backup::RestoreRequest request;
    request.archive = archive;
    request.agendaEntry = info->agendaFile;
    // The company is always restored; the shared database and forms only when requested.
    request.company = true;
    request.global = shared;
    request.forms = forms;
    request.dataFolder = dataFolder;
    request.printFolder = dataFolder + QStringLiteral("PRINT/");
    request.companyName = file->name;
    // RestoreArchive reports its own errors through the port; only true gives 0.
    return backup::RestoreArchive(request, port) ? 0 : 1;
}

} // namespace orv::ctl
