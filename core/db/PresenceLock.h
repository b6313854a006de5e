#pragma once

#include "core/db/FileLock.h"

#include <QByteArray>
#include <QString>

namespace orv::db {

// Tells other workstations that this one has a database open: every open
// connection holds a shared lock (FileLock.h) on a user file beside the
// database ("Global.ldb" beside "Global.MDB").  Whoever needs sole use tries
// an exclusive lock; a process that dies loses its lock with it, so a crashed
// workstation never blocks anybody.
class PresenceLock {
public:
    PresenceLock() = default;
    ~PresenceLock();
    PresenceLock(const PresenceLock&) = delete;
    PresenceLock& operator=(const PresenceLock&) = delete;

    // Takes the shared lock; waits a short while when somebody holds the file
    // exclusively.  Returns false with an error text when that does not end,
    // or when the user file cannot be opened or locked: a connection nobody
    // else can see would let them take sole use under it.
    bool acquire(const QString& userFile, QString* error);
    // Takes the user file exclusively without waiting, for a task that needs
    // sole use (maintenance, deleting a company): while held, no connection
    // of anybody can open the database.  HeldByOther when somebody has it
    // open, CannotTest with the errno when it cannot be told.
    LockResult acquireSole(const QString& userFile);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // Free when nobody else (another process or another connection of this
    // one) holds the user file; the caller releases its own lock first.
    // CannotTest when the file exists but cannot be opened or locked.
    static LockResult othersHold(const QString& userFile);

    // "dir/Name.MDB" -> "dir/Name.ldb".
    static QString userFileFor(const QString& databaseFile);

private:
    int m_fd = -1;
    QByteArray m_path;
};

// Shown when the user file of a database cannot be tested before a task
// that needs sole use of it.
QString presenceUnverifiableText(const QString& userFile, int error);

} // namespace orv::db
