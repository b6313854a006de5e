#pragma once

#include "backup/Backup.h"
#include "core/Outcome.h"
#include "core/Session.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orv::backup {

// What the backup window needs of the program around it.
struct BackupEnvironment {
    explicit BackupEnvironment(Session& s) : session(s) {}
    Session& session;
    QString standardFolder;     // program folder + "ZALOHY/"
    qint64* sequence = nullptr; // KonfigTab.IDZalohy in memory, written back at shut-down
    // After a completed restore: Vaspo.ini is written and the program ends
    // at once, without its shut-down saving.
    std::function<void()> endProgram = [] {};
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

// The restore choice dialog (TfrmZalObnov): what it shows and what was ticked.
struct RestoreChoice {
    QString activeCompany;  // lblActAgendaName
    QString archiveCompany; // lblZalAgendaName
    bool globalEnabled = false;
    bool formsEnabled = false;
    bool company = true; // chckObnovitFirmu
    bool global = false; // chckObnovGlobal
    bool forms = false;  // chckObnovFRM
};
// The dialog's OK: a choice must be ticked, and the user must confirm that
// the chosen current data will be overwritten.  True closes the dialog.
bool ConfirmRestoreChoice(const RestoreChoice& choice, MessagePort& port);

class BackupWindow;

// The windows, drawn by ui/ and scripted by the tests.
class BackupViews {
public:
    virtual ~BackupViews() = default;
    // Shows the window modally; true when it closed with OK.
    virtual bool exec(BackupWindow& window) = 0;
    // The choice dialog; its OK runs ConfirmRestoreChoice.  Nothing for "Zpět".
    virtual std::optional<RestoreChoice> chooseRestore(const RestoreChoice& initial) = 0;
};

// Which page of the backup window opens: a new backup or a restore.
enum class BackupWindowMode { Backup, Restore };

// The backup window's logic (TfrmZalohovani): both pages, the backup list
// and every command.
class BackupWindow {
public:
    BackupWindow(BackupEnvironment& env, BackupViews& views, BackupWindowMode mode);

    bool restorePage() const { return m_restore; }
    QString companyDisplayName() const;

    bool standardFolder() const { return m_standard; }
    bool sharedData() const { return m_shared; }
    const QString& folderText() const { return m_folder; }
    bool folderEditable() const { return !m_standard; }
    int progress() const { return m_progress; }
    // An archive is being written or restored: the window cannot close.
    bool working() const { return m_busy; }
    bool okEnabled() const;

    const std::vector<BackupRow>& rows() const { return m_rows; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // The window was shown: the folder field is filled; the restore page
    // lists its folder.
    void shown();
    // A click of the standard-folder box.
    void setStandardFolder(bool standard);
    // The user changed the folder field.
    void setFolderText(const QString& text);
    void setSharedData(bool shared) { m_shared = shared; }

    // The "OK" button: true closes the window with OK.
    bool ok();
    // Done when writing the archive was attempted (the user was told whether
    // it succeeded), Refused when the folder does not exist, Cancelled when
    // the user would not overwrite an archive of the same name.
    Outcome CreateBackup();
    // Done when the folder was read, Refused when it does not exist.
    Outcome ListBackups(const QString& folder);
    void DeleteBackup();
    // Done when every chosen part was restored, Cancelled when the user left
    // the choice of parts, Refused when no archive is chosen or the restore
    // failed (after its message).
    Outcome RestoreBackup();

    // Told after rows, fields or button states changed.
    std::function<void()> changed = [] {};
    // Told on every progress step of a backup or restore; the window paints
    // and takes its events (the abort link) there.
    std::function<void(int percent)> progressChanged = [](int) {};

private:
    void setProgress(int percent);
    QString storedUserFolder() const;

    BackupEnvironment& m_env;
    BackupViews& m_views;
    bool m_restore;
    bool m_standard = true;
    bool m_shared = false;
    QString m_folder;
    int m_progress = 0;
    bool m_busy = false;
    std::vector<BackupRow> m_rows;
    int m_current = -1;
    bool m_restored = false;

    friend Outcome OpenBackupWindow(BackupEnvironment&, BackupViews&, BackupWindowMode);
};

// The two menu entries: rights, sole use of the data folder (this
// workstation's connections closed, nobody else connected, the program
// lock held), the window, and afterwards either the end of the program
// after a restore or the connections opened again.  Closed when the window
// ran, Refused.
Outcome OpenBackupWindow(BackupEnvironment& env, BackupViews& views, BackupWindowMode mode);

} // namespace orv::backup
