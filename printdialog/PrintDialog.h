#pragma once

// The print dialog's logic: the catalogue of one print module, the
// remembered report and printer, the data files of a print in the temporary
// work folder, the report program and the user reports' properties.  The
// window "Tisk" draws it (ui::TfrmTisk); tests drive it with scripted views.

#include "core/Outcome.h"
#include "core/Session.h"
#include "printdialog/Catalogue.h"
#include "printing/DotNetBuilder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orv::printdialog {

class PrintDialog;

// The report data set ("ReportDataset") of the module for a report type,
// built afresh for every print.  Raises db::DbError when the data cannot be
// read.
using ReportDataBuilder = std::function<printing::TMemTable2DotNetBuilder(int reportType)>;

// The window "Tisk" as the logic sees it.
class PrintDialogView {
public:
    virtual ~PrintDialogView() = default;
    // Shows the dialog modally; returns when it has closed.
    virtual void exec(PrintDialog& dialog) = 0;
    // A print or preview ended the dialog.
    virtual void closeDialog() = 0;
    // While the report program runs the report list, the buttons and the
    // groups are disabled.
    virtual void setReportProgramActive(bool active) = 0;
    // Called again and again while the report program runs: the window
    // paints and takes its events there, so it never freezes.  A request to
    // end the report program (PrintDialog::stopReportProgram) made there is
    // acted on when it returns.
    virtual void keepResponsive() = 0;
    // The catalogue's rows or the current row changed.
    virtual void catalogueChanged() {}
};

// What the properties dialog edits.
struct ReportProperties {
    QString nazev;
    QString popis;
    QString soubor;
    int typeIndex = 0; // position in the module's report types
};

// The dialog "Vlastnosti tiskové sestavy": its values and which of its
// fields may be changed.
struct ReportPropertiesForm {
    ReportProperties values;
    QStringList typeNames;
    QString extension;   // ".FRX" or ".XLS"
    QString printFolder; // where "..." opens its file dialog
    bool builtIn = false;
    bool fileEditable = true;
    bool fileChooserEnabled = true;
    bool typeEnabled = true;
    bool okEnabled = true;
};

class ReportPropertiesView {
public:
    virtual ~ReportPropertiesView() = default;
    // Modal.  On OK runs `check` with the entered values and stays open
    // while it refuses.  True on OK, false on Storno.
    virtual bool exec(ReportPropertiesForm& form,
                      const std::function<bool(const ReportProperties&)>& check) = 0;
};

struct PrintDialogViews {
    PrintDialogView* dialog = nullptr;
    ReportPropertiesView* properties = nullptr;
};

// Where the print dialog finds what it works with.
struct PrintEnvironment {
    QString printFolder;   // data folder + "PRINT/"
    QString tempFolder;    // the private work folder of the data files (PrivateTempFolder)
    QString reportProgram; // program folder + "tiskovac"
    // How long a report program asked to end may take before it is killed.
    int stopGraceMs = 3000;
    bool builderMode = false;
    // The system's printers by name, and the position of its default one
    // (-1 when there is none).
    QStringList printers;
    int systemDefaultPrinter = -1;
};

// The program folder's report program.
QString ReportProgramPath(const Session& session);

// The parameter text the report program is started with.
QString ReportProgramParameter(const QString& systemFile, const QString& reportFile);

class PrintDialog {
public:
    // Reads the built-in and user rows, the remembered default report and
    // printer.  `filter` is empty or "TypSest=N".  Raises db::DbError when
    // Sestavy cannot be read.
    PrintDialog(Session& session, int module, const QString& filter, ReportDataBuilder data,
                PrintDialogViews views, PrintEnvironment environment);
    ~PrintDialog();
    PrintDialog(const PrintDialog&) = delete;
    PrintDialog& operator=(const PrintDialog&) = delete;

    int module() const { return m_module; }
    const std::vector<ReportRow>& rows() const { return m_rows; }
    int currentRow() const { return m_current; }
    const ReportRow* current() const;
    void setCurrentRow(int row);
    // Makes the row with this file name current; false when there is none.
    bool selectReport(const QString& soubor);
    bool catalogueChanged() const { return m_changed; }

    const QStringList& printers() const { return m_env.printers; }
    // Position in printers(), -1 when none is selected.
    int selectedPrinter() const { return m_printer; }
    void setSelectedPrinter(int position) { m_printer = position; }

    int pageFrom = 1;
    int pageTo = 9999;
    int copies = 1;
    // "upravit tisk. sestavu": the catalogue buttons are shown and the
    // dialog stays open after a print or preview.
    bool editCatalogue = false;
    // Whether "Chcete-li poslat nabídku e-mailem" applies to the current row.
    bool mailLinkShown() const;

    // Commands.
    void print() { printOrPreview(QStringLiteral("PRINT")); }
    void preview() { printOrPreview(QStringLiteral("PREVIEW")); }
    // "Uložit do PDF…": the report program writes the report into `file`
    // (".pdf" added when the name has no such suffix); an empty name (the
    // file dialog cancelled) does nothing.  The way out on a workstation
    // without a printer.
    void printToPdf(const QString& file);
    // The text the dialog shows when the system has no printer.
    static QString noPrinterText();
    void editReport();
    void removeReport();
    void copyReport() { EditReportProperties(true, false); }
    void addReportFromDisk() { EditReportProperties(false, true); }
    void showProperties() { EditReportProperties(false, false); }
    void setDefaultReport();
    void setDefaultPrinter();

    // Writes the system and report files of the current row for the
    // operation; Done, or Refused after the message.
    Outcome PrepareReportFiles(const QString& operation, const QString& exportFile);
    // Starts the report program with the last two data files and waits for
    // its end; false when it could not be started or was stopped by the
    // user (after the message).
    bool StartReportProgram();
    // While the report program runs (called from the view's keepResponsive):
    // the user ends it.  It is asked to end, killed after a short grace, and
    // what it left unfinished is not taken for a result.
    void stopReportProgram();
    bool reportProgramRunning() const { return m_running; }
    // The text shown after the user stopped the report program.
    static QString printStoppedText();
    // copy, add or (neither) the current row's properties: Saved when the
    // catalogue changed, Cancelled when the properties window was left,
    // Refused when there was nothing to change or the copy failed.
    Outcome EditReportProperties(bool copy, bool add);

    // Every data file written so far (each print adds two).
    const QStringList& temporaryFiles() const { return m_tempFiles; }
    // The dialog has closed: removes the data files, writes the catalogue
    // back when it changed and saves the defaults chosen.  Runs once; the
    // destructor runs it when nobody did.
    void close();

private:
    void printOrPreview(const QString& operation, const QString& exportFile = {});
    bool definitionExists(const ReportRow& row);
    bool checkProperties(const ReportProperties& p);
    void writeCatalogue();
    void saveDefaults();
    void notifyChanged();

    Session& m_session;
    int m_module;
    ReportDataBuilder m_data;
    PrintDialogViews m_views;
    PrintEnvironment m_env;
    std::vector<ReportRow> m_rows;
    int m_current = -1;
    int m_printer = -1;
    bool m_changed = false;
    std::optional<QString> m_chosenReport;
    std::optional<int> m_chosenPrinter;
    QStringList m_tempFiles;
    QString m_systemFile;
    QString m_reportFile;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_stopped = false; // the last run was ended by the user
    bool m_closed = false;
};

// Prepares and shows the print dialog of the module and returns when it has
// closed (its data files removed, the catalogue and defaults stored).
// Refused when the dialog could not be prepared (after the message), else
// Closed.
Outcome ShowPrintDialog(Session& session, int module, const QString& filter, ReportDataBuilder data,
                        PrintDialogViews views, PrintEnvironment environment);

} // namespace orv::printdialog
