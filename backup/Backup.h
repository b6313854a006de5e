#pragma once

#include "core/Locks.h"
#include "core/Messages.h"
#include "core/db/PresenceLock.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orv::backup {

// A backup archive (".zbf") is a standard ZIP archive: "info.ini", the
// company database "<company>.MDB" and, with the shared data, "Global.MDB"
// and the report definitions and spreadsheet templates users made
// ("*.frx", "*.xls" of the print folder not beginning with "_").

// The program tag an archive must carry in info.ini to be listed.
inline QString programTag() {
    return QStringLiteral("QZ");
}

// "<folder>dd-mm-yyyy_<company>_<N>.zbf" for the smallest N from 1 to 999
// without a file; when all exist N is 999 and `taken` is set (the caller
// asks before overwriting it).
struct ArchiveName {
    QString path;
    int number = 0;
    bool taken = false;
};
ArchiveName ChooseArchiveName(const QString& folder, const QDate& date, const QString& company);

// The description file "info.ini", section MAIN.
struct BackupInfo {
    QString program;
    QString fullPath;
    QString agendaFile;
    bool global = false;
    bool frm = false;
    QString name;
    QString creator;
    QString dateTime;
    QString version;
    qint64 id = 0;
};
// Keys in the order Program, FullPath, AgendaFile, Global, FRM, Name,
// Creator, DateTime, Version, ID; booleans as 1 and 0.
QByteArray InfoIniText(const BackupInfo& info);
// Missing keys read as empty, false and 0.
BackupInfo ReadInfoIni(const QByteArray& text);
// The workstation's short date and long time, as info.ini keeps it.
QString BackupDateTimeText(const QDateTime& when);

// What a backup packs and where.
struct BackupRequest {
    QString dataFolder;  // ends with "/"
    QString printFolder; // ends with "/"
    QString companyName; // as LastDBName, without ".MDB"
    QString displayName;
    QString creator;
    QString version;
    bool sharedData = false;
    qint64 sequence = 0;
    QString archivePath;
    bool replaceExisting = false; // the user agreed to overwrite number 999
    // The caller holds the databases for sole use (the window); otherwise
    // they are opened as another workstation would, and others keep working.
    bool soleUseHeld = false;
    QDateTime now = QDateTime::currentDateTime();
};

struct BackupOutcome {
    enum class Status { Written, Stopped, Failed };
    Status status = Status::Failed;
    QString error; // for Failed: why, in Czech
};

// Percent 0-100; false asks to stop.
using Progress = std::function<bool(int percent)>;

// Snapshots the databases with the engine's online copy, writes the archive
// under a temporary name in the target folder, reads it back (every entry
// compared with what was packed, every CRC checked; the database snapshots
// passed the engine's integrity check) and only then gives it its name.  A
// failed or stopped backup leaves no file of that name and no temporary file.
BackupOutcome WriteBackup(const BackupRequest& request, const Progress& progress = {});

// The description of one archive; nothing when the file is no archive or
// has no "info.ini".
std::optional<BackupInfo> ReadArchiveInfo(const QString& archive);

// A row of the backup list.
struct BackupRow {
    QString soubor;     // file name, upper case
    QString souborPlny; // listed folder + the name as found on disk
    QString agendaName;
    QString vytvoril;
    QString datumCas;
    QString agendaFile;
    bool global = false;
    bool frm = false;
    QString verze;
    qint64 idZal = 0;
};

// The archives of a folder whose info.ini carries the program tag and a
// company entry, highest ID first.  Nothing when the folder does not exist.
std::optional<std::vector<BackupRow>> ListBackupFolder(const QString& folder);

// The parts of an archive to restore, and where to.
struct RestoreRequest {
    QString archive;
    QString agendaEntry; // AgendaFile of the archive's info.ini
    bool company = false;
    bool global = false;
    bool forms = false;
    QString dataFolder;  // ends with "/"
    QString printFolder; // ends with "/"
    QString companyName; // the company now open: its file is replaced
};

// Restores all chosen parts or none: every part is extracted into a staging
// folder inside the data folder and checked (databases open, pass the
// integrity check, are of the right kind and of a version this program
// reads or upgrades); then each current file is replaced by an atomic
// rename, the previous one kept until every replacement has succeeded and
// put back when one fails.  A journal in the staging folder lets
// RecoverInterruptedRestore put the previous files back after a crash.
// The caller holds sole use of the data folder (SoleUse below).  Messages
// go to the port; true when every chosen part was restored.
bool RestoreArchive(const RestoreRequest& request, MessagePort& port, const Progress& progress = {});

// After a restore that was interrupted (the process killed, the machine
// off): puts the previous files back and removes the staging folder.  True
// when a replacement had to be undone (the caller tells the user).  Only
// what a restore writes is touched: journal entries naming anything else are
// ignored, and a staging folder that is no real folder (a link planted in
// the shared folder) is renamed aside with a warning, never entered.
bool RecoverInterruptedRestore(const QString& dataFolder, MessagePort& port);

// The staging folder of a restore inside the data folder.
QString StagingFolder(const QString& dataFolder);
// True when anything has the staging folder's name, a link included.
bool StagingPresent(const QString& dataFolder);

// Sole use of the data folder for a backup or restore: nobody has the
// shared database or the company database open (their user files are held
// exclusively, so nobody can open them meanwhile), and the program lock is
// live, so no workstation starts.
class SoleUse {
public:
    SoleUse() = default;
    ~SoleUse() { release(); }
    SoleUse(const SoleUse&) = delete;
    SoleUse& operator=(const SoleUse&) = delete;

    enum class Result { Held, OthersConnected, CannotTest, LockFailed };
    // The program lock's own message goes to the port (LockFailed); for the
    // other refusals the caller shows refusalText().
    Result acquire(const QString& dataFolder, const QString& companyName, MessagePort& port);
    void release();
    QString refusalText() const { return m_refusal; }

private:
    std::vector<std::unique_ptr<db::PresenceLock>> m_users;
    LockHandle m_programLock;
    QString m_programLockPath;
    QString m_refusal;
};

// "Zálohování nyní nelze spustit - na některé další stanici ..."
QString othersConnectedText();

// The question before a restore overwrites the chosen data.  Restoring the
// shared database also brings the archive's users, their passwords and
// rights, which the question says.
QString RestoreQuestionText(bool sharedDatabase);

} // namespace orv::backup
