#pragma once

#include <QString>

#include <sys/types.h>

struct flock;

namespace orv::db {

// The one locking primitive of every file that coordinates workstations:
// record locks, the program lock and the database user files.  Whole-file
// open file description locks (fcntl F_OFD_SETLK) on a descriptor opened for
// reading and writing.  They belong to the open file, not to the process, so
// two opens in one process exclude each other as two workstations do, and
// NFS and SMB/CIFS (with byte-range locks) carry them to the server; flock
// stays on the client on some of those mounts.

// What a lock attempt or test found.  CannotTest keeps the errno so the
// message can say why; it is never to be taken as "nobody holds it".
enum class LockStatus { Free, HeldByOther, CannotTest };

struct LockResult {
    LockStatus status = LockStatus::CannotTest;
    int error = 0; // errno when status is CannotTest
    bool free() const { return status == LockStatus::Free; }
};

// The system calls the locks go through.  Tests replace them to make the
// primitive fail the way a network mount can.
struct FileLockCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    int (*fcntl)(int fd, int cmd, struct flock* lock);
    int (*unlink)(const char* path);
};
const FileLockCalls& fileLockCalls();
// nullptr restores the real calls.
void setFileLockCalls(const FileLockCalls* calls);

// Opens path for reading and writing (a write lock needs it on NFS).
// Returns the descriptor or -1 with errno set; a link, a pipe or a file with
// a second name is refused with kNotPlainFileError (core/SafeFiles.h).
int openForLocking(const QByteArray& path, bool create);
int unlinkLockedFile(const QByteArray& path);

// Tries to take (or convert to) a whole-file lock of the given type
// (F_RDLCK or F_WRLCK) without waiting.  Free means this descriptor now
// holds it.
LockResult tryLock(int fd, short type);

// True when the open descriptor and the path name the same file; false when
// the file was removed or replaced since it was opened.
bool namesSameFile(int fd, const QByteArray& path);

// "přístup odepřen" and the like, for the messages that name the reason a
// lock could not be tested.
QString lockErrorText(int error);

} // namespace orv::db
