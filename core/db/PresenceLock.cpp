#include "core/db/PresenceLock.h"

#include "core/SafeFiles.h"

#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orv::db {

PresenceLock::~PresenceLock() {
    release();
}

bool PresenceLock::acquire(const QString& userFile, QString* error) {
    release();
    const QByteArray path = QFile::encodeName(userFile);
    LockResult lock;
    // Exclusive holders only test and let go, or run a short sole-use task.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = openForLocking(path, true);
        if (fd < 0) {
            lock = {LockStatus::CannotTest, errno};
            break;
        }
        lock = tryLock(fd, F_RDLCK);
        if (lock.free()) {
            if (namesSameFile(fd, path)) {
                m_fd = fd;
                m_path = path;
                return true;
            }
            ::close(fd); // the last user removed the file meanwhile: take the new one
            continue;
        }
        ::close(fd);
        if (lock.status == LockStatus::CannotTest)
            break;
        QThread::msleep(20);
    }
    if (error) {
        if (lock.status == LockStatus::CannotTest && lock.error == kNotPlainFileError)
            *error = QStringLiteral("Databázi nelze otevřít. ") + NotPlainFileText(userFile);
        else if (lock.status == LockStatus::CannotTest)
            *error = QStringLiteral("Databázi nelze otevřít, protože nelze zamknout soubor ") + userFile +
                     QStringLiteral(" (") + lockErrorText(lock.error) +
                     QStringLiteral("). Ostatní stanice by nepoznaly, že databázi používáte.");
        else
            *error = QStringLiteral("Databázi má nyní jiná stanice otevřenou pro výhradní použití "
                                    "(např. zálohování nebo převod databáze). Zkuste to znovu později.");
    }
    return false;
}

LockResult PresenceLock::acquireSole(const QString& userFile) {
    release();
    const QByteArray path = QFile::encodeName(userFile);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = openForLocking(path, true);
        if (fd < 0)
            return {LockStatus::CannotTest, errno};
        const LockResult lock = tryLock(fd, F_WRLCK);
        if (!lock.free()) {
            ::close(fd);
            return lock;
        }
        if (namesSameFile(fd, path)) {
            m_fd = fd;
            m_path = path;
            return lock;
        }
        ::close(fd); // the last user removed the file meanwhile: take the new one
    }
    return {LockStatus::CannotTest, EAGAIN};
}

void PresenceLock::release() {
    if (m_fd < 0)
        return;
    // The last user removes the file, as the user file of a database goes
    // away when nobody has the database open.  Converting the shared lock to
    // an exclusive one succeeds only when nobody else holds it.
    if (tryLock(m_fd, F_WRLCK).free() && namesSameFile(m_fd, m_path))
        unlinkLockedFile(m_path);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

LockResult PresenceLock::othersHold(const QString& userFile) {
    const QByteArray path = QFile::encodeName(userFile);
    const int fd = openForLocking(path, false);
    if (fd < 0) {
        // Every connection creates the file, so a missing one means nobody.
        if (errno == ENOENT)
            return {LockStatus::Free, 0};
        return {LockStatus::CannotTest, errno};
    }
    // Closing the descriptor drops the lock again.
    const LockResult lock = tryLock(fd, F_WRLCK);
    ::close(fd);
    return lock;
}

QString PresenceLock::userFileFor(const QString& databaseFile) {
    const QFileInfo info(databaseFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(".ldb");
}

QString presenceUnverifiableText(const QString& userFile, int error) {
    if (error == kNotPlainFileError)
        return NotPlainFileText(userFile) + QStringLiteral(" Operaci nyní nelze provést.");
    return QStringLiteral("Nelze ověřit, zda databázi nemá otevřenou jiná stanice (soubor ") + userFile +
           QStringLiteral("): ") + lockErrorText(error) + QStringLiteral(". Operaci nyní nelze provést.");
}

} // namespace orv::db
