#pragma once

#include <QStringList>

namespace orv::test {

// Makes the file lock primitive fail with one errno for as long as the object
// lives, the way a network mount can: opening the file, every lock request,
// only requests to take an exclusive one, or removing a file.  Removals that do go through are
// recorded.
class FailingLocks {
public:
    enum class Call { Open, Lock, ExclusiveLock, Unlink };
    FailingLocks(Call call, int error);
    ~FailingLocks();
    FailingLocks(const FailingLocks&) = delete;
    FailingLocks& operator=(const FailingLocks&) = delete;

    // Paths removed while the failure was in place.
    static QStringList removed();
};

} // namespace orv::test
