#include "core/db/FileLock.h"

#include "core/SafeFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::db {

namespace {

int realOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
int realFcntl(int fd, int cmd, struct flock* lock) {
    return ::fcntl(fd, cmd, lock);
}
int realUnlink(const char* path) {
    return ::unlink(path);
}

const FileLockCalls kRealCalls{realOpen, realFcntl, realUnlink};
const FileLockCalls* g_calls = &kRealCalls;

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end of the file, however it grows
    lock.l_pid = 0; // required for OFD locks
    return lock;
}

} // namespace

const FileLockCalls& fileLockCalls() {
    return *g_calls;
}

void setFileLockCalls(const FileLockCalls* calls) {
    g_calls = calls ? calls : &kRealCalls;
}

int openForLocking(const QByteArray& path, bool create) {
    // Everybody on the share can write where these files lie: a link planted
    // under the name must not lead to a file of this workstation, nor a pipe
    // stop the program in open(), nor a second name let it write into
    // another file.
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    return AcceptPlainFile(g_calls->open(path.constData(), flags, 0666));
}

int unlinkLockedFile(const QByteArray& path) {
    return g_calls->unlink(path.constData());
}

LockResult tryLock(int fd, short type) {
    struct flock lock = wholeFile(type);
    if (g_calls->fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return {LockStatus::Free, 0};
    const int err = errno;
    if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR)
        return {LockStatus::HeldByOther, 0};
    if (err == EACCES) {
        // POSIX allows EACCES for a conflicting lock, but an SMB server also
        // answers a refused access with it: ask who holds the file.
        struct flock probe = wholeFile(type);
        if (g_calls->fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
            return {LockStatus::HeldByOther, 0};
    }
    return {LockStatus::CannotTest, err};
}

bool namesSameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::lstat(path.constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QString lockErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("přístup odepřen, zkontrolujte oprávnění ke čtení i zápisu");
    case EROFS:
        return QStringLiteral("složka je jen pro čtení");
    case ENOLCK:
    case EOPNOTSUPP:
        return QStringLiteral("souborový systém nedovoluje zamykání souborů, zkontrolujte připojení sdílené "
                              "složky");
    case EBADF:
        return QStringLiteral("soubor nelze otevřít pro zápis");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("složka neexistuje");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("na disku není místo");
    case kNotPlainFileError:
        return QStringLiteral("soubor není obyčejný soubor (např. odkaz jinam), data nelze bezpečně použít");
    case EIO:
    case ESTALE:
    case ETIMEDOUT:
        return QStringLiteral("chyba při přístupu k síťové složce");
    default:
        return QStringLiteral("systémová chyba %1 (%2)")
            .arg(error)
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace orv::db
