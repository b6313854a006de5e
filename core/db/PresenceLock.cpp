#include "core/db/PresenceLock.h"

#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv::db {

PresenceLock::~PresenceLock() { release(); }

namespace {
// The descriptor still names the file at path (nobody removed or replaced it
// between our open and our lock).
bool sameFile(int fd, const QByteArray& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}
} // namespace

bool PresenceLock::acquire(const QString& userFile, QString* error) {
    release();
    const QByteArray path = QFile::encodeName(userFile);
    // Exclusive holders only test and let go, or run a short sole-use task.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return true;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            if (sameFile(fd, path)) {
                m_fd = fd;
                m_path = path;
                return true;
            }
            ::close(fd); // the last user removed the file meanwhile: take the new one
            continue;
        }
        const int reason = errno;
        ::close(fd);
        if (reason != EWOULDBLOCK && reason != EINTR)
            break;
        QThread::msleep(20);
    }
    if (error)
        *error = QStringLiteral("Databázi má nyní jiná stanice otevřenou pro výhradní použití "
                                "(např. zálohování nebo převod databáze). Zkuste to znovu později.");
    return false;
}

void PresenceLock::release() {
    if (m_fd < 0)
        return;
    // The last user removes the file, as the user file of a database goes
    // away when nobody has the database open.
    ::flock(m_fd, LOCK_UN);
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 && sameFile(m_fd, m_path))
        ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool PresenceLock::othersHold(const QString& userFile) {
    const QByteArray path = QFile::encodeName(userFile);
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        held = (errno == EWOULDBLOCK);
    else
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}

QString PresenceLock::userFileFor(const QString& databaseFile) {
    const QFileInfo info(databaseFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(".ldb");
}

} // namespace orv::db
