#pragma once

#include "core/Outcome.h"
#include "core/Session.h"
#include "core/db/Maintenance.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orv {

// One installation keeps several companies, each one database file
// "<name>.MDB" in the data folder; the shared "Global.MDB" is none of them.

// The data-folder window's answer (also asked at start-up).
struct DataFolderChoice {
    bool local = true;     // "lokální umístění": the program folder's DATA/
    QString networkFolder; // "síťové umístění *": an existing folder
};

// A row of the company list (mtSeznamFirem).
struct CompanyRow {
    QString nazev;     // display name
    QString soubor;    // file name, upper case, with extension
    bool nova = false; // created in this window and not opened yet
};

// The company files of a data folder as they are named on disk: every
// "*.MDB" in any letter case except the shared database, sorted by name.
// Of names that differ only in letter case the first is kept, since the
// list names companies in upper case.
QStringList CompanyFilesIn(const QString& dataFolder);

// The display name of a company file (Nastaveni key 1; empty when the row
// is missing), read through session.import.  Nothing when the file cannot
// be opened or read as a company database.
std::optional<QString> ReadCompanyName(Session& session, const QString& file);

// How a new database file is put into the data folder: a copy of the
// template appears under the target name whole, and only when no file of
// that name (in any letter case) exists, also when another workstation
// creates one at the same moment.
enum class CreateFileResult { Created, Exists, Failed };
CreateFileResult CreateFileExclusively(const QString& templateFile, const QString& target);

// "Firma<N>.MDB" for the smallest N from 1 to 10000 whose file does not
// exist, created exclusively from the template.  The created file's path,
// or nothing with *failed telling whether a copy failed (otherwise every
// name was taken).
std::optional<QString> CreateCompanyFile(const QString& dataFolder, const QString& templateFile,
                                         bool* copyFailed = nullptr);

// Gives a company opened for the first time what the program relies on:
// the offer number series "NB" (next number 1, 5 places), the company
// name "<bez názvu>" and the VAT rates in force (StoreNewCompanyVatRates),
// each only when it is missing.  One transaction.
void InitialiseNewCompany(db::Connection& agenda);

// The databases of a data folder checked, re-indexed and compacted with
// sole use of all of them and of the data folder (the program lock), as a
// report for the user.
struct MaintenanceReport {
    enum class Status { Sound, Problems, Refused };
    Status status = Status::Refused;
    QString heading;
    QStringList lines;
};
MaintenanceReport MaintainDataFolder(const QString& dataFolder, const db::MaintenanceProgress& progress = {});

class CompanyList;

// The window "Seznam firem" (TfrmSeznamFirem) and what it reaches.
class CompanyListViews {
public:
    virtual ~CompanyListViews() = default;
    // Shows the list modally: Chosen to open the chosen company (btnOk),
    // Closed (btnStorno), or whatever the list's commands asked to close with.
    virtual Outcome exec(CompanyList& list) = 0;
    // A text entry titled `title`; nothing when cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& prompt) = 0;
    // The data-folder window; nothing when cancelled.
    virtual std::optional<DataFolderChoice> chooseDataFolder(const QString& localFolder) = 0;
    // The program settings window, after a new company was opened.
    virtual void showProgramSettings() = 0;
    // The normal shut-down (Vaspo.ini, user settings, placements) before
    // maintenance takes the databases; the program ends afterwards.
    virtual void shutDown() = 0;
    // The desktop notes of the company just opened.
    virtual void reloadDesktopNotes() {}
};

// The list window's logic: the rows, the current row and every command.
class CompanyList {
public:
    CompanyList(Session& session, CompanyListViews& views);

    // Builds the list (busy window, names read from every file, sorted,
    // positioned on the open company).
    void build();

    const std::vector<CompanyRow>& rows() const { return m_rows; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    const CompanyRow* current() const;
    bool demoVisible() const { return m_demoVisible; }
    bool hasRows() const { return !m_rows.empty(); }
    // Told after rows or the button states changed.
    std::function<void()> changed = [] {};

    // Commands.  Those returning an outcome give the one the window closes
    // with, or nothing when it stays open.  ProgramEnds: the program must end
    // now without saving anything more.
    std::optional<Outcome> ok() const { return hasRows() ? std::optional(Outcome::Chosen) : std::nullopt; }
    std::optional<Outcome> add();
    void addDemo();
    void remove();
    std::optional<Outcome> redirectDataFolder();
    std::optional<Outcome> maintain();

    QString dataFolder() const { return m_session.dataFolder; }

private:
    bool isOpenCompany(const CompanyRow& row) const;
    QString pathOf(const CompanyRow& row) const;

    Session& m_session;
    CompanyListViews& m_views;
    std::vector<CompanyRow> m_rows;
    int m_current = -1;
    bool m_demoVisible = true;
};

// The company list: rights, the list, and opening the chosen company
// through OpenCompanyDatabase (a new one is initialised and its settings
// window shown).  Chosen when a company was chosen and opened, Closed,
// Refused, or ProgramEnds (the chosen company failed to open, or a command
// of the list ended the program).
Outcome ShowCompanyList(Session& session, CompanyListViews& views);

// The name the status bar shows for the open company.
QString CompanyLabelText(const Session& session);

} // namespace orv
