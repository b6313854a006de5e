#include "core/db/PresenceLock.h"

#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv::db {

PresenceLock::~PresenceLock() { release(); }

bool PresenceLock::acquire(const QString& userFile, QString* error) {
    release();
    const QByteArray path = QFile::encodeName(userFile);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true;
    // Exclusive holders only test and let go, or run a short sole-use task.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        QThread::msleep(20);
    }
    ::close(fd);
    if (error)
        *error = QStringLiteral("Databázi má nyní jiná stanice otevřenou pro výhradní použití "
                                "(např. zálohování nebo převod databáze). Zkuste to znovu později.");
    return false;
}

void PresenceLock::release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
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
