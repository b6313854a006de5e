#pragma once

#include "core/Messages.h"
#include "core/Outcome.h"
#include "core/db/FileLock.h"
#include "core/db/Query.h"

#include <QString>

namespace orv {

struct Session;

// Record locks and the program lock are empty files in the lock folder.  A
// lock is live while its owner keeps the file open with an exclusive lock
// (db::FileLock.h); a file nobody holds was left by a workstation that ended
// and counts as no lock.  Everybody removes a file only while holding its
// lock and only when the path still names the file that was tested, so a
// live lock is never removed by another workstation.  A lock that cannot be
// tested (the file cannot be opened for writing, the mount refuses locks) is
// never taken for a free one, and its file is left alone.

// "~DEMO~Nabidky~152.lck" for a company table, "~Global~Mista~7.lck" for a
// shared table (also Import, whose rows lie in the company database), in
// the session's lock folder.
QString RecordLockPath(const Session& session, const QString& table, qint64 id, bool shared);
// The lock that gives one workstation sole use of the data folder.
QString ProgramLockPath(const Session& session);
// The same for a data folder ending with "/".
QString ProgramLockPathIn(const QString& dataFolder);
// The data folder's lock folder holds the lock files every workstation
// tests and removes when stale: one planted there as a link, or something
// that is no folder, would make the program test and remove files
// elsewhere.  Empty when it is a real folder or does not exist yet, else
// the Czech refusal naming it.
QString LockFolderRefusal(const QString& dataFolder);

// Free when there is no file or the file was stale (it is deleted on the
// way); HeldByOther when somebody holds it (this process's own held handles
// count too); CannotTest otherwise, the file untouched.
db::LockResult TestRecordLock(const QString& path);
// True unless the test found the lock free: a lock that cannot be tested
// counts as held.
bool IsLockedByOther(const QString& path);

// Removes a stale file at path, then creates it empty.  Fails with the error
// "Nelze vytvořit pomocný soubor " + path when a live lock is in the way or
// the file cannot be created.
bool CreateLockFile(const QString& path, MessagePort& port);

// Owns the open descriptor and its flock.  Closing (or destroying) a held
// handle removes its file when the path still names it.
class LockHandle {
public:
    LockHandle() = default;
    ~LockHandle();
    LockHandle(LockHandle&& other) noexcept;
    LockHandle& operator=(LockHandle&& other) noexcept;
    LockHandle(const LockHandle&) = delete;
    LockHandle& operator=(const LockHandle&) = delete;

    bool isHeld() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // Why a handle is not held: HeldByOther, or CannotTest with its errno.
    const db::LockResult& failure() const { return m_failure; }
    void close();

private:
    friend LockHandle HoldLock(const QString& path);
    int m_fd = -1;
    QString m_path;
    db::LockResult m_failure;
};

// Opens the file and takes its exclusive lock.  Waits a moment while
// another workstation is only testing the file; a file removed meanwhile as
// stale is created again.  The handle is not held when another owner keeps
// the lock (two workstations raced for the same record) or the lock cannot
// be taken; failure() tells which.
LockHandle HoldLock(const QString& path);

// Lets go of the handle and deletes the file when nobody else holds it.
void ReleaseLock(LockHandle& handle, const QString& path);

// The lock step of opening an existing record in a card.
struct RecordLock {
    enum class Outcome {
        Taken,       // the card edits and owns `handle`
        HeldByOther, // information shown; the card opens read-only
        CannotTest,  // the lock cannot be verified (warning shown); read-only
        Failed       // the lock file could not be created (error shown); no card
    };
    Outcome outcome = Outcome::Failed;
    LockHandle handle;
};
RecordLock LockRecordForEdit(const QString& path, MessagePort& port);

// The lock test before a deletion: false after the warning when another
// workstation edits the record or the lock cannot be verified.  The deleting
// workstation takes no lock.
bool MayDeleteRecord(const QString& path, MessagePort& port);

// The warning that refuses deleting the record behind path, or an empty
// text when its lock is free; for callers that hide a busy window first.
QString DeletionRefusal(const QString& path);

QString recordInUseText();         // shown when a card opens read-only
QString recordInUseNoDeleteText(); // shown when a deletion is refused
QString recordVanishedText();      // shown when the current row is gone on refresh
// Shown when a record's lock cannot be tested: neither editing nor deleting.
QString recordLockUnverifiableText(const QString& path, int error);
// Shown at start-up when the program lock cannot be tested.
QString programLockUnverifiableText(const QString& path, int error);

// Queries the list again and moves back to the row that was current: Done,
// or Refused when that row no longer exists (or no row was current).
Outcome RefreshCurrentRecord(db::Query& list);
// The same, showing the warning of a vanished row when Refused.
Outcome RefreshCurrentRecord(db::Query& list, MessagePort& port);

} // namespace orv
