/*
 * Runs the print dialog's logic apart from its widgets. The constructor merges the built-in rows
 * with the module's user rows from Sestavy, applies the type filter and restores the remembered
 * report and printer. A print, preview, PDF export or edit goes through PrepareReportFiles, which
 * writes two uniquely named files to the private temp folder, then through StartReportProgram,
 * which runs the external report program on those files and polls it so it can be stopped.
 * Catalogue edits change only m_rows and set m_changed. close() runs once and removes the temp
 * files, rewrites the module's user rows in one transaction and saves the chosen defaults.
 */
#include "printdialog/PrintDialog.h"

#include "core/Paths.h"
#include "core/TempFolder.h"
#include "core/db/Statements.h"
#include "offers/OfferCommands.h"
#include "printing/SystemInfo.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

namespace orv::printdialog {

namespace {

const QString kReinstall = QStringLiteral("\n\nProveďte reinstalaci programu.");

QString builtInRefusal() {
    return QStringLiteral(
        "Tato sestava je součástí programu a nelze ji editovat přímo - můžete však vytvořit "
        "kopii sestavy (tlačítkem \"Vytvořit kopii tiskové sestavy\") a tu potom libovolně "
        "upravovat.");
}

// "TypSest=N" keeps the rows of one report type; nothing else is asked for.
std::optional<int> typeFilter(const QString& filter) {
    // Example: "typsest = 2" gives 2. "TypSest=2 AND x" does not match, so it only logs a warning
    // and every row is kept. The regex is compiled once.
    static const QRegularExpression re(QStringLiteral("^\\s*TypSest\\s*=\\s*(\\d+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(filter);
    if (!m.hasMatch()) {
        if (!filter.trimmed().isEmpty())
            qWarning().noquote() << "print dialog: filter not understood:" << filter;
        return std::nullopt;
    }
    return m.captured(1).toInt();
}

// Returns null when no user settings are loaded; remembered and saved defaults are then skipped.
UserSetting* settingsOf(Session& session) {
    return session.userSettings ? &session.userSettings->settings : nullptr;
}

} // namespace

// The name is appended without a separator, so programFolder must end with one for the result to
// name a file inside it.
QString ReportProgramPath(const Session& session) {
    return session.programFolder + QStringLiteral("tiskovac");
}

// Both paths go into a single argument, each placed between its pair of key markers.
QString ReportProgramParameter(const QString& systemFile, const QString& reportFile) {
    return QStringLiteral("?SYSTEMDATA=%1?SYSTEMDATA ?REPORTDATA=%2?REPORTDATA").arg(systemFile, reportFile);
}

PrintDialog::PrintDialog(Session& session, int module, const QString& filter, ReportDataBuilder data,
                         PrintDialogViews views, PrintEnvironment environment)
    : m_session(session), m_module(module), m_data(std::move(data)), m_views(views),
      m_env(std::move(environment)) {
    // Built-in rows come first and user rows follow, and each new row is appended after them.
    m_rows = BuiltInReports(module);
    const ModuleKeys keys = KeysOfModule(module);
    UserSetting* store = settingsOf(session);
    QString remembered;
    if (store && keys.defaultReport)
        remembered = store->text(*keys.defaultReport);

    const db::ResultSet rs = session.global.select(QStringLiteral("SELECT * FROM Sestavy WHERE IDModulu=") +
                                                   QString::number(module));
    const int nazev = rs.indexOf(QStringLiteral("Nazev")), soubor = rs.indexOf(QStringLiteral("Soubor")),
              popis = rs.indexOf(QStringLiteral("Popis")), typ = rs.indexOf(QStringLiteral("TypSest"));
    for (int r = 0; r < rs.rowCount; ++r) {
        m_rows.push_back(ReportRow{false, rs.at(r, nazev).toString(), rs.at(r, soubor).toString(),
                                   rs.at(r, popis).toString(), static_cast<int>(rs.at(r, typ).toInt())});
    }

    // The filter runs after both sources are merged, so built-in rows of other types are dropped
    // too.
    if (const std::optional<int> type = typeFilter(filter)) {
        std::erase_if(m_rows, [&](const ReportRow& row) { return row.typSest != *type; });
    }
    // The first row is preselected. A remembered report that is no longer listed leaves row 0
    // selected, because selectReport returns false without changing m_current.
    m_current = m_rows.empty() ? -1 : 0;
    if (!remembered.isEmpty())
        selectReport(remembered);

    // -1 (or nothing stored) is the system's default printer; a position the
    // list no longer has selects none.
    int position = -1;
    if (store && keys.defaultPrinter)
        position = static_cast<int>(store->tryInt(*keys.defaultPrinter).value_or(-1));
    // Example: with two printers, a stored 3 gives -1 (no printer), while a stored -1 takes the
    // environment's system default position.
    if (position == -1)
        m_printer = m_env.systemDefaultPrinter;
    else
        m_printer = position >= 0 && position < m_env.printers.size() ? position : -1;
}

// close() may write to the database, so its exceptions are caught here. After ShowPrintDialog has
// closed the dialog, m_closed makes this call do nothing.
PrintDialog::~PrintDialog() {
    try {
        close();
    } catch (...) {
        qWarning("print dialog: closing failed");
    }
}

// Returns null when the list is empty, including after the filter has removed every row.
const ReportRow* PrintDialog::current() const {
    return m_current >= 0 && m_current < static_cast<int>(m_rows.size()) ? &m_rows[m_current] : nullptr;
}

void PrintDialog::setCurrentRow(int row) {
    if (row >= 0 && row < static_cast<int>(m_rows.size()))
        m_current = row;
}

// The first case-insensitive match wins.
bool PrintDialog::selectReport(const QString& soubor) {
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        if (m_rows[r].soubor.compare(soubor, Qt::CaseInsensitive) == 0) {
            m_current = r;
            return true;
        }
    }
    return false;
}

bool PrintDialog::mailLinkShown() const {
    const ReportRow* row = current();
    return m_module == ModuleOffers && row && row->typSest == 1;
}

void PrintDialog::notifyChanged() {
    if (m_views.dialog)
        m_views.dialog->catalogueChanged();
}

// Refuses with a warning when the name is not a plain file name or its definition file is missing.
// For a built-in row the warning adds the reinstall hint.
bool PrintDialog::definitionExists(const ReportRow& row) {
    MessagePort& port = *m_session.port;
    if (!IsPlainReportFileName(row.soubor)) {
        port.warning(QStringLiteral("Název souboru sestavy \"%1\" není platný: musí to být jméno souboru "
                                    "přímo ve složce tiskových sestav.")
                         .arg(row.soubor));
        return false;
    }
    if (!QFileInfo(ReportFilePath(m_env.printFolder, row.soubor, m_module)).isFile()) {
        port.warning(QStringLiteral("Formulářový soubor %1 nebyl nalezen !")
                         .arg(m_env.printFolder + row.soubor + ReportExtension(m_module)) +
                     (row.original ? kReinstall : QString()));
        return false;
    }
    return true;
}

// Each call makes two new names and adds them to m_tempFiles, so repeated prints leave several
// files, all of which close() removes. The report data is built only after the system file has
// been written.
Outcome PrintDialog::PrepareReportFiles(const QString& operation, const QString& exportFile) {
    const ReportRow* row = current();
    if (!row || !definitionExists(*row))
        return Outcome::Refused;
    MessagePort& port = *m_session.port;
    if (m_env.tempFolder.isEmpty()) {
        port.error(QStringLiteral("Nelze vytvořit soukromou dočasnou složku pro data tiskové sestavy."));
        return Outcome::Refused;
    }
    BusyScope busy(port, QStringLiteral("Probíhá příprava tiskové sestavy\nprosím čekejte..."));
    const auto newName = [&] {
        const QString file = m_env.tempFolder + QUuid::createUuid().toString(QUuid::WithBraces);
        m_tempFiles << file;
        return file;
    };
    m_systemFile = newName();
    m_reportFile = newName();

    printing::SystemInfo info;
    info.operationType = operation;
    info.reportFileName = ReportFilePath(m_env.printFolder, row->soubor, m_module);
    // An empty name is passed when no valid printer position is selected.
    info.printerName =
        m_printer >= 0 && m_printer < m_env.printers.size() ? m_env.printers[m_printer] : QString();
    info.pageRangeFrom = pageFrom;
    info.pageRangeTo = pageTo;
    info.pageCopies = copies;
    info.exportFileName = operation == QStringLiteral("PDFEXPORT") ? exportFile : QString();

    // A new file readable by the user alone: nothing already there is written through.
    const auto save = [&](printing::TMemTable2DotNetBuilder& builder, const QString& path) {
        QString error;
        if (WriteNewPrivateFile(path, builder.content(), &error))
            return true;
        // The busy notice is hidden first so that the error message is not covered.
        busy.hide();
        port.error(QStringLiteral("Při exportu do dočasného souboru %1 došlo k chybě. %2").arg(path, error));
        return false;
    };
    printing::TMemTable2DotNetBuilder system = printing::SystemDataSet(info);
    if (!save(system, m_systemFile))
        return Outcome::Refused;
    // Without a builder, an empty "ReportDataset" is written. Only db::DbError is turned into a
    // refusal; any other exception propagates.
    printing::TMemTable2DotNetBuilder report(QStringLiteral("ReportDataset"));
    if (m_data) {
        try {
            report = m_data(row->typSest);
        } catch (const db::DbError& e) {
            busy.hide();
            port.error(e.text());
            return Outcome::Refused;
        }
    }
    if (!save(report, m_reportFile))
        return Outcome::Refused;
    return Outcome::Done;
}

// Blocks until the program ends, polling every 40 ms and calling keepResponsive so that a stop
// request can arrive through stopReportProgram. Returns true only when the program started and was
// not stopped; its exit status is ignored.
bool PrintDialog::StartReportProgram() {
    m_stopRequested = false;
    m_stopped = false;
    if (m_views.dialog)
        m_views.dialog->setReportProgramActive(true);
    QProcess process;
    process.setProgram(m_env.reportProgram);
    process.setArguments({ReportProgramParameter(m_systemFile, m_reportFile)});
    // The report program's own messages go where ours go; nothing is read
    // back (its exit status does not count).
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // A timeout of -1 waits without limit.
    const bool started = process.waitForStarted(-1);
    if (started) {
        m_running = true;
        while (!process.waitForFinished(40)) {
            if (process.state() == QProcess::NotRunning)
                break;
            if (m_views.dialog)
                m_views.dialog->keepResponsive();
            if (m_stopRequested) {
                // A planted definition or huge data can keep it busy for ever:
                // asked first, so it can clean up after itself, then killed.
                process.terminate();
                // The program gets stopGraceMs to exit after terminate(); after that it is killed
                // and awaited for up to 5 s.
                QElapsedTimer grace;
                grace.start();
                while (!process.waitForFinished(40) && process.state() != QProcess::NotRunning &&
                       grace.elapsed() < m_env.stopGraceMs) {
                    if (m_views.dialog)
                        m_views.dialog->keepResponsive();
                }
                if (process.state() != QProcess::NotRunning) {
                    process.kill();
                    process.waitForFinished(5000);
                }
                m_stopped = true;
                break;
            }
        }
        m_running = false;
    }
    // A request that arrived after the loop ended must not stop the next run.
    m_stopRequested = false;
    if (m_views.dialog)
        m_views.dialog->setReportProgramActive(false);
    if (!started)
        m_session.port->error(
            QStringLiteral("Při spouštění souboru %1 došlo k chybě.").arg(m_env.reportProgram));
    if (m_stopped)
        m_session.port->information(printStoppedText());
    return started && !m_stopped;
}

// A request is recorded only while a program is running.
void PrintDialog::stopReportProgram() {
    if (m_running)
        m_stopRequested = true;
}

QString PrintDialog::printStoppedText() {
    return QStringLiteral("Tisk byl zastaven: tiskový program byl ukončen dříve, než sestavu dokončil.");
}

QString PrintDialog::noPrinterText() {
    return QStringLiteral("Není nainstalována žádná tiskárna – tiskněte do PDF.");
}

// Empty input and export modules are ignored. Example: "nabidka" becomes "nabidka.pdf", while
// "A.PDF" is kept as it is.
void PrintDialog::printToPdf(const QString& chosen) {
    QString file = chosen.trimmed();
    if (file.isEmpty() || IsExportModule(m_module))
        return;
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // The file dialog asked before replacing it; an old file left in place
    // would pass for the new one when the report program fails.
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
        m_session.port->warning(QStringLiteral("Soubor %1 nelze přepsat.").arg(file));
        return;
    }
    printOrPreview(QStringLiteral("PDFEXPORT"), file);
}

// After a successful print of an offer of type 1 the offer is marked as sent. The dialog then
// closes unless editCatalogue is set.
void PrintDialog::printOrPreview(const QString& operation, const QString& exportFile) {
    if (IsExportModule(m_module)) {
        if (operation == QStringLiteral("PREVIEW"))
            m_session.port->information(
                QStringLiteral("Náhled je k dispozici pouze při tisku, nikoliv při exportu."));
        return;
    }
    const ReportRow* row = current();
    if (!row)
        return;
    const int type = row->typSest;
    if (PrepareReportFiles(operation, exportFile) != Outcome::Done)
        return;
    const bool started = StartReportProgram();
    if (m_stopped) {
        // Whatever the stopped program wrote is unfinished; the dialog stays for another try.
        if (operation == QStringLiteral("PDFEXPORT") && QFileInfo::exists(exportFile))
            QFile::remove(exportFile);
        return;
    }
    // The missing-file check applies only when the program did start; a failed start has already
    // been reported by StartReportProgram.
    if (started && operation == QStringLiteral("PDFEXPORT") && !QFileInfo(exportFile).isFile()) {
        // The report program said why on its own; the dialog stays for another try.
        m_session.port->error(QStringLiteral("Soubor PDF %1 se nepodařilo vytvořit.").arg(exportFile));
        return;
    }
    if (started && m_module == ModuleOffers && type == 1)
        offers::MarkOfferSent(m_session);
    if (!editCatalogue && m_views.dialog)
        m_views.dialog->closeDialog();
}

// Built-in rows can be edited only in builder mode. The report program is run with operation
// "EDIT".
void PrintDialog::editReport() {
    const ReportRow* row = current();
    if (!row)
        return;
    if (row->original && !m_env.builderMode) {
        m_session.port->information(builtInRefusal());
        return;
    }
    if (IsExportModule(m_module))
        return; // spreadsheet templates open in the desktop's program, which comes with the export
    if (PrepareReportFiles(QStringLiteral("EDIT"), {}) == Outcome::Done)
        StartReportProgram();
}

// Only the row leaves m_rows; the database is rewritten at close(). Removing the last row moves
// m_current to the new last row, or to -1 when the list becomes empty.
void PrintDialog::removeReport() {
    const ReportRow* row = current();
    if (!row)
        return;
    MessagePort& port = *m_session.port;
    if (row->original) {
        port.information(QStringLiteral("Tato sestava je součástí programu a nelze ji smazat."));
        return;
    }
    if (!port.question(QStringLiteral("Opravdu chcete vyjmout tiskovou sestavu ?")))
        return;
    // The definition file stays in the print folder.
    m_rows.erase(m_rows.begin() + m_current);
    if (m_current >= static_cast<int>(m_rows.size()))
        m_current = static_cast<int>(m_rows.size()) - 1;
    m_changed = true;
    notifyChanged();
}

// Only records the choice; saveDefaults stores it at close().
void PrintDialog::setDefaultReport() {
    const ReportRow* row = current();
    if (!row)
        return;
    m_chosenReport = row->soubor;
    m_session.port->information(
        QStringLiteral("Sestava \"%1\" byla nastavena jako výchozí.").arg(row->nazev));
}

void PrintDialog::setDefaultPrinter() {
    if (m_printer < 0 || m_printer >= m_env.printers.size())
        return;
    m_chosenPrinter = m_printer;
    m_session.port->information(
        QStringLiteral("Tiskárna %1 byla nastavena jako výchozí pro tuto tiskovou funkci.")
            .arg(m_env.printers[m_printer]));
}

// The checks run in a fixed order and stop at the first failure. The leading "_" is refused
// because every built-in file name starts with it.
bool PrintDialog::checkProperties(const ReportProperties& p) {
    MessagePort& port = *m_session.port;
    const QString file = p.soubor.trimmed();
    if (file.isEmpty()) {
        port.information(QStringLiteral("Musíte zadat název souboru."));
        return false;
    }
    if (file.startsWith(QLatin1Char('_'))) {
        port.information(
            QStringLiteral("Název souboru uživatelské sestavy nesmí začínat znakem \"_\". Opravte "
                           "název souboru."));
        return false;
    }
    if (p.nazev.trimmed().isEmpty()) {
        port.information(QStringLiteral("Musíte zadat název sestavy."));
        return false;
    }
    if (!IsPlainReportFileName(file)) {
        port.information(QStringLiteral("Název souboru nesmí obsahovat složku ani \"..\": sestava musí ležet "
                                        "přímo ve složce tiskových sestav %1.")
                             .arg(m_env.printFolder));
        return false;
    }
    return true;
}

// There are three modes: copy (copy true), add (copy false, add true) and edit (both false). Copy
// and edit need a current row. The check callback runs on OK, and returning false keeps the form
// open.
Outcome PrintDialog::EditReportProperties(bool copy, bool add) {
    MessagePort& port = *m_session.port;
    const ReportRow* row = current();
    if ((copy || !add) && !row)
        return Outcome::Refused;
    if (!m_views.properties)
        return Outcome::Refused;
    const QString ext = ReportExtension(m_module);
    ReportPropertiesForm form;
    form.typeNames = ReportTypeNames(m_module);
    form.extension = ext;
    form.printFolder = m_env.printFolder;
    if (copy) {
        const CopyNames names = ProposeCopyNames(*row, m_env.printFolder, m_module);
        // The form's type index is zero-based, so typSest 1 becomes 0.
        form.values = {names.nazev, row->popis, names.soubor, row->typSest - 1};
        form.fileChooserEnabled = false;
        form.typeEnabled = false;
    } else if (!add) {
        form.values = {row->nazev, row->popis, row->soubor, row->typSest - 1};
        form.builtIn = row->original;
        form.fileEditable = false;
        form.fileChooserEnabled = false;
        form.typeEnabled = false;
        form.okEnabled = !row->original;
    }

    // The row is copied because the later push_back into m_rows can reallocate and leave row
    // dangling.
    const ReportRow source = row ? *row : ReportRow{};
    bool copied = false;
    const auto check = [&](const ReportProperties& p) {
        if (!checkProperties(p))
            return false;
        // The name is upper-cased here so that the file written matches the soubor stored in the
        // new row.
        const QString file = p.soubor.trimmed().toUpper();
        const QString target = ReportFilePath(m_env.printFolder, file, m_module);
        if (copy) {
            if (QFileInfo::exists(target) &&
                !port.question(
                    QStringLiteral("Soubor %1 již existuje, opravdu ho chcete přepsat ?").arg(target)))
                return false;
            const QString sourcePath = ReportFilePath(m_env.printFolder, source.soubor, m_module);
            // QFile::copy does not overwrite an existing file, so the target is removed first
            // unless it is the source itself. Copying a file onto itself therefore fails and is
            // reported as an error.
            if (QFileInfo(target).canonicalFilePath() != QFileInfo(sourcePath).canonicalFilePath())
                QFile::remove(target);
            if (!QFile::copy(sourcePath, target) || !QFileInfo::exists(target)) {
                port.error(
                    QStringLiteral("Při kopírování souboru %1 na %2 došlo k chybě.").arg(sourcePath, target));
                // Returning true closes the form, but copied stays false, so the call ends as
                // Refused.
                return true; // the operation stops; nothing is added
            }
            copied = true;
            return true;
        }
        // For add and edit, the named definition file must already exist.
        if (!QFileInfo(target).isFile()) {
            port.information(QStringLiteral("Soubor %1 neexistuje! Zadejte existující název souboru.")
                                 .arg(m_env.printFolder + file + ext));
            return false;
        }
        return true;
    };
    if (!m_views.properties->exec(form, check))
        return Outcome::Cancelled;
    const ReportProperties& p = form.values;
    if (copy) {
        if (!copied)
            return Outcome::Refused;
        m_rows.push_back(
            ReportRow{false, p.nazev.trimmed(), p.soubor.trimmed().toUpper(), p.popis, source.typSest});
        m_current = static_cast<int>(m_rows.size()) - 1;
        m_changed = true;
        notifyChanged();
        if (port.question(QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?")))
            editReport();
        return Outcome::Saved;
    }
    if (add) {
        m_rows.push_back(
            ReportRow{false, p.nazev.trimmed(), p.soubor.trimmed().toUpper(), p.popis, p.typeIndex + 1});
        m_current = static_cast<int>(m_rows.size()) - 1;
    } else {
        // A built-in row is refused again here even though OK is disabled for it. Editing changes
        // only the report name and the description, never the file or the type.
        if (row->original)
            return Outcome::Refused;
        m_rows[m_current].nazev = p.nazev.trimmed();
        m_rows[m_current].popis = p.popis;
    }
    m_changed = true;
    notifyChanged();
    return Outcome::Saved;
}

// All rows of the module are deleted and the user rows are then inserted in m_rows order, so that
// order is what the next dialog reads. Everything happens in one transaction.
void PrintDialog::writeCatalogue() {
    MessagePort& port = *m_session.port;
    db::Connection& c = m_session.global;
    try {
        db::Transaction tx(c);
        c.execute(QStringLiteral("DELETE FROM Sestavy WHERE IDModulu=") + QString::number(m_module));
        for (const ReportRow& row : m_rows) {
            if (row.original)
                continue;
            c.execute(QStringLiteral("INSERT INTO Sestavy (Nazev, Soubor, Popis, IDModulu, TypSest) VALUES "
                                     "(:Nazev, :Soubor, :Popis, :IDModulu, :TypSest)"),
                      {{QStringLiteral("Nazev"), row.nazev},
                       {QStringLiteral("Soubor"), row.soubor},
                       {QStringLiteral("Popis"), row.popis},
                       {QStringLiteral("IDModulu"), m_module},
                       {QStringLiteral("TypSest"), row.typSest}});
        }
        tx.commit();
    } catch (const db::DbError& e) {
        // Shown once the transaction has rolled back.
        port.error(e.withCause(db::writeFailedText(QStringLiteral("Sestavy"))));
    }
}

// Only choices made in this dialog are written, and only under keys the module has. save()
// receives just those keys.
void PrintDialog::saveDefaults() {
    UserSetting* store = settingsOf(m_session);
    if (!store)
        return;
    const ModuleKeys keys = KeysOfModule(m_module);
    std::vector<int> toSave;
    if (m_chosenReport && keys.defaultReport) {
        store->setText(*keys.defaultReport, *m_chosenReport);
        toSave.push_back(static_cast<int>(*keys.defaultReport));
    }
    if (m_chosenPrinter && keys.defaultPrinter) {
        store->setInt(*keys.defaultPrinter, *m_chosenPrinter);
        toSave.push_back(static_cast<int>(*keys.defaultPrinter));
    }
    if (!toSave.empty() && !store->save(toSave))
        qWarning("print dialog: the default report or printer was not saved");
}

// Temp files are removed first. A failed catalogue write is caught inside writeCatalogue, so the
// defaults are still saved after it.
void PrintDialog::close() {
    if (m_closed)
        return;
    m_closed = true;
    for (const QString& file : std::as_const(m_tempFiles)) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qWarning().noquote() << "print dialog: cannot remove" << file;
    }
    if (m_changed)
        writeCatalogue();
    saveDefaults();
}

// The busy notice covers only the construction. A database error during construction gives
// Refused; otherwise the result is always Closed, whatever happened in the dialog.
Outcome ShowPrintDialog(Session& session, int module, const QString& filter, ReportDataBuilder data,
                        PrintDialogViews views, PrintEnvironment environment) {
    MessagePort& port = *session.port;
    std::unique_ptr<PrintDialog> dialog;
    {
        BusyScope busy(port, QStringLiteral("Příprava tiskového procesu...\n[čekejte prosím]"));
        try {
            dialog = std::make_unique<PrintDialog>(session, module, filter, std::move(data), views,
                                                   std::move(environment));
        } catch (const db::DbError& e) {
            busy.hide();
            port.error(e.text());
            return Outcome::Refused;
        }
    }
    if (views.dialog)
        views.dialog->exec(*dialog);
    dialog->close();
    return Outcome::Closed;
}

} // namespace orv::printdialog
