/*
 * Drives the backup window for both creating and restoring archives. OpenBackupWindow checks the
 * user's right, closes this workstation's connections, takes sole use of the data folder, runs the
 * window modally through BackupViews, and afterwards either ends the program after a restore or
 * reopens the connections. BackupWindow holds the page state (folder choice, shared-data flag,
 * listed rows, current row, busy flag) and calls changed() after folder, row and busy changes.
 * ok() dispatches to CreateBackup or RestoreBackup, and on the restore page every folder change
 * refills the rows through ListBackups.
 */
#include "backup/BackupWindow.h"

#include "core/Companies.h"
#include "core/Paths.h"
#include "core/UserSettings.h"
#include "core/Users.h"

#include <QFile>
#include <QFileInfo>

namespace orv::backup {

namespace {

// Null when the session has no user settings loaded; callers then neither read nor store folder
// choices and keep the member defaults.
UserSetting* settingsOf(Session& s) {
    return s.userSettings ? &s.userSettings->settings : nullptr;
}

} // namespace

// A part counts as chosen only when it is both ticked and enabled for the archive. With nothing
// chosen the user is told and the dialog stays open; otherwise the overwrite question depends on
// whether shared data is included.
bool ConfirmRestoreChoice(const RestoreChoice& choice, MessagePort& port) {
    const bool global = choice.global && choice.globalEnabled;
    const bool forms = choice.forms && choice.formsEnabled;
    if (!choice.company && !global && !forms) {
        port.information(QStringLiteral("Musíte vybrat, která data chcete obnovit."));
        return false;
    }
    return port.question(RestoreQuestionText(global));
}

BackupWindow::BackupWindow(BackupEnvironment& env, BackupViews& views, BackupWindowMode mode)
    : m_env(env), m_views(views), m_restore(mode == BackupWindowMode::Restore) {
    if (UserSetting* s = settingsOf(env.session)) {
        m_standard = s->boolValue(UserKey::BackupToStandardFolder);
        m_shared = s->boolValue(UserKey::BackupSharedData);
    }
}

QString BackupWindow::companyDisplayName() const {
    return CompanyLabelText(m_env.session);
}

QString BackupWindow::storedUserFolder() const {
    const UserSetting* s = settingsOf(m_env.session);
    return s ? s->text(UserKey::BackupUserFolder) : QString();
}

// OK is disabled while working; the restore page also needs at least one listed archive, while the
// backup page leaves folder checks to CreateBackup.
bool BackupWindow::okEnabled() const {
    if (m_busy)
        return false;
    return !m_restore || !m_rows.empty();
}

void BackupWindow::setCurrentRow(int row) {
    // Out-of-range rows fall back to the first row, or to -1 when empty: row 7 with 3 rows gives
    // 0, and any row with 0 rows gives -1.
    m_current = (row >= 0 && row < static_cast<int>(m_rows.size())) ? row : (m_rows.empty() ? -1 : 0);
}

void BackupWindow::setProgress(int percent) {
    m_progress = percent;
    progressChanged(percent);
}

void BackupWindow::shown() {
    // The box chooses between the configured standard folder and the folder stored in the user
    // settings; the ListBackups result is ignored, since a missing folder just leaves the list
    // empty.
    m_folder = m_standard ? m_env.standardFolder : storedUserFolder();
    if (m_restore)
        ListBackups(m_folder);
    changed();
}

void BackupWindow::setStandardFolder(bool standard) {
    m_standard = standard;
    shown();
}

// Unchanged text returns early, so echoes from the view do not reread the folder. Only the restore
// page stores the typed folder at once; the backup page stores it in CreateBackup, after
// validation.
void BackupWindow::setFolderText(const QString& text) {
    if (text == m_folder)
        return;
    m_folder = text;
    if (m_restore) {
        if (UserSetting* s = settingsOf(m_env.session))
            s->setText(UserKey::BackupUserFolder, text);
        ListBackups(text);
    }
    changed();
}

// A leftover abort request is cleared first, or the new backup's first progress step would already
// see it. m_busy brackets the operation so the view disables OK; only Done closes the window, and
// m_restored tells OpenBackupWindow to end the program.
bool BackupWindow::ok() {
    abort_request::clear();
    m_busy = true;
    changed();
    const Outcome result = m_restore ? RestoreBackup() : CreateBackup();
    m_busy = false;
    changed();
    if (result != Outcome::Done)
        return false;
    m_restored = m_restore;
    return true;
}

Outcome BackupWindow::CreateBackup() {
    Session& session = m_env.session;
    MessagePort& port = *session.port;
    const QString folder = NormaliseFolder(m_folder);
    // The normalised folder is checked, so an empty or missing folder is refused before anything
    // is stored in the settings.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        port.error(QStringLiteral("Složka pro zálohování neexistuje - zadejte platnou složku."));
        return Outcome::Refused;
    }
    const QDateTime now = m_env.now();
    const ArchiveName name = ChooseArchiveName(folder, now.date(), session.companyName);
    if (name.taken && !port.question(QStringLiteral("Soubor ") + name.path +
                                     QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")))
        return Outcome::Cancelled;
    // Settings are saved only once the backup goes ahead; the user folder is stored only when the
    // standard folder is off, so it survives switching back.
    if (UserSetting* s = settingsOf(session)) {
        s->setBool(UserKey::BackupToStandardFolder, m_standard);
        s->setBool(UserKey::BackupSharedData, m_shared);
        if (!m_standard)
            s->setText(UserKey::BackupUserFolder, m_folder);
    }

    BackupRequest request;
    request.dataFolder = session.dataFolder;
    request.printFolder = session.printFolder();
    request.companyName = session.companyName;
    request.displayName = companyDisplayName();
    request.creator = session.currentUser.jmeno;
    request.version = session.programVersion;
    request.sharedData = m_shared;
    request.archivePath = name.path;
    request.replaceExisting = name.taken;
    request.soleUseHeld = true;
    request.now = now;
    // The number is used up even when writing fails afterwards.
    if (m_env.sequence)
        request.sequence = (*m_env.sequence)++;

    BackupOutcome outcome;
    {
        BusyScope busy(port, QStringLiteral("Probíhá vytvoření záložní kopie\nprosím čekejte..."), true);
        outcome = WriteBackup(request, [this](int percent) {
            setProgress(percent);
            return !abort_request::isSet();
        });
    }
    // Each status gets its message, and Done is returned in all three cases, so ok() closes the
    // window even after a failed write.
    switch (outcome.status) {
    case BackupOutcome::Status::Written:
        port.information(
            QStringLiteral("Vytvoření záložní kopie proběhlo úspěšně.\n\nByl vytvořen záložní soubor ") +
            name.path);
        break;
    case BackupOutcome::Status::Stopped:
        port.error(QStringLiteral("Vytváření záložní kopie bylo přerušeno, záložní soubor nebyl vytvořen."));
        port.error(QStringLiteral("Při vytváření záložního souboru ") + name.path +
                   QStringLiteral(" došlo k chybě."));
        break;
    case BackupOutcome::Status::Failed:
        port.error(outcome.error);
        port.error(QStringLiteral("Při vytváření záložního souboru ") + name.path +
                   QStringLiteral(" došlo k chybě."));
        break;
    }
    return Outcome::Done;
}

Outcome BackupWindow::ListBackups(const QString& folderText) {
    MessagePort& port = *m_env.session.port;
    // Rows are cleared first, so a missing folder shows an empty list rather than the previous
    // folder's archives; an empty result from ListBackupFolder also leaves the list empty yet
    // gives Done.
    m_rows.clear();
    m_current = -1;
    const QString folder = NormaliseFolder(folderText);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        changed();
        return Outcome::Refused;
    }
    {
        BusyScope busy(port, QStringLiteral("Načítám seznam záložních souborů\nprosím čekejte..."));
        if (std::optional<std::vector<BackupRow>> rows = ListBackupFolder(folder))
            m_rows = std::move(*rows);
        setProgress(0);
        m_current = m_rows.empty() ? -1 : 0;
    }
    changed();
    return Outcome::Done;
}

void BackupWindow::DeleteBackup() {
    if (m_rows.empty() || m_current < 0)
        return;
    MessagePort& port = *m_env.session.port;
    const QString path = m_rows[static_cast<std::size_t>(m_current)].souborPlny;
    if (!port.question(QStringLiteral("Opravdu chcete smazat soubor ") + path +
                       QStringLiteral(" ?\n\nPozor: tato operace je nevratná!")))
        return;
    QFile::remove(path);
    // Success is judged by the file's absence after the remove call, so an already vanished file
    // also counts as deleted.
    if (QFileInfo::exists(path)) {
        port.error(QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo smazat."));
        return;
    }
    // The current index moves up when the last row went: 3 rows with row 2 current gives 1, and
    // deleting the only row gives -1.
    m_rows.erase(m_rows.begin() + m_current);
    if (m_current >= static_cast<int>(m_rows.size()))
        m_current = static_cast<int>(m_rows.size()) - 1;
    changed();
}

Outcome BackupWindow::RestoreBackup() {
    if (m_current < 0 || m_current >= static_cast<int>(m_rows.size()))
        return Outcome::Refused;
    const BackupRow row = m_rows[static_cast<std::size_t>(m_current)];
    RestoreChoice initial;
    initial.activeCompany = companyDisplayName();
    initial.archiveCompany = row.agendaName;
    initial.globalEnabled = row.global;
    initial.formsEnabled = row.frm;
    const std::optional<RestoreChoice> choice = m_views.chooseRestore(initial);
    if (!choice)
        return Outcome::Cancelled;
    Session& session = m_env.session;
    RestoreRequest request;
    request.archive = row.souborPlny;
    request.agendaEntry = row.agendaFile;
    request.company = choice->company;
    // The archive's contents are checked again, so a part the archive lacks is never requested
    // even if the dialog returned it ticked.
    request.global = choice->global && row.global;
    request.forms = choice->forms && row.frm;
    request.dataFolder = session.dataFolder;
    request.printFolder = session.printFolder();
    request.companyName = session.companyName;
    // This callback always returns true, unlike the backup's, which checks for an abort; the busy
    // message is hidden afterwards whatever the result.
    const bool restored = RestoreArchive(request, *session.port, [this](int percent) {
        setProgress(percent);
        return true;
    });
    session.port->hideBusy();
    return restored ? Outcome::Done : Outcome::Refused;
}

Outcome OpenBackupWindow(BackupEnvironment& env, BackupViews& views, BackupWindowMode mode) {
    Session& session = env.session;
    MessagePort& port = *session.port;
    const bool restore = mode == BackupWindowMode::Restore;
    // The order matters: the right is checked before anything is closed, connections close before
    // sole use is sought, sole use is released only after the window closes.
    if (!CheckRight(session.currentUser, restore ? Right::RestoreBackup : Right::CreateBackup, port))
        return Outcome::Refused;
    abort_request::clear();

    // File names are captured before closing, taken from the open connection or else from the
    // session's default, and only connections that were open are reopened.
    const QString sharedFile = session.global.isOpen() ? session.global.file() : session.sharedDatabaseFile();
    const QString companyFile =
        session.agenda.isOpen() ? session.agenda.file() : session.companyDatabaseFile(session.companyName);
    const bool hadShared = session.global.isOpen();
    const bool hadCompany = session.agenda.isOpen();
    // This workstation's own connections would count as somebody else.
    session.agenda.close();
    session.global.close();
    session.import.close();
    auto reopen = [&] {
        try {
            if (hadCompany)
                session.agenda.open(companyFile);
            if (hadShared)
                session.global.open(sharedFile);
        } catch (const db::DbError& e) {
            port.error(e.text());
        }
    };

    SoleUse sole;
    const SoleUse::Result held = sole.acquire(session.dataFolder, session.companyName, port);
    // On refusal the connections are reopened first; a lock failure adds no refusal text here.
    if (held != SoleUse::Result::Held) {
        reopen();
        if (held != SoleUse::Result::LockFailed)
            port.warning(sole.refusalText());
        return Outcome::Refused;
    }

    BackupWindow window(env, views, mode);
    const bool accepted = views.exec(window);
    sole.release();

    // After a completed restore nothing is reopened because the program ends; a cancelled restore
    // and every backup fall through to reopen().
    if (restore && accepted && window.m_restored) {
        port.information(QStringLiteral("Dokončeno - změny se projeví až po opětovném spuštění "
                                        "programu.\n\nProgram se proto nyní ukončí."));
        env.endProgram();
        return Outcome::Closed;
    }
    reopen();
    return Outcome::Closed;
}

} // namespace orv::backup
