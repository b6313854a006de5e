#include "core/Locks.h"

#include "core/SafeFiles.h"
#include "core/Session.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

// How long HoldLock waits for a workstation that is only testing the file.
constexpr int kHoldAttempts = 50;
constexpr int kHoldWaitMs = 10;

db::LockResult cannotTest(int error) {
    return {db::LockStatus::CannotTest, error};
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

QString recordLockUnverifiableText(const QString& path, int error) {
    if (error == kNotPlainFileError)
        return NotPlainFileText(path) + QStringLiteral(" Záznam nyní nelze upravit ani smazat.");
    return QStringLiteral("Zámek záznamu nelze ověřit (soubor ") + path + QStringLiteral("): ") +
           db::lockErrorText(error) + QStringLiteral(". Záznam nyní nelze upravit ani smazat.");
}

QString programLockUnverifiableText(const QString& path, int error) {
    if (error == kNotPlainFileError)
        return NotPlainFileText(path) +
               QStringLiteral(" Program nyní nelze bezpečně spustit; zkontrolujte datovou složku.");
    return QStringLiteral("Nelze ověřit, zda na některé stanici v síti neprobíhá operace, která vyžaduje "
                          "jedinečný přístup (soubor ") +
           path + QStringLiteral("): ") + db::lockErrorText(error) +
           QStringLiteral(". Program nyní nelze bezpečně spustit; zkontrolujte přístup k datové složce.");
}

QString RecordLockPath(const Session& session, const QString& table, qint64 id, bool shared) {
    const QString owner = shared ? QStringLiteral("Global") : session.companyName;
    return session.lockFolder() + QLatin1Char('~') + owner + QLatin1Char('~') + table + QLatin1Char('~') +
           QString::number(id) + QStringLiteral(".lck");
}

QString ProgramLockPath(const Session& session) {
    return ProgramLockPathIn(session.dataFolder);
}

QString ProgramLockPathIn(const QString& dataFolder) {
    return dataFolder + QStringLiteral("LOCK/~program.lck");
}

QString LockFolderRefusal(const QString& dataFolder) {
    const QString folder = dataFolder + QStringLiteral("LOCK");
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return {}; // made at start-up when missing
    if (S_ISDIR(st.st_mode))
        return {};
    return NotPlainFolderText(folder);
}

db::LockResult TestRecordLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A file replaced while it was being tested is tested again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = db::openForLocking(name, false);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOENT)
                return {db::LockStatus::Free, 0};
            // A file that cannot be tested may be somebody's live lock.
            return cannotTest(err);
        }
        const db::LockResult lock = db::tryLock(fd, F_WRLCK);
        if (!lock.free()) {
            ::close(fd);
            return lock;
        }
        if (!db::namesSameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        // Stale: removed while this descriptor holds it, so nobody can take
        // it over in between.
        const bool removed = db::unlinkLockedFile(name) == 0 || errno == ENOENT;
        const int err = errno;
        ::close(fd);
        return removed ? db::LockResult{db::LockStatus::Free, 0} : cannotTest(err);
    }
    return {db::LockStatus::HeldByOther, 0};
}

bool IsLockedByOther(const QString& path) {
    return !TestRecordLock(path).free();
}

bool CreateLockFile(const QString& path, MessagePort& port) {
    const QString failure = QStringLiteral("Nelze vytvořit pomocný soubor ") + path;
    const db::LockResult test = TestRecordLock(path);
    if (test.status == db::LockStatus::CannotTest) {
        port.error(test.error == kNotPlainFileError
                       ? NotPlainFileText(path)
                       : failure + QStringLiteral(" (") + db::lockErrorText(test.error) + QStringLiteral(")."));
        return false;
    }
    if (QFileInfo::exists(path)) {
        port.error(failure);
        return false;
    }
    // O_EXCL: of two workstations creating the same lock at once, one fails
    // here instead of both believing they own it.
    const QByteArray name = QFile::encodeName(path);
    const int fd = db::fileLockCalls().open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

LockHandle::LockHandle(LockHandle&& other) noexcept
    : m_fd(other.m_fd), m_path(std::move(other.m_path)), m_failure(other.m_failure) {
    other.m_fd = -1;
}

LockHandle& LockHandle::operator=(LockHandle&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        m_failure = other.m_failure;
        other.m_fd = -1;
    }
    return *this;
}

void LockHandle::close() {
    if (m_fd < 0)
        return;
    const QByteArray name = QFile::encodeName(m_path);
    // Removed before the lock goes, so no other workstation sees the file
    // without its lock.
    if (db::namesSameFile(m_fd, name))
        db::unlinkLockedFile(name);
    ::close(m_fd);
    m_fd = -1;
}

LockHandle HoldLock(const QString& path) {
    LockHandle handle;
    handle.m_failure = {db::LockStatus::HeldByOther, 0};
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
        // O_CREAT: a tester may have removed the file as stale before this
        // process got hold of it.
        const int fd = db::openForLocking(name, true);
        if (fd < 0) {
            handle.m_failure = cannotTest(errno);
            return handle;
        }
        const db::LockResult lock = db::tryLock(fd, F_WRLCK);
        if (!lock.free()) {
            ::close(fd);
            handle.m_failure = lock;
            if (lock.status == db::LockStatus::CannotTest)
                return handle;
            QThread::msleep(kHoldWaitMs);
            continue;
        }
        if (db::namesSameFile(fd, name)) {
            handle.m_fd = fd;
            handle.m_path = path;
            handle.m_failure = {db::LockStatus::Free, 0};
            return handle;
        }
        ::close(fd);
    }
    return handle;
}

void ReleaseLock(LockHandle& handle, const QString& path) {
    handle.close();
    TestRecordLock(path);
}

RecordLock LockRecordForEdit(const QString& path, MessagePort& port) {
    RecordLock lock;
    const db::LockResult test = TestRecordLock(path);
    if (test.status == db::LockStatus::HeldByOther) {
        port.information(recordInUseText());
        lock.outcome = RecordLock::Outcome::HeldByOther;
        return lock;
    }
    if (test.status == db::LockStatus::CannotTest) {
        port.warning(recordLockUnverifiableText(path, test.error));
        lock.outcome = RecordLock::Outcome::CannotTest;
        return lock;
    }
    if (!CreateLockFile(path, port)) {
        lock.outcome = RecordLock::Outcome::Failed;
        return lock;
    }
    lock.handle = HoldLock(path);
    if (lock.handle.isHeld()) {
        lock.outcome = RecordLock::Outcome::Taken;
        return lock;
    }
    const db::LockResult failure = lock.handle.failure();
    if (failure.status == db::LockStatus::CannotTest) {
        // The file was created here and nobody holds it: it is stale and
        // goes with the next test that can take its lock.
        port.warning(recordLockUnverifiableText(path, failure.error));
        lock.outcome = RecordLock::Outcome::CannotTest;
        return lock;
    }
    // Another workstation took the record between the test and now.
    port.information(recordInUseText());
    lock.outcome = RecordLock::Outcome::HeldByOther;
    return lock;
}

QString DeletionRefusal(const QString& path) {
    const db::LockResult test = TestRecordLock(path);
    switch (test.status) {
    case db::LockStatus::Free:
        return {};
    case db::LockStatus::HeldByOther:
        return recordInUseNoDeleteText();
    case db::LockStatus::CannotTest:
        break;
    }
    return recordLockUnverifiableText(path, test.error);
}

bool MayDeleteRecord(const QString& path, MessagePort& port) {
    const QString refusal = DeletionRefusal(path);
    if (refusal.isEmpty())
        return true;
    port.warning(refusal);
    return false;
}

Outcome RefreshCurrentRecord(db::Query& list) {
    const bool hasCurrent = list.isOpen() && !list.eof() && list.hasColumn(QStringLiteral("ID"));
    const qint64 id = hasCurrent ? list.field(QStringLiteral("ID")).toInt() : 0;
    list.requery();
    if (!hasCurrent)
        return Outcome::Refused;
    return list.locate(id) ? Outcome::Done : Outcome::Refused;
}

Outcome RefreshCurrentRecord(db::Query& list, MessagePort& port) {
    const Outcome result = RefreshCurrentRecord(list);
    if (result != Outcome::Done)
        port.warning(recordVanishedText());
    return result;
}

} // namespace orv
