#pragma once

#include <QByteArray>
#include <QString>

namespace orv::db {

// Tells other workstations that this one has a database open: every open
// connection holds a shared advisory lock (flock) on a user file beside the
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
    // exclusively.  Returns false with an error text when that does not end.
    // A user file that cannot be created (read-only medium) is not an error.
    bool acquire(const QString& userFile, QString* error);
    void release();
    bool isHeld() const { return m_fd >= 0; }

    // True when somebody else (another process or another connection of this
    // one) holds the user file.  The caller releases its own lock first.
    static bool othersHold(const QString& userFile);

    // "dir/Name.MDB" -> "dir/Name.ldb".
    static QString userFileFor(const QString& databaseFile);

private:
    int m_fd = -1;
    QByteArray m_path;
};

} // namespace orv::db
