/*
 * Prints one offer to a PDF without a display. The company database is found by name among the
 * data folder's files, and both databases are opened and checked against the program's schema
 * versions. The settings are then loaded, and a print dialog object is driven through report
 * choice, data-file export and the report program. Missing options give status 2 and every other
 * failure gives 1 after a message on the port; success is judged by the PDF file existing at the
 * end.
 */
#include "app/ctl/PrintCommand.h"

#include "app/ctl/Commands.h"
#include "app/startup/StartUp.h"
#include "core/Paths.h"
#include "core/ProgramSettings.h"
#include "core/Session.h"
#include "core/UserSettings.h"
#include "core/schema/Schema.h"
#include "printdialog/ModuleData.h"
#include "printdialog/PrintDialog.h"

#include <QFile>
#include <QFileInfo>

namespace orv::ctl {

namespace {

// Reads the first row of Verze; an empty table reads as version 0. Any mismatch is reported with
// both numbers and makes the caller stop.
bool atVersion(db::Connection& c, int expected, const QString& what, MessagePort& port) {
    const db::ResultSet rs = c.select(QStringLiteral("SELECT VerID FROM Verze"));
    const int version = rs.rowCount ? static_cast<int>(rs.at(0, 0).toInt()) : 0;
    if (version == expected)
        return true;
    port.error(
        QStringLiteral("%1 má verzi %2, program pracuje s verzí %3; nejprve spusťte orvelanctl upgrade.")
            .arg(what)
            .arg(version)
            .arg(expected));
    return false;
}

} // namespace

int runPrint(const PrintRequest& request, MessagePort& port) {
    if (request.company.isEmpty() || request.offerNumber.isEmpty() || request.pdfFile.isEmpty()) {
        port.error(QStringLiteral("Zadejte volby --company NÁZEV, --offer ČÍSLO a --pdf SOUBOR."));
        return 2;
    }
    Session session(port);
    session.dataFolder = NormaliseFolder(request.dataFolder);
    QString file;
    // The loop does not stop at a match, so when two names differ only in letter case the later
    // one in companyFiles' order wins. No match leaves file empty.
    for (const CompanyFile& f : companyFiles(session.dataFolder))
        if (f.name.compare(request.company, Qt::CaseInsensitive) == 0)
            file = f.file;
    if (file.isEmpty()) {
        port.error(QStringLiteral("Firma ") + request.company +
                   QStringLiteral(" nebyla v datové složce nalezena."));
        return 1;
    }
    // Resolved against the current folder once, so the removal, the export and the final check all
    // use the same absolute path.
    const QString pdf = QFileInfo(request.pdfFile).absoluteFilePath();
    try {
        session.global.open(session.sharedDatabaseFile());
        session.agenda.open(file);
        // Taken from the file name without its extension rather than from the request, so it keeps
        // the file's own letter case.
        session.companyName = QFileInfo(file).completeBaseName();
        // The shared database is checked first and the || stops there, so at most one version
        // message is printed.
        if (!atVersion(session.global, schema::kSharedVersion, QStringLiteral("Hlavní databáze"), port) ||
            !atVersion(session.agenda, schema::kCompanyVersion, QStringLiteral("Firma ") + request.company,
                       port))
            return 1;
        // The company's own data and the remembered report of the profile
        // without a name (nobody logs in here).
        session.userSettings = InstallUserSettings(session);
        // Program settings are built from the user settings, so the user settings must be
        // installed first; loading then follows in the same order.
        session.programSettings = InstallProgramSettings(session, session.userSettings);
        session.loadUserSettings();
        LoadProgramSettings(*session.programSettings);

        const db::ResultSet rs =
            session.agenda.select(QStringLiteral("SELECT ID FROM Nabidky WHERE Doklad = :D"),
                                  {{QStringLiteral("D"), request.offerNumber}});
        if (rs.rowCount == 0) {
            port.error(QStringLiteral("Nabídka %1 nebyla nalezena.").arg(request.offerNumber));
            return 1;
        }
        // When several offers share a Doklad number, the first row returned is printed.
        const qint64 offerId = rs.at(0, 0).toInt();
        // Done before the dialog is built; a failed copy stops the run with status 1 and names
        // both folders in the message.
        if (!app::InstallMissingReports(request.programFolder, session.printFolder())) {
            port.error(QStringLiteral("Nastala chyba při kopírování adresáře ") + request.programFolder +
                       QStringLiteral("RES/FRMRES/ do ") + session.printFolder());
            return 1;
        }

        printdialog::PrintEnvironment env;
        env.printFolder = session.printFolder();
        env.tempFolder = request.tempFolder;
        env.reportProgram = request.reportProgram;
        printdialog::PrintDialog dialog(
            session, printdialog::ModuleOffers, QStringLiteral("TypSest=1"),
            printdialog::OfferReportData(session, printdialog::CompanySettings(session), offerId), {}, env);
        // An empty report leaves the dialog's own choice in place; a named one must be among the
        // offer reports.
        if (!request.report.isEmpty() && !dialog.selectReport(request.report)) {
            port.error(
                QStringLiteral("Sestava %1 není mezi tiskovými sestavami nabídek.").arg(request.report));
            return 1;
        }
        // Whatever stands at the path now is not what this run wrote.
        if (QFileInfo::exists(pdf) && !QFile::remove(pdf)) {
            port.error(QStringLiteral("Soubor %1 nelze přepsat.").arg(pdf));
            return 1;
        }
        // Any outcome but Done, or a report program that does not start, ends with status 1
        // without adding a message here.
        if (dialog.PrepareReportFiles(QStringLiteral("PDFEXPORT"), pdf) != Outcome::Done ||
            !dialog.StartReportProgram())
            return 1;
        dialog.close();
    } catch (const db::DbError& e) {
        port.error(request.company + QStringLiteral(": ") + e.text());
        return 1;
    }
    // The earlier removal ensures that a file found here was produced by this run.
    if (!QFileInfo(pdf).isFile()) {
        port.error(QStringLiteral("Tiskový program soubor %1 nevytvořil.").arg(pdf));
        return 1;
    }
    return 0;
}

} // namespace orv::ctl
