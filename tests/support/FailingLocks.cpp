#include "tests/support/FailingLocks.h"

#include "core/db/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace orv::test {

namespace {

FailingLocks::Call g_call = FailingLocks::Call::Open;
int g_error = 0;
QStringList g_removed;

int fakeOpen(const char* path, int flags, mode_t mode) {
    if (g_call == FailingLocks::Call::Open) {
        errno = g_error;
        return -1;
    }
    return ::open(path, flags, mode);
}

int fakeFcntl(int fd, int cmd, struct flock* lock) {
    const bool exclusive = cmd == F_OFD_SETLK && lock->l_type == F_WRLCK;
    if (g_call == FailingLocks::Call::Lock || (g_call == FailingLocks::Call::ExclusiveLock && exclusive)) {
        errno = g_error;
        return -1;
    }
    return ::fcntl(fd, cmd, lock);
}

int fakeUnlink(const char* path) {
    if (g_call == FailingLocks::Call::Unlink) {
        errno = g_error;
        return -1;
    }
    g_removed << QFile::decodeName(path);
    return ::unlink(path);
}

const db::FileLockCalls kFakeCalls{fakeOpen, fakeFcntl, fakeUnlink};

} // namespace

FailingLocks::FailingLocks(Call call, int error) {
    g_call = call;
    g_error = error;
    g_removed.clear();
    db::setFileLockCalls(&kFakeCalls);
}

FailingLocks::~FailingLocks() {
    db::setFileLockCalls(nullptr);
}

QStringList FailingLocks::removed() {
    return g_removed;
}

} // namespace orv::test
