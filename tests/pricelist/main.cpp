// Test program of the price list logic.  Started with "--hold-lock FILE" it
// is another workstation that holds a lock file until it is killed.
#include "core/Locks.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        orv::LockHandle handle = orv::HoldLock(path);
        std::printf(handle.isHeld() ? "ready\n" : "failed\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
