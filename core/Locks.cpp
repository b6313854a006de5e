#include "core/Locks.h"

#include "core/Session.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// How long HoldLock waits for a workstation that is only testing the file.
constexpr int kHoldAttempts = 50;
constexpr int kHoldWaitMs = 10;

// True when the open descriptor and the path name the same file; false when
// the file was removed or replaced since it was opened.
bool namesSameFile(int fd, const QByteArray& path) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool heldElsewhere(int err) {
    return err == EWOULDBLOCK || err == EAGAIN || err == EINTR;
}

} // namespace

QString recordInUseText() {
    return QStringLiteral("Záznam je právě používán jiným uživatelem. Případné změny nebude možné uložit!");
}

QString recordInUseNoDeleteText() {
    return QStringLiteral("Záznam není možné smazat - je právě používán jiným uživatelem.");
}

QString recordVanishedText() {
    return QStringLiteral(
        "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem.");
}

QString RecordLockPath(const Session& session, const QString& table, qint64 id, bool shared) {
    const QString owner = shared ? QStringLiteral("Global") : session.companyName;
    return session.lockFolder() + QLatin1Char('~') + owner + QLatin1Char('~') + table + QLatin1Char('~') +
           QString::number(id) + QStringLiteral(".lck");
}

QString ProgramLockPath(const Session& session) {
    return session.lockFolder() + QStringLiteral("~program.lck");
}

bool IsLockedByOther(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A file replaced while it was being tested is tested again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return false;
            // Cannot be opened to test it: free only when it can be removed.
            return ::unlink(name.constData()) != 0 && errno != ENOENT;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (heldElsewhere(err)) {
                ::close(fd);
                return true;
            }
            // A file system without flock cannot hold locks at all, so a
            // file there is never live.
        } else if (!namesSameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        // Stale: removed while this process holds it, so nobody can take it
        // over in between.
        const bool removed = ::unlink(name.constData()) == 0 || errno == ENOENT;
        ::close(fd);
        return !removed;
    }
    return true;
}

bool CreateLockFile(const QString& path, MessagePort& port) {
    const QString failure = QStringLiteral("Nelze vytvořit pomocný soubor ") + path;
    IsLockedByOther(path);
    if (QFileInfo::exists(path)) {
        port.error(failure);
        return false;
    }
    // O_EXCL: of two workstations creating the same lock at once, one fails
    // here instead of both believing they own it.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
    if (fd < 0 || !QFileInfo::exists(path)) {
        port.error(failure);
        return false;
    }
    return true;
}

LockHandle::~LockHandle() {
    close();
}

LockHandle::LockHandle(LockHandle&& other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path)) {
    other.m_fd = -1;
}

LockHandle& LockHandle::operator=(LockHandle&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

void LockHandle::close() {
    if (m_fd < 0)
        return;
    const QByteArray name = QFile::encodeName(m_path);
    // Removed before the flock goes, so no other workstation sees the file
    // without its lock.
    if (namesSameFile(m_fd, name))
        ::unlink(name.constData());
    ::close(m_fd);
    m_fd = -1;
}

LockHandle HoldLock(const QString& path) {
    LockHandle handle;
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
        // O_CREAT: a tester may have removed the file as stale before this
        // process got hold of it.
        const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return handle;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (!heldElsewhere(err))
                return handle;
            QThread::msleep(kHoldWaitMs);
            continue;
        }
        if (namesSameFile(fd, name)) {
            handle.m_fd = fd;
            handle.m_path = path;
            return handle;
        }
        ::close(fd);
    }
    return handle;
}

void ReleaseLock(LockHandle& handle, const QString& path) {
    handle.close();
    IsLockedByOther(path);
}

RecordLock LockRecordForEdit(const QString& path, MessagePort& port) {
    RecordLock lock;
    if (IsLockedByOther(path)) {
        port.information(recordInUseText());
        lock.outcome = RecordLock::Outcome::HeldByOther;
        return lock;
    }
    if (!CreateLockFile(path, port)) {
        lock.outcome = RecordLock::Outcome::Failed;
        return lock;
    }
    lock.handle = HoldLock(path);
    if (!lock.handle.isHeld()) {
        // Another workstation took the record between the test and now.
        port.information(recordInUseText());
        lock.outcome = RecordLock::Outcome::HeldByOther;
        return lock;
    }
    lock.outcome = RecordLock::Outcome::Taken;
    return lock;
}

bool MayDeleteRecord(const QString& path, MessagePort& port) {
    if (!IsLockedByOther(path))
        return true;
    port.warning(recordInUseNoDeleteText());
    return false;
}

int RefreshCurrentRecord(db::Query& list) {
    const bool hasCurrent = list.isOpen() && !list.eof() && list.hasColumn(QStringLiteral("ID"));
    const qint64 id = hasCurrent ? list.field(QStringLiteral("ID")).toInt() : 0;
    list.requery();
    if (!hasCurrent)
        return -1;
    return list.locate(id) ? 0 : -1;
}

int RefreshCurrentRecord(db::Query& list, MessagePort& port) {
    const int result = RefreshCurrentRecord(list);
    if (result != 0)
        port.warning(recordVanishedText());
    return result;
}

} // namespace orv
