#include "core/TableStamps.h"

#include "core/SafeFiles.h"
#include "core/Session.h"
#include "core/db/FileLock.h"
#include "core/db/OleDate.h"

#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QtEndian>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr int kStampSize = 8;
// How long a touch waits for another workstation writing the same stamp.
constexpr int kStampLockAttempts = 50;
constexpr int kStampLockWaitMs = 5;

// The digit of a stamped table, or 0.
int stampNumber(const QString& table) {
    const QString t = table.toUpper();
    if (t == QLatin1String("ADRESAR"))
        return 1;
    if (t == QLatin1String("ZASOBY"))
        return 2;
    if (t == QLatin1String("SKUPINY"))
        return 3;
    return 0;
}

double now() {
    return db::toOleDate(QDateTime::currentDateTime());
}

QByteArray encode(double stamp) {
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(stamp));
    QByteArray bytes(kStampSize, '\0');
    std::memcpy(bytes.data(), &bits, kStampSize);
    return bytes;
}

bool decode(const QByteArray& bytes, double* stamp) {
    if (bytes.size() != kStampSize)
        return false;
    quint64 bits = 0;
    std::memcpy(&bits, bytes.constData(), kStampSize);
    const double value = std::bit_cast<double>(qFromLittleEndian(bits));
    if (!std::isfinite(value))
        return false;
    *stamp = value;
    return true;
}

bool startsWithKeyword(const QString& sql, QLatin1String keyword) {
    return sql.left(keyword.size()).toUpper() == keyword;
}

} // namespace

QString TableStamps::stampPath(const QString& table) const {
    const int number = stampNumber(table);
    if (number == 0)
        return {};
    return m_session.lockFolder() + QStringLiteral("0") + QString::number(number) + m_session.companyName +
           QStringLiteral(".tsf");
}

void TableStamps::refused(const QString& path) {
    // Once per file: the stamp is touched after every save.
    if (m_refused.contains(path))
        return;
    m_refused.insert(path);
    if (m_session.port)
        m_session.port->warning(NotPlainFileText(path));
}

bool TableStamps::writeStamp(const QString& path, double stamp) {
    // Only a file created here: another workstation may have made it meanwhile.
    const int fd = OpenPlainFile(QFile::encodeName(path), O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0)
        return false;
    const QByteArray bytes = encode(stamp);
    const bool written = ::write(fd, bytes.constData(), kStampSize) == kStampSize;
    ::close(fd);
    return written;
}

void TableStamps::TouchTableStamp(const QString& table) {
    if (m_suspended)
        return;
    const QString path = stampPath(table);
    if (path.isEmpty())
        return;
    const double stamp = now();
    // The stamp is written after the commit, so another workstation may
    // have committed and stamped in between.  Its stamp is read and replaced
    // under the file's own lock: only when the file held what this station
    // had seen (or nothing) is the own stamp no news; otherwise the next
    // opening re-reads the list and finds the other change.
    const QByteArray name = QFile::encodeName(path);
    const int fd = db::openForLocking(name, true);
    if (fd < 0) {
        if (errno == kNotPlainFileError)
            refused(path);
        return;
    }
    bool locked = false;
    for (int attempt = 0; attempt < kStampLockAttempts && !locked; ++attempt) {
        const db::LockResult lock = db::tryLock(fd, F_WRLCK);
        locked = lock.free();
        if (lock.status == db::LockStatus::CannotTest)
            break;
        if (!locked)
            QThread::msleep(kStampLockWaitMs);
    }
    char previous[kStampSize + 1];
    const ssize_t read = ::pread(fd, previous, sizeof previous, 0);
    double before = 0;
    const bool nothingMissed =
        locked && (read == 0 || (read > 0 && decode(QByteArray(previous, static_cast<int>(read)), &before) &&
                                 before == lastSeenStamp(table)));
    // A longer file is no stamp of ours, and a file the program did not just
    // create is never cut: it stays as it is and reads as "changed just now"
    // until the company is opened again and its stamps are cleared.
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && st.st_size <= kStampSize;
    const QByteArray bytes = encode(stamp);
    const bool written = ours && ::pwrite(fd, bytes.constData(), kStampSize, 0) == kStampSize;
    ::close(fd); // lets go of the lock
    if (written && nothingMissed)
        setLastSeenStamp(table, stamp);
}

double TableStamps::ReadTableStamp(const QString& table) {
    const QString path = stampPath(table);
    if (path.isEmpty())
        return now();
    const int fd = OpenPlainFile(QFile::encodeName(path), O_RDONLY);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            const double stamp = now();
            writeStamp(path, stamp);
            return stamp;
        }
        if (error == kNotPlainFileError)
            refused(path);
        return now();
    }
    // Read one byte more than a stamp holds so that a longer file is refused.
    char bytes[kStampSize + 1];
    const ssize_t read = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    double stamp = 0;
    if (read <= 0 || !decode(QByteArray(bytes, static_cast<int>(read)), &stamp))
        return now();
    return stamp;
}

void TableStamps::ClearTableStamps() {
    for (const char* table : {"Adresar", "Zasoby", "Skupiny"})
        QFile::remove(stampPath(QLatin1String(table)));
}

double TableStamps::lastSeenStamp(const QString& table) const {
    return m_lastSeen.value(table.toUpper(), 0.0);
}

void TableStamps::setLastSeenStamp(const QString& table, double stamp) {
    m_lastSeen.insert(table.toUpper(), stamp);
}

void TableStamps::rememberTableStamp(const QString& table) {
    setLastSeenStamp(table, ReadTableStamp(table));
}

bool TableStamps::takeTableChange(const QString& table) {
    const double stamp = ReadTableStamp(table);
    // Any other value than the one last seen is a change: the stamps come
    // from the clocks of different workstations, and one that runs behind
    // would otherwise write a change that looks older than the last one seen.
    if (stamp == lastSeenStamp(table))
        return false;
    setLastSeenStamp(table, stamp);
    return true;
}

QString TableStamps::statementTable(const QString& sql) {
    qsizetype start = -1;
    if (startsWithKeyword(sql, QLatin1String("INSERT INTO")) ||
        startsWithKeyword(sql, QLatin1String("DELETE FROM")))
        start = 12;
    else if (startsWithKeyword(sql, QLatin1String("UPDATE")))
        start = 7;
    if (start < 0 || start >= sql.size())
        return {};
    for (qsizetype i = start; i < sql.size(); ++i) {
        if (sql.at(i).isSpace())
            return sql.mid(start, i - start);
    }
    return {};
}

QString TableStamps::stampedTableOf(const QString& sql) const {
    const QString table = statementTable(sql);
    if (table.isEmpty() || stampNumber(table) == 0 || m_suspended)
        return {};
    return table;
}

std::shared_ptr<TableStamps> InstallTableStamps(Session& session) {
    auto stamps = std::make_shared<TableStamps>(session);
    // The hooks are members of the session, so they cannot outlive it.
    // Another workstation that sees a stamp re-reads its list at once, so a
    // stamp must never be newer than the committed rows: it is touched after
    // the commit, once per table however many rows the transaction wrote.
    session.agenda.setStatementObserver([stamps, &agenda = session.agenda](const QString& sql) {
        const QString table = stamps->stampedTableOf(sql);
        if (!table.isEmpty())
            agenda.afterCommit(QStringLiteral("stamp ") + table.toUpper(),
                               [stamps, table] { stamps->TouchTableStamp(table); });
    });
    session.setStampsEnabled = [stamps](bool enabled) { stamps->setStampsSuspended(!enabled); };
    session.clearTableStamps = [stamps] { stamps->ClearTableStamps(); };
    return stamps;
}

} // namespace orv
